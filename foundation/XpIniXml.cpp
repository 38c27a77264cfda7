/*
 * Converts a dict tree to and from XML property lists. Loading funnels files and texts through
 * LoadBytes, which empties the dict, parses with pugixml and lets ReadDict, ReadArray and
 * ReadValue recurse through the elements, with one ReadState limiting the nesting. Saving fills a
 * skeleton document through WriteContainer and WriteElement, then serialises it as UTF-8. Each
 * written form has a matching decoder on the reading side, so the two must change together.
 */
#include "foundation/XpIniXml.h"

#include <pugixml.hpp>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <vector>

#include "foundation/XpAtomicWrite.h"
#include "foundation/XpFile.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpIniDict.h"
#include "foundation/XpIniMemChunk.h"
#include "foundation/XpMemoryFile.h"
#include "foundation/XpUtf8.h"

namespace XpIniXml
{
namespace
{

// Supplies the declaration and the top dict that BuildDocument fills; the element names must match
// those ReadDocument looks for.
const char kSkeleton[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><plist version=\"1.0\"><dict/></plist>";

// ---- reading -----------------------------------------------------------------------

struct ReadState
{
    // The number of containers now open, with the top dict as 1.
    int depth = 0;
    // Once set it stays set, so the enclosing loops stop and the whole load fails instead of just
    // the deep item being skipped.
    bool tooDeep = false;
};

XpString ToXp(const char* utf8)
{
    std::wstring wide = XpUtf8::Decode(utf8);
    return XpString(wide.c_str(), static_cast<int>(wide.size()));
}

std::string ToUtf8(const XpString& text)
{
    return XpUtf8::Encode(
        std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())));
}

// The text of an element's first text child; CDATA is not read.
XpString TextOf(const pugi::xml_node& element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata)
            return ToXp(child.value());
    return XpString(L"");
}

// Gives the first node from here on that is not a comment, or an empty node when the siblings run
// out.
pugi::xml_node SkipComments(pugi::xml_node node)
{
    while (node && node.type() == pugi::node_comment)
        node = node.next_sibling();
    return node;
}

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return c & 15; // anything else gives its own low four bits
}

// Two characters make one byte, high half first: "4a6" gives the byte 0x4a and the odd last digit
// is dropped.
std::vector<char> DecodeData(const XpString& text)
{
    std::vector<char> bytes;
    const wchar_t* s = text.GetString();
    for (int i = 0; i + 1 < text.GetLength(); i += 2)
        bytes.push_back(static_cast<char>(HexValue(s[i]) << 4 | HexValue(s[i + 1])));
    return bytes;
}

// Six decimal numbers, each ended by one character that is not a digit; a text that
// ends early, or a year below 100, gives an invalid date.
XpDateTime DecodeDate(const XpString& text)
{
    const wchar_t* s = text.GetString();
    const int length = text.GetLength();
    int parts[6] = {};
    int pos = 0;
    for (int i = 0; i < 6; ++i)
    {
        if (pos >= length || s[pos] < L'0' || s[pos] > L'9')
            return XpDateTime();
        long value = 0;
        while (pos < length && s[pos] >= L'0' && s[pos] <= L'9')
        {
            value = value * 10 + (s[pos] - L'0');
            // Stops a long run of digits before value can overflow.
            if (value > 1000000)
                return XpDateTime();
            ++pos;
        }
        parts[i] = static_cast<int>(value);
        // Skips one character whatever it is, so "2024:03:05T" and "2024-03-05T" read alike.
        ++pos; // the separator
    }
    if (parts[0] < 100)
        return XpDateTime();
    XpDateTime date;
    date.SetParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    return date;
}

// wcstod expects the current C locale's decimal separator, which is why the copy passes through
// XpLocalizeDecimalPoint first. Text that does not start with a number gives 0.0.
double DecodeReal(const XpString& text)
{
    XpString copy(text);
    copy.PrepareWrite();
    XpLocalizeDecimalPoint(copy);
    return wcstod(copy.GetString(), nullptr);
}

