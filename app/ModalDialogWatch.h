#pragma once
// Follows the program's modal dialogs and boxes for the main window. While one is up the
// main window takes no input, yet the toolkit keeps drawing it as it was: a tooltip of its
// controls stays on top of the dialog, and its buttons look as if they could be pressed.
// The watch takes the window's tooltips away while a modal run lasts (which hides the one
// showing) and gives them back afterwards, and tells its owner when the first modal run
// begins and the last one ends. UI thread only.
#include <functional>
#include <utility>
#include <vector>

#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

class ModalDialogWatch : public wxModalDialogHook
{
public:
    // onModal(true) when the first modal run begins, onModal(false) when the last ends.
    ModalDialogWatch(wxWindow* mainWindow, std::function<void(bool modal)> onModal);
    ~ModalDialogWatch() override;
    ModalDialogWatch(const ModalDialogWatch&) = delete;
    ModalDialogWatch& operator=(const ModalDialogWatch&) = delete;

    bool IsModalRunning() const { return depth_ > 0; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    void TakeToolTips(wxWindow* window);
    void GiveToolTipsBack();

    wxWindow* mainWindow_;
    std::function<void(bool)> onModal_;
    int depth_ = 0;
    std::vector<std::pair<wxWeakRef<wxWindow>, wxString>> toolTips_;
};
