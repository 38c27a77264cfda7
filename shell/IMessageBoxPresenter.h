#pragma once
// Shows one modal message box and returns the user's answer. The program's presenter
// uses wx dialogs; tests put a scripted one in its place. Called on the UI thread only.

#include "foundation/XpString.h"

enum class MessageBoxButtons
{
    Ok,
    YesNo,
    OkCancel
};
enum class MessageBoxIcon
{
    Exclamation,
    Stop,
    Information
};
// The button that Enter presses: the first (OK, Yes) unless a question says otherwise.
enum class MessageBoxDefault
{
    First,
    Second
};
enum class MessageBoxAnswer
{
    Ok,
    Cancel,
    Yes,
    No
};

struct MessageBoxRequest
{
    // The parent window (a wxWindow*), or null.
    void* owner = nullptr;
    XpString text;
    XpString caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::Exclamation;
    MessageBoxDefault defaultButton = MessageBoxDefault::First;
};

class IMessageBoxPresenter
{
public:
    virtual ~IMessageBoxPresenter() = default;
    virtual MessageBoxAnswer Present(const MessageBoxRequest& request) = 0;
};
