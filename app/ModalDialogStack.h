#pragma once
// The modal dialogs whose runs are going on, innermost last, while the main loop runs. A
// modal run can only be left while it is the innermost one, so ending them all takes one
// step per run: the innermost now, each outer one once the run inside it has returned.
// UI thread only.
#include <memory>
#include <vector>

#include <wx/modalhook.h>

class wxDialog;

class ModalDialogStack : public wxModalDialogHook
{
public:
    ModalDialogStack();
    ~ModalDialogStack() override;

    // Ends the innermost run and comes back for the next while the stack lives.
    static void EndAll(const std::weak_ptr<ModalDialogStack>& stack);
    bool IsEmpty() const { return runs_.empty(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxDialog*> runs_;
    // The run ended last, until it has returned.
    wxDialog* ending_ = nullptr;
};
