/*
 * Puts one question, for a plain or a choice text, to the application's strings managers through
 * FirstAnswer, which skips null entries and stops at the first non-empty text. Formatting gets its
 * format the same way before it fills in the arguments.
 */
#include "shell/XfStrings.h"

#include <functional>

#include "foundation/XpFormatter.h"
#include "shell/XfApplication.h"

namespace
{

XpString FirstAnswer(const std::function<XpString(const XfStringsManager&)>& ask)
{
    XfApplication* application = XfGetApplication();
    if (application == nullptr)
        return XpString();
    for (const XpSharedPtr<XfStringsManager>& manager : application->GetStringsManagers())
    {
        if (!manager)
            continue;
        XpString text = ask(*manager);
        // An empty text counts as no answer, so a key left empty in an earlier file can still be
        // answered by a later one.
        if (!text.IsEmpty())
            return text;
    }
    return XpString();
}

} // namespace

XpString XfGetString(const XpString& keyPath)
{
    return FirstAnswer([&keyPath](const XfStringsManager& manager)
                       { return manager.GetText(keyPath); });
}

XpString XfGetChoiceString(const XpString& keyPath, const XpString& choice)
{
    return FirstAnswer([&keyPath, &choice](const XfStringsManager& manager)
                       { return manager.GetChoiceText(keyPath, choice); });
}

XpString XfFormatStringV(const XpString& keyPath, std::span<const XpFormatArg> args)
{
    const XpString format = XfGetString(keyPath);
    if (format.IsEmpty())
        return XpString();
    std::wstring text = XpFormatter::Format(format.GetString(), args);
    // A result of 5000 characters keeps its first 4095; one of exactly 4095 is left whole.
    if (text.size() > size_t(kXfFormatMaxLength))
        text.resize(size_t(kXfFormatMaxLength));
    return XpString(text.c_str(), static_cast<int>(text.size()));
}