// Adds a node to a dict (under key) or to the end of an array, and returns it.
XpIniElement* AddNode(XpIniElement& container, const XpString& key, int kind, XpIniInit init)
{
    if (container.GetKind() == XP_INI_DICT)
    {
        // A key already present makes this fail, so of two equal keys in one dict the first one
        // stored keeps its value.
        if (container.AddElement(key, kind, init) != XP_S_OK)
            return nullptr;
        // Looked up again because AddElement returns only an error code. This works as a plain key
        // because ReadDict drops keys that contain '/'.
        return container.GetElement(key);
    }
    if (container.InsertAt(container.GetCount(), kind, init) != XP_S_OK)
        return nullptr;
    return container.GetAt(container.GetCount() - 1);
}

// Undoes the latest AddNode. For an array that means the last item, so nothing else may be added
// to the container in between.
void RemoveNode(XpIniElement& container, const XpString& key)
{
    if (container.GetKind() == XP_INI_DICT)
        container.RemoveElement(key);
    else
        container.RemoveAt(container.GetCount() - 1);
}

// Declared ahead because containers and values read each other recursively.
XpError ReadDict(XpIniElement& dict, const pugi::xml_node& element, ReadState& state);
XpError ReadArray(XpIniElement& array, const pugi::xml_node& element, ReadState& state);

// Reads one value element into the container; a failure leaves nothing behind.
XpError ReadValue(XpIniElement& container, const XpString& key, const pugi::xml_node& node,
                  ReadState& state)
{
    if (node.type() != pugi::node_element)
        return XP_E_PLIST_STRUCTURE;
    const char* name = node.name();
    // The element's name is the value: its first letter supplies 1 for "true" and 0 for "false".
    if (!strcmp(name, "true") || !strcmp(name, "false"))
        return AddNode(container, key, XP_INI_BOOL, {name[0] == 't', nullptr}) ? XP_S_OK
                                                                               : XP_E_VALUE_EXISTS;
    if (!strcmp(name, "integer"))
    {
        // Parsing stops at the first character that does not fit, so "12abc" gives 12 and a text
        // without digits gives 0. Numbers beyond 64 bits are clamped to the nearest limit.
        int64_t number = wcstoll(TextOf(node).GetString(), nullptr, 10);
        return AddNode(container, key, XP_INI_INT, {number, nullptr}) ? XP_S_OK : XP_E_VALUE_EXISTS;
    }
    if (!strcmp(name, "string"))
    {
        // Kept in a local because the init struct carries only a pointer, which must stay valid
        // until the node is made.
        XpString text = TextOf(node);
        return AddNode(container, key, XP_INI_STRING, {0, text.GetString()}) ? XP_S_OK
                                                                             : XP_E_VALUE_EXISTS;
    }
    // The remaining kinds take two steps: the node is added empty, then filled in place below.
    int kind = !strcmp(name, "real")    ? XP_INI_REAL
               : !strcmp(name, "data")  ? XP_INI_MEMCHUNK
               : !strcmp(name, "date")  ? XP_INI_DATE
               : !strcmp(name, "array") ? XP_INI_ARRAY
               : !strcmp(name, "dict")  ? XP_INI_DICT
                                        : -1;
    if (kind < 0)
        return XP_E_PLIST_STRUCTURE;
    XpIniElement* target = AddNode(container, key, kind, {});
    if (!target)
        return XP_E_VALUE_EXISTS;
    XpError err = XP_S_OK;
    if (kind == XP_INI_REAL)
    {
        double value = DecodeReal(TextOf(node));
        if (value != 0.0)
            target->SetReal(value);
    }
    else if (kind == XP_INI_MEMCHUNK)
    {
        std::vector<char> bytes = DecodeData(TextOf(node));
        // The memory file works on the vector's own buffer, so bytes must outlive it.
        XpMemoryFile source(bytes.data(), bytes.size(), false);
        err = target->SetMemChunk(source, 0, XP_INI_TO_END);
        source.Reset();
    }
    else if (kind == XP_INI_DATE)
    {
        // An unreadable date does not fail the entry; it is kept with an invalid date.
        target->SetDate(DecodeDate(TextOf(node)));
    }
    else if (kind == XP_INI_ARRAY)
    {
        err = ReadArray(*target, node, state);
    }
    else
    {
        err = ReadDict(*target, node, state);
    }
    // Takes the half-filled node out again; for a container this also drops the children read so
    // far.
    if (err != XP_S_OK)
        RemoveNode(container, key);
    return err;
}

