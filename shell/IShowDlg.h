#pragma once
// A deferred action of the message-box queue: run later, when the queue reaches it
// (typically to open a dialog), or after the user answered Yes. The queue owns it from
// the moment it is posted and deletes it after use.

class IShowDlg
{
public:
    // Virtual: the queue deletes actions through this interface.
    virtual ~IShowDlg() = default;
    virtual void Show() = 0;
    virtual void OnConfirmed() = 0;
};
