/*
 * Reads XML in which a key element names the value held by the element after it, and stores the
 * values as list entries or as settings, depending on the mode. Parse loads the whole document,
 * and WalkDocument then replays it as start and end calls. OnStartElement notes whether a key is
 * open; OnEndElement hands the text to the handler for the mode under the key remembered from
 * before. State carries over from one element to the next, so the calls must come in document
 * order.
 */
#include "freshet/CXmlReader.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "freshet/CCommonUtil.h"

namespace
{

XpString WideOf(const char* utf8)
{
    return XpString(XpStringA(utf8));
}

XpString LocalNameOf(const char* name)
{
    // A namespace prefix is cut off, so "x:key" is treated like "key".
    const char* colon = std::strrchr(name, ':');
    return WideOf(colon != nullptr ? colon + 1 : name);
}

bool OnlyWhiteSpace(const XpString& text)
{
    for (wchar_t ch : text.View())
        if (!std::iswspace(static_cast<wint_t>(ch)))
            return false;
    return true;
}

bool StartsWithNoCase(const XpString& text, const wchar_t* prefix)
{
    const int length = static_cast<int>(std::wcslen(prefix));
    return text.GetLength() >= length && text.Left(length).CompareNoCase(prefix) == 0;
}

// Walks the tree in document order without recursion (a hostile document may nest
// deeply), giving start and end of every element and its text chunks, as a streaming
// reader would: the text buffer is emptied at every start and read at every end.
void WalkDocument(const pugi::xml_document& document, CXmlReader& reader)
{
    XpString text;
    pugi::xml_node node = document.first_child();
    while (node)
    {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_element)
        {
            text.Empty();
            reader.OnStartElement(LocalNameOf(node.name()));
            if (node.first_child())
            {
                node = node.first_child();
                continue;
            }
            reader.OnEndElement(text);
        }
        else if (type == pugi::node_pcdata || type == pugi::node_cdata)
        {
            const XpString chunk = WideOf(node.value());
            // White space can still arrive here, for instance as a CDATA section. Several chunks
            // in one element are joined: "1." followed by a CDATA "2" gives "1.2".
            if (!OnlyWhiteSpace(chunk))
                text += chunk;
        }
        // Climbs from a last child until some ancestor has a next sibling, ending each element it
        // leaves. The document node has neither sibling nor parent, so node becomes null there and
        // the outer loop stops.
        while (node && !node.next_sibling())
        {
            node = node.parent();
            if (node && node.type() == pugi::node_element)
                reader.OnEndElement(text);
        }
        if (node)
            node = node.next_sibling();
    }
}

} // namespace

CXmlReader::CXmlReader(std::vector<DownloadItem>* items, const XpString& updateFolder)
    : items_(items), updateFolder_(updateFolder)
{
}

bool CXmlReader::Parse(const XpString& source, int32_t mode)
{
    mode_ = mode;
    source_ = source;
    pugi::xml_document document;
    const std::string native = XpFileSys::Native(source);
    // Whitespace-only text is dropped by default; DOCTYPE is skipped, never expanded.
    const pugi::xml_parse_result result = document.load_file(native.c_str(), pugi::parse_default);
    if (!result)
        return false;
    WalkDocument(document, *this);
    // A refused path does not stop the walk, so the items may be partly filled when this is false.
    // Parse does not reset the flag; use a fresh reader for each document.
    return parseOk_;
}

void CXmlReader::OnStartElement(const XpString& localName)
{
    keyPending_ = StartsWithNoCase(localName, L"key");
}

void CXmlReader::OnEndElement(const XpString& text)
{
    if (mode_ == MODE_UPDATE_LIST)
        OnListValue(text);
    else
        OnSettingValue(text);
    // In the settings form an empty value keeps its key for the element that follows.
    if (mode_ == MODE_UPDATE_LIST || !text.IsEmpty())
        currentKey_.Empty();
    // The key is stored only after the value handling above, or its own text would be taken as its
    // value. For key "version" followed by "1.2", the first end stores the key and the second
    // stores 1.2 under it.
    if (keyPending_)
    {
        currentKey_ = text;
        keyPending_ = false;
    }
}

bool CXmlReader::KeyIs(const wchar_t* name) const
{
    // This is a prefix match, so "VersionNo" also counts as "version"; an empty key matches none
    // of the names.
    return StartsWithNoCase(currentKey_, name);
}

void CXmlReader::OnListValue(const XpString& text)
{
    if (KeyIs(L"title"))
    {
        listInfo_.title = text;
    }
    else if (KeyIs(L"version"))
    {
        listInfo_.version = text;
    }
    else if (KeyIs(L"downloadurl"))
    {
        // The file lands below the work folder, whatever the server wrote.
        XpString relative;
        if (!CCommonUtil::ListPathBelowFolder(text, &relative))
        {
            parseOk_ = false;
            return;
        }
        currentItem_.remotePath = std::wstring(text.View());
        currentItem_.localPath = std::wstring(XpPathCombine(updateFolder_, relative).View());
        items_->push_back(currentItem_);
        currentItem_.remotePath.clear();
    }
}

void CXmlReader::OnSettingValue(const XpString& text)
{
    if (text.IsEmpty())
        return;
    // For the port, wcstol takes the leading decimal number: "8080x" gives 8080, and text without
    // one gives 0.
    if (KeyIs(L"servername"))
        settings_.servername = text;
    else if (KeyIs(L"ipaddress"))
        settings_.ipaddress = text;
    else if (KeyIs(L"domainname"))
        settings_.domainname = text;
    else if (KeyIs(L"port"))
        settings_.port = static_cast<int32_t>(std::wcstol(text.GetString(), nullptr, 10));
    else if (KeyIs(L"updatefile"))
        settings_.updatefile = text;
    else if (KeyIs(L"downloadurl"))
        settings_.downloadurl = text;
}
