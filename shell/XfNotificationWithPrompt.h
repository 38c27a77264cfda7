#pragma once
// A notification that asks to be shown to the user: a title (the application's name),
// a message and flags that say how. Always waitable.

#include <vector>

#include "foundation/XpString.h"
#include "shell/XfNotification.h"

class XfNotificationWithPrompt : public XfNotification
{
public:
    XfNotificationWithPrompt(const XpSharedPtr<XfObject>& first,
                             const XpSharedPtr<XfObject>& second, int value,
                             const XpSharedPtr<XfObject>& third);

    int GetFlags() const { return flags_; }
    const XpString& GetTitle() const { return title_; }
    const XpString& GetMessage() const { return message_; }
    void SetMessage(const XpString& message) { message_ = message; }

protected:
    void AddFlags(int flags) { flags_ |= flags; }

private:
    int flags_ = 1;
    XpString title_;
    XpString message_;
    XpString detail_;
    XpString extra_;
    std::vector<XpString> items_;
};
