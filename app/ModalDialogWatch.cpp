#include "app/ModalDialogWatch.h"

#include <wx/dialog.h>
#include <wx/tooltip.h>

ModalDialogWatch::ModalDialogWatch(wxWindow* mainWindow, std::function<void(bool modal)> onModal)
    : mainWindow_(mainWindow), onModal_(std::move(onModal))
{
    Register();
}

ModalDialogWatch::~ModalDialogWatch()
{
    Unregister();
    GiveToolTipsBack();
}

int ModalDialogWatch::Enter(wxDialog* dialog)
{
    // The program runs its main window modally too: that run is the program, not a box.
    if (dialog == mainWindow_)
        return wxID_NONE;
    if (depth_++ == 0)
    {
        TakeToolTips(mainWindow_);
        if (onModal_)
            onModal_(true);
    }
    return wxID_NONE;
}

void ModalDialogWatch::Exit(wxDialog* dialog)
{
    if (dialog == mainWindow_ || depth_ == 0)
        return;
    if (--depth_ == 0)
    {
        GiveToolTipsBack();
        if (onModal_)
            onModal_(false);
    }
}

void ModalDialogWatch::TakeToolTips(wxWindow* window)
{
    if (window == nullptr)
        return;
    if (wxToolTip* tip = window->GetToolTip())
    {
        toolTips_.emplace_back(window, tip->GetTip());
        window->UnsetToolTip();
    }
    for (wxWindow* child : window->GetChildren())
    {
        // A dialog owned by the window is a window of its own, with its own tooltips.
        if (!child->IsTopLevel())
            TakeToolTips(child);
    }
}

void ModalDialogWatch::GiveToolTipsBack()
{
    for (auto& [window, text] : toolTips_)
    {
        if (window)
            window->SetToolTip(text);
    }
    toolTips_.clear();
}
