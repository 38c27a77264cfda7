/*
 * Tracks running modal dialogs through the toolkit's enter and exit hooks and cancels them from
 * the inside out, with EndAll queueing itself again between steps.
 */
#include "app/ModalDialogStack.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dialog.h>

ModalDialogStack::ModalDialogStack()
{
    Register();
}

ModalDialogStack::~ModalDialogStack()
{
    Unregister();
}

int ModalDialogStack::Enter(wxDialog* dialog)
{
    runs_.push_back(dialog);
    return wxID_NONE;
}

void ModalDialogStack::Exit(wxDialog* dialog)
{
    runs_.erase(std::remove(runs_.begin(), runs_.end(), dialog), runs_.end());
    // Forgotten so that a later dialog at the same address is not taken for one already ended.
    if (dialog == ending_)
        ending_ = nullptr;
}

void ModalDialogStack::EndAll(const std::weak_ptr<ModalDialogStack>& weak)
{
    const std::shared_ptr<ModalDialogStack> stack = weak.lock();
    if (!stack || stack->runs_.empty())
        return;
    wxDialog* innermost = stack->runs_.back();
    // While an ended run has yet to return, only the next check is queued.
    if (innermost != stack->ending_)
    {
        // A box the toolkit runs itself cannot be ended from here; the user answers it.
        if (!innermost->IsModal())
            return;
        stack->ending_ = innermost;
        innermost->EndModal(wxID_CANCEL);
    }
    wxTheApp->CallAfter([weak] { EndAll(weak); });
}
