#pragma once
// Message boxes as wx message dialogs. An owner that is no longer a window gives a box
// without parent.

#include "shell/IMessageBoxPresenter.h"

class wxString;
class wxWindow;

class CWxMessageBoxPresenter : public IMessageBoxPresenter
{
public:
    MessageBoxAnswer Present(const MessageBoxRequest& request) override;

    // The owner when it is still a window of the application's window tree, else null.
    static wxWindow* ResolveOwner(void* owner);
    // The text as the box shows it: broken between words into lines of at most
    // kTextWidth pixels (half the screen on a narrow one).
    static wxString BoxText(const wxString& text);

    static constexpr int kTextWidth = 560;
};