// Counts one more open container; a depth equal to kMaxDepth is still accepted. After a refusal
// depth stays raised, which no longer matters because tooDeep ends the load.
bool EnterLevel(ReadState& state)
{
    if (++state.depth > kMaxDepth)
        state.tooDeep = true;
    return !state.tooDeep;
}

XpError ReadArray(XpIniElement& array, const pugi::xml_node& element, ReadState& state)
{
    if (!EnterLevel(state))
        return XP_E_PLIST_STRUCTURE;
    for (pugi::xml_node child = element.first_child(); child && !state.tooDeep;
         child = child.next_sibling())
    {
        if (child.type() != pugi::node_comment)
            ReadValue(array, XpString(L""), child, state); // an unreadable item is skipped
    }
    --state.depth;
    // Failed items do not show in the result; only excess depth makes the array itself fail.
    return state.tooDeep ? XP_E_PLIST_STRUCTURE : XP_S_OK;
}

// Walks key and value elements in pairs. A misplaced element or an empty key ends the dict with an
// error: a nested dict is then removed by ReadValue, while the top dict keeps the entries read so
// far.
XpError ReadDict(XpIniElement& dict, const pugi::xml_node& element, ReadState& state)
{
    if (!EnterLevel(state))
        return XP_E_PLIST_STRUCTURE;
    XpError result = XP_S_OK;
    pugi::xml_node node = SkipComments(element.first_child());
    while (node && !state.tooDeep)
    {
        if (node.type() != pugi::node_element || strcmp(node.name(), "key") != 0)
        {
            result = XP_E_PLIST_STRUCTURE;
            break;
        }
        XpString key = TextOf(node);
        if (key.IsEmpty())
        {
            result = XP_E_PLIST_STRUCTURE;
            break;
        }
        pugi::xml_node value = SkipComments(node.next_sibling());
        if (!value)
            break; // a key without a value is dropped
        // A '/' would make the key a path into another dict: such an entry is dropped.
        if (key.Find(L'/') < 0)
            ReadValue(dict, key, value, state);
        // Steps on from the value rather than the key, so a dropped or failed value does not put
        // the pairs out of step.
        node = SkipComments(value.next_sibling());
    }
    // Reached by the break paths too, so depth stays balanced when an enclosing container skips a
    // malformed dict and reads on.
    --state.depth;
    // The result of ReadValue is ignored above, so excess depth further down is passed up through
    // the flag.
    return state.tooDeep ? XP_E_PLIST_STRUCTURE : result;
}

XpError ReadDocument(XpIniDict& dict, const pugi::xml_document& document)
{
    pugi::xml_node root = document.document_element();
    if (!root)
        return XP_E_VALUE_OTHER;
    if (strcmp(root.name(), "plist") != 0)
        return XP_E_PLIST_STRUCTURE;
    // Takes the first dict under the root; other children of the root are ignored.
    pugi::xml_node top = root.child("dict");
    if (!top)
        return XP_E_PLIST_STRUCTURE;
    ReadState state;
    return ReadDict(dict, top, state);
}

// ---- writing -----------------------------------------------------------------------

void AddText(pugi::xml_node element, const XpString& text)
{
    // An empty text adds no child, and TextOf reads such an element back as an empty string.
    if (!text.IsEmpty())
        element.append_child(pugi::node_pcdata).set_value(ToUtf8(text).c_str());
}

