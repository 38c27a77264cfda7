/*
 * Looks the title up once, at construction, so strings loaded later do not change it; it is empty
 * when no strings manager answers.
 */
#include "shell/XfNotificationWithPrompt.h"

#include "shell/XfStrings.h"

XfNotificationWithPrompt::XfNotificationWithPrompt(const XpSharedPtr<XfObject>& first,
                                                   const XpSharedPtr<XfObject>& second, int value,
                                                   const XpSharedPtr<XfObject>& third)
    : XfNotification(first, second, value, third, true),
      title_(XfGetString(XpString(L"Strings/ApplicationName")))
{
}
