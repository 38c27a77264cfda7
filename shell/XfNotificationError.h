#pragma once
// An error to show to the user, such as a strings file that could not be loaded.

#include "shell/XfNotificationWithPrompt.h"

class XfNotificationError : public XfNotificationWithPrompt
{
public:
    static constexpr int kErrorFlags = 0x3000;

    XfNotificationError(const XpSharedPtr<XfObject>& first, const XpSharedPtr<XfObject>& second,
                        int value, const XpSharedPtr<XfObject>& third)
        : XfNotificationWithPrompt(first, second, value, third)
    {
        AddFlags(kErrorFlags);
    }

    int GetKind() const override { return kXfNotificationError; }
};