// Writes each byte as two lowercase hex digits, high half first, as DecodeData expects: 0xAF gives
// "af".
std::string EncodeData(const XpIniMemChunk& chunk)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Unsigned, so a byte above 127 shifts down to an index from 8 to 15 and not to a negative
    // one.
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.Bytes());
    for (uint64_t i = 0; i < chunk.Size(); ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string EncodeDate(const XpDateTime& date)
{
    if (!date.IsValid())
        return std::string(); // reads back as an invalid date
    char text[64];
    // Gives text such as "2024:03:05T10:20:30Z", in which one character follows each of the six
    // numbers, as DecodeDate needs.
    snprintf(text, sizeof text, "%04d:%02d:%02dT%02d:%02d:%02dZ", date.GetYear(), date.GetMonth(),
             date.GetDay(), date.GetHour(), date.GetMinute(), date.GetSecond());
    return text;
}

XpError WriteContainer(pugi::xml_node parent, XpIniElement& container);

// Writes the current C locale's decimal separator in place of '.', when it is one byte.
void LocalizeWrittenPoint(char* text)
{
    const lconv* conv = localeconv();
    // The exchange below is one byte for one, so a longer separator leaves the '.' in place.
    if (!conv || !conv->decimal_point || strlen(conv->decimal_point) != 1)
        return;
    if (char* point = strchr(text, '.'))
        *point = conv->decimal_point[0];
}

// Appends one node to parent under the element name that ReadValue maps back to the same kind. The
// getters' results are not checked because the kind has already selected the matching one.
XpError WriteElement(pugi::xml_node parent, XpIniElement& node)
{
    char text[64];
    pugi::xml_node element;
    switch (node.GetKind())
    {
    case XP_INI_BOOL:
    {
        bool value = false;
        node.GetBool(&value);
        element = parent.append_child(value ? "true" : "false");
        break;
    }
    case XP_INI_INT:
    {
        int64_t value = 0;
        node.GetInt64(&value);
        element = parent.append_child("integer");
        snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        element.append_child(pugi::node_pcdata).set_value(text);
        break;
    }
    case XP_INI_REAL:
    {
        double value = 0;
        node.GetReal(&value);
        element = parent.append_child("real");
        // The shortest text that reads back to the same double, so a saved list never
        // changes a value (a fixed count of decimals lost tiny values and overflowed the
        // buffer for huge ones); the separator stays the locale's, as the reader expects.
        const auto written = std::to_chars(text, text + sizeof text - 1, value);
        *written.ptr = '\0';
        // Needs a terminated text; to_chars adds no null itself, so a byte of the buffer was held
        // back for it. In a locale with a decimal comma 1.5 becomes 1,5.
        LocalizeWrittenPoint(text);
        element.append_child(pugi::node_pcdata).set_value(text);
        break;
    }
    case XP_INI_STRING:
    {
        XpString value;
        node.GetString(&value);
        element = parent.append_child("string");
        AddText(element, value);
        break;
    }
    case XP_INI_MEMCHUNK:
    {
        element = parent.append_child("data");
        // The cast relies on XpIniMemChunk being the class that reports this kind.
        std::string hex = EncodeData(static_cast<XpIniMemChunk&>(node));
        if (!hex.empty())
            element.append_child(pugi::node_pcdata).set_value(hex.c_str());
        break;
    }
    case XP_INI_DATE:
    {
        XpDateTime value;
        node.GetDate(&value);
        element = parent.append_child("date");
        std::string date = EncodeDate(value);
        if (!date.empty())
            element.append_child(pugi::node_pcdata).set_value(date.c_str());
        break;
    }
    case XP_INI_ARRAY:
    case XP_INI_DICT:
        element = parent.append_child(node.GetKind() == XP_INI_ARRAY ? "array" : "dict");
        // Checked before the recursion, because WriteContainer would report success for a
        // container without children even though its element is missing.
        if (!element)
            return XP_E_OUT_OF_MEMORY;
        return WriteContainer(element, node);
    }
    // The handle is still empty when append_child failed or the kind matched no case.
    return element ? XP_S_OK : XP_E_OUT_OF_MEMORY;
}

// Writes the children in index order, with a key element before each value of a dict, which is the
// alternation ReadDict walks. The first error ends the walk and leaves what was already appended.
XpError WriteContainer(pugi::xml_node element, XpIniElement& container)
{
    // Only a dict is an XpIniDict; an array is walked through the element interface.
    auto* dict = container.GetKind() == XP_INI_DICT ? static_cast<XpIniDict*>(&container) : nullptr;
    for (int i = 0; i < container.GetCount(); ++i)
    {
        XpIniElement* child = dict ? dict->GetValueAt(i) : container.GetAt(i);
        if (dict)
        {
            pugi::xml_node key = element.append_child("key");
            if (!key)
                return XP_E_OUT_OF_MEMORY;
            AddText(key, dict->GetKeyAt(i));
        }
        if (!child)
            continue;
        XpError err = WriteElement(element, *child);
        if (err != XP_S_OK)
            return err;
    }
    return XP_S_OK;
}

XpError BuildDocument(XpIniDict& dict, std::string& out)
{
    pugi::xml_document document;
    // parse_default alone would discard the XML declaration; keeping it makes save write the
    // skeleton's own, with its encoding attribute.
    if (!document.load_string(kSkeleton, pugi::parse_default | pugi::parse_declaration))
        return XP_E_VALUE_OTHER;
    XpError err = WriteContainer(document.child("plist").child("dict"), dict);
    std::ostringstream stream;
    // The raw format adds no indentation or line breaks between elements.
    document.save(stream, "", pugi::format_raw, pugi::encoding_utf8);
    out = stream.str();
    return err;
}

} // namespace

