/*
 * Looks up a text in two alternating steps: TextAt and ChoiceAt fetch a node's text, then
 * ResolveText and ResolveChoice return it or follow the reference in it by calling back with the
 * depth raised by one. The depth passes through all four, so circular references end. The manager
 * owns its dictionary and tolerates a null one: loading then reports out of memory and lookups
 * give an empty text.
 */
#include "shell/XfStringsManager.h"

#include "foundation/XpIniDict.h"

namespace
{

const wchar_t kAbsolute[] = L"::/";
const wchar_t kRelative[] = L"::";

bool StartsWith(const XpString& text, const wchar_t* prefix)
{
    const int length = static_cast<int>(wcslen(prefix));
    return text.GetLength() >= length && text.Left(length) == prefix;
}

// The value of a text node; empty for any other node.
XpString TextOf(XpIniElement* element)
{
    XpString text;
    if (element != nullptr && element->GetKind() == XP_INI_STRING)
        element->GetString(&text);
    return text;
}

} // namespace

XfStringsManager::XfStringsManager() : dictionary_(XpIniDict::Create()) {}

XfStringsManager::~XfStringsManager()
{
    XpIniDict::Release(dictionary_);
}

XpError XfStringsManager::Load(const XpString& path)
{
    if (dictionary_ == nullptr)
        return XP_E_OUT_OF_MEMORY;
    return dictionary_->LoadFile(path);
}

XpString XfStringsManager::GetText(const XpString& keyPath) const
{
    return TextAt(keyPath, 0);
}

XpString XfStringsManager::GetChoiceText(const XpString& keyPath, const XpString& choice) const
{
    return ChoiceAt(keyPath, choice, 0);
}

XpString XfStringsManager::TextAt(const XpString& keyPath, int depth) const
{
    // The first lookup has depth 0, so up to 16 references are followed and the 17th gives an
    // empty text.
    if (dictionary_ == nullptr || depth > kMaxReferenceDepth)
        return XpString();
    XpIniElement* element = dictionary_->GetElement(keyPath);
    XpString text;
    // The path stays that of the dictionary, not of its "Name" child, so a "::" reference in
    // "Name" means a sibling of the dictionary.
    if (element != nullptr && element->GetKind() == XP_INI_DICT)
        text = TextOf(element->GetElement(XpString(L"Name")));
    else
        text = TextOf(element);
    return ResolveText(keyPath, text, depth);
}

XpString XfStringsManager::ChoiceAt(const XpString& keyPath, const XpString& choice,
                                    int depth) const
{
    if (dictionary_ == nullptr || depth > kMaxReferenceDepth)
        return XpString();
    XpIniElement* element = dictionary_->GetElement(keyPath);
    if (element == nullptr || element->GetKind() != XP_INI_DICT)
        return XpString();
    XpIniElement* child = nullptr;
    // A choice with '/' would address a grandchild, which no choice dictionary holds.
    if (!choice.IsEmpty() && choice.Find(L'/') < 0)
        child = element->GetElement(choice);
    // A missing choice and one that is not a text node both fall back to "Other"; without a usable
    // "Other" the text is empty.
    if (child == nullptr || child->GetKind() != XP_INI_STRING)
        child = element->GetElement(XpString(L"Other"));
    return ResolveChoice(keyPath, TextOf(child), depth);
}

XpString XfStringsManager::ResolveText(const XpString& keyPath, const XpString& text,
                                       int depth) const
{
    // Tested before "::", because "::/" begins with it too. "::/Strings/Close" loses three
    // characters and is looked up as "Strings/Close".
    if (StartsWith(text, kAbsolute))
        return TextAt(text.Mid(3), depth + 1);
    if (!StartsWith(text, kRelative))
        return text;
    // The parent path turns a sibling into a choice: "::Close" found at "Strings/Open" asks
    // ChoiceAt for "Close" in "Strings", with that dictionary's "Other" as the fallback. A key
    // without a slash has no parent path, so its text is returned as it stands.
    const int slash = keyPath.ReverseFind(L'/');
    if (slash < 0)
        return text;
    return ChoiceAt(keyPath.Left(slash), text.Mid(2), depth + 1);
}

XpString XfStringsManager::ResolveChoice(const XpString& keyPath, const XpString& text,
                                         int depth) const
{
    if (StartsWith(text, kAbsolute))
        return TextAt(text.Mid(3), depth + 1);
    // The path already names the choice dictionary, so nothing is cut from it: "::Many" found
    // under "Messages/Count" asks for the choice "Many" in "Messages/Count".
    if (StartsWith(text, kRelative))
        return ChoiceAt(keyPath, text.Mid(2), depth + 1);
    return text;
}
