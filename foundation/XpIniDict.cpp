/*
 * Keeps child nodes in a sorted map and resolves slash-separated paths one part at a time: a call
 * strips the first part, finds that child and hands it the remainder. Loading and saving go
 * through XpIniXml, and the clipboard calls reuse the same text form through LoadText and
 * SaveText. The clipboard pointer is shared by the whole process, while the entries belong to one
 * dict.
 */
#include "foundation/XpIniDict.h"

#include <atomic>
#include <iterator>
#include <new>

#include "foundation/XpIniXml.h"
#include "foundation/XpUtf16.h"

namespace
{
// Atomic, so SetClipboard can run on one thread while another reads the pointer. The object is
// borrowed and not deleted here.
std::atomic<IXpIniClipboard*> g_clipboard{nullptr};
}

bool XpIniDict::Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const
{
    return XpUtf16::Compare(a, b) < 0;
}

XpIniDict::~XpIniDict()
{
    RemoveAll();
}

XpIniDict* XpIniDict::Create()
{
    auto* dict = new (std::nothrow) XpIniDict();
    // This flag is what lets Release delete the dict; one made by CreateElement keeps false and
    // belongs to its container.
    if (dict)
        dict->owned_ = true;
    return dict;
}

void XpIniDict::Release(XpIniDict* dict)
{
    if (dict && dict->owned_)
        delete dict;
}

void XpIniDict::SetClipboard(IXpIniClipboard* clipboard)
{
    g_clipboard.store(clipboard);
}

void XpIniDict::RemoveAll()
{
    entries_.clear();
}

XpIniElement* XpIniDict::Find(const XpString& key)
{
    auto it = entries_.find(std::wstring(key.GetString(), static_cast<size_t>(key.GetLength())));
    return it == entries_.end() ? nullptr : it->second.get();
}

XpIniElement* XpIniDict::GetElement(const XpString& path)
{
    XpString head, rest;
    if (SplitPath(path, &head, &rest))
    {
        // A scalar child answers null through the base class, so "a/b" gives null when a is an
        // integer.
        XpIniElement* child = Find(head);
        return child ? child->GetElement(rest) : nullptr;
    }
    return Find(head);
}

XpError XpIniDict::RemoveElement(const XpString& path)
{
    XpString head, rest;
    if (SplitPath(path, &head, &rest))
    {
        XpIniElement* child = Find(head);
        return child ? child->RemoveElement(rest) : XP_E_VALUE_MISSING;
    }
    auto it = entries_.find(std::wstring(head.GetString(), static_cast<size_t>(head.GetLength())));
    if (it == entries_.end())
        return XP_E_VALUE_MISSING;
    entries_.erase(it);
    return XP_S_OK;
}

XpError XpIniDict::AddElement(const XpString& path, int kind, XpIniInit init)
{
    XpString head, rest;
    if (SplitPath(path, &head, &rest))
    {
        // Parents are not created on the way: adding "a/b" needs an existing a.
        XpIniElement* child = Find(head);
        return child ? child->AddElement(rest, kind, init) : XP_E_VALUE_MISSING;
    }
    std::wstring key(head.GetString(), static_cast<size_t>(head.GetLength()));
    if (entries_.count(key))
        return XP_E_VALUE_EXISTS;
    XpIniElement* node = nullptr;
    XpError err = CreateElement(kind, &node, init);
    if (err != XP_S_OK)
        return err;
    // Owned from here on, so a failed insertion frees the node.
    std::unique_ptr<XpIniElement> owned(node);
    try
    {
        entries_.emplace(std::move(key), std::move(owned));
    }
    catch (const std::bad_alloc&)
    {
        return XP_E_OUT_OF_MEMORY;
    }
    return XP_S_OK;
}

XpIniElement* XpIniDict::GetValueAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Map iterators step one entry at a time, so the cost grows with the index.
    return std::next(entries_.begin(), index)->second.get();
}

XpString XpIniDict::GetKeyAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return XpString();
    const std::wstring& key = std::next(entries_.begin(), index)->first;
    return XpString(key.c_str(), static_cast<int>(key.size()));
}

XpError XpIniDict::LoadFile(const XpString& path)
{
    return XpIniXml::LoadFile(*this, path);
}

XpError XpIniDict::SaveFile(const XpString& path)
{
    return XpIniXml::SaveFile(*this, path);
}

XpError XpIniDict::LoadText(const XpString& text)
{
    return XpIniXml::LoadText(*this, text);
}

XpError XpIniDict::SaveText(XpString* text)
{
    if (!text)
        return XP_E_GENERIC;
    return XpIniXml::SaveText(*this, text);
}

XpError XpIniDict::PasteFromClipboard(const XpString& format)
{
    IXpIniClipboard* clipboard = g_clipboard.load();
    XpString text;
    // Returning before the load keeps the current entries when there is no text to paste.
    if (!clipboard || !clipboard->GetText(format, &text))
        return XP_E_GENERIC;
    return LoadText(text);
}

XpError XpIniDict::CopyToClipboard(const XpString& format)
{
    IXpIniClipboard* clipboard = g_clipboard.load();
    if (!clipboard)
        return XP_E_GENERIC;
    XpString text;
    XpError err = SaveText(&text);
    if (err != XP_S_OK)
        return err;
    // An empty text leaves the clipboard as it was and counts as success.
    if (text.IsEmpty())
        return XP_S_OK;
    return clipboard->SetText(format, text) ? XP_S_OK : XP_E_GENERIC;
}
