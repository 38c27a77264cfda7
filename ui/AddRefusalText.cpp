/*
 * Turns the refusals of one add into message boxes, each an error number with a text argument.
 * Boxes sorts them first: refusals over the limit are only counted, the others are named. A single
 * named file goes through One, several go through ListLine into one list, so at most two boxes
 * result, the count last.
 */
#include "ui/AddRefusalText.h"

#include "shell/NumberText.h"
#include "shell/XfStrings.h"

namespace
{

// The error table's numbers (shell/CMessageQueue.cpp).
constexpr int kErrorNoCaptureTime = 6;
constexpr int kErrorNotSupported = 13;
constexpr int kErrorNotFound = 26;
constexpr int kErrorFolder = 33;
constexpr int kErrorList = 34;
constexpr int kErrorOverLimit = 35;
constexpr int kErrorNoMarker = 36;

} // namespace

std::vector<AddRefusalText::Box> AddRefusalText::Boxes(const ContentAddRefusals& refused)
{
    // These point into the caller's list and are used only during this call.
    std::vector<const ContentAddRefusal*> named;
    int overLimit = 0;
    for (const ContentAddRefusal& refusal : refused)
    {
        if (refusal.reason == ContentAddRefusal::kOverLimit)
            ++overLimit;
        else
            named.push_back(&refusal);
    }
    std::vector<Box> boxes;
    if (named.size() == 1)
        boxes.push_back(One(*named.front()));
    else if (!named.empty())
    {
        XpString lines;
        for (size_t i = 0; i < named.size() && i < kNamedInList; ++i)
        {
            if (i > 0)
                lines += L"\n";
            lines += ListLine(*named[i]);
        }
        // With 13 named files the list has 10 lines and this one counts the other 3; with exactly
        // 10 it is left out.
        if (named.size() > kNamedInList)
            lines += L"\n" +
                     XfFormatString(L"Strings/AddRefused/More",
                                    CountText(static_cast<int64_t>(named.size() - kNamedInList)));
        boxes.push_back({kErrorList, lines});
    }
    // The text for one picture counts none: an empty argument selects it.
    if (overLimit > 0)
        boxes.push_back({kErrorOverLimit, overLimit == 1 ? XpString() : CountText(overLimit)});
    return boxes;
}

// Boxes keeps over-limit refusals away from here; a reason without a case is told as not
// supported.
AddRefusalText::Box AddRefusalText::One(const ContentAddRefusal& refusal)
{
    switch (refusal.reason)
    {
    case ContentAddRefusal::kNoCaptureTime:
        return {kErrorNoCaptureTime, refusal.path};
    case ContentAddRefusal::kNotFound:
        return {kErrorNotFound, refusal.path};
    case ContentAddRefusal::kFolder:
        return {kErrorFolder, refusal.path};
    case ContentAddRefusal::kNoMarker:
        return {kErrorNoMarker, refusal.path};
    default:
        return {kErrorNotSupported, refusal.path};
    }
}

XpString AddRefusalText::ListLine(const ContentAddRefusal& refusal)
{
    // Stays in place for reasons without a case; a new reason needs one here and in One, or it
    // reads as not supported.
    const wchar_t* key = L"Strings/AddRefused/NotSupported";
    switch (refusal.reason)
    {
    case ContentAddRefusal::kNoCaptureTime:
        key = L"Strings/AddRefused/NoCaptureTime";
        break;
    case ContentAddRefusal::kNotFound:
        key = L"Strings/AddRefused/NotFound";
        break;
    case ContentAddRefusal::kFolder:
        key = L"Strings/AddRefused/Folder";
        break;
    case ContentAddRefusal::kNoMarker:
        key = L"Strings/AddRefused/NoMarker";
        break;
    default:
        break;
    }
    return XfFormatString(key, refusal.path);
}