// All loads end here. The dict is emptied before parsing, so after a failure it is empty or partly
// filled and the old entries are gone.
XpError LoadBytes(XpIniDict& dict, const void* bytes, size_t size)
{
    dict.RemoveAll();
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(bytes, size, pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        return XP_E_PLIST_LOAD;
    return ReadDocument(dict, document);
}

XpError LoadText(XpIniDict& dict, const XpString& text)
{
    std::string utf8 = ToUtf8(text);
    return LoadBytes(dict, utf8.data(), utf8.size());
}

XpError LoadFile(XpIniDict& dict, const XpString& path)
{
    // Emptied here as well, because the early returns below do not reach LoadBytes.
    dict.RemoveAll();
    XpFile file(path);
    XpError err = file.Open(XP_FILE_READ);
    if (err != XP_S_OK)
        return err;
    int64_t size = file.GetSize();
    if (size < 0)
        return XP_E_CANNOT_READ;
    std::vector<char> bytes;
    try
    {
        // A huge size can raise length_error as well as bad_alloc, so the handler catches their
        // common base.
        bytes.resize(static_cast<size_t>(size));
    }
    catch (const std::exception&)
    {
        return XP_E_OUT_OF_MEMORY;
    }
    uint64_t got = 0;
    // An empty file skips the read and fails in the parser, which finds no root element.
    err = size ? file.Read(bytes.data(), bytes.size(), &got) : XP_S_OK;
    file.Close();
    if (err != XP_S_OK)
        return err;
    // Uses the count actually read, which may be smaller than the size asked for earlier.
    return LoadBytes(dict, bytes.data(), static_cast<size_t>(got));
}

// text must not be null; XpIniDict::SaveText checks that before calling. On an error from the tree
// walk, text receives what was built up to then.
XpError SaveText(XpIniDict& dict, XpString* text)
{
    std::string utf8;
    XpError err = BuildDocument(dict, utf8);
    *text = ToXp(utf8.c_str());
    return err;
}

XpError SaveFile(XpIniDict& dict, const XpString& path)
{
    std::string utf8;
    XpError built = BuildDocument(dict, utf8);
    XpError saved = XpWriteFileAtomically(XpFileSys::Native(path), utf8, 0644);
    // When both steps fail, the write error is the one reported.
    return saved != XP_S_OK ? saved : built;
}

} // namespace XpIniXml
