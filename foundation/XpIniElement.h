#pragma once
// A node of the typed value tree behind the strings file and the sidecar documents.
// Scalars hold a bool, a 64-bit integer, a double, a text, a byte block or a date;
// containers hold an ordered list (XpIniArray) or a keyed map (XpIniDict) of owned
// nodes. Nodes are found by paths whose parts are separated by '/': a key in a dict, a
// decimal index in an array. Getters of the wrong kind fail with XP_E_VALUE_NOT_SUPPORTED and leave
// the output alone, so callers can pre-fill their default.
//
// A tree has no lock: one thread builds or reads it at a time.

#include <cstdint>

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"
#include "foundation/XpString.h"

class XpAbstractFile;

// Kind codes.
enum XpIniKind : int
{
    XP_INI_BOOL = 0,
    XP_INI_INT = 1,
    XP_INI_REAL = 2,
    XP_INI_STRING = 3,
    XP_INI_MEMCHUNK = 4,
    XP_INI_DATE = 5,
    XP_INI_ARRAY = 6,
    XP_INI_DICT = 7,
};

// The initial value of a new node: the number for bool and integer nodes, the text
// (null: empty) for string nodes; other kinds start empty.
struct XpIniInit
{
    int64_t number = 0;
    const wchar_t* text = nullptr;
};

// "To the end of the source" for SetMemChunk.
constexpr uint64_t XP_INI_TO_END = ~uint64_t(0);

class XpIniElement
{
public:
    virtual ~XpIniElement() = default;
    XpIniElement(const XpIniElement&) = delete;
    XpIniElement& operator=(const XpIniElement&) = delete;

    virtual int GetCount() const { return 0; }
    // Borrowed pointers: valid until the node is removed or its container destroyed.
    virtual XpIniElement* GetElement(const XpString& path)
    {
        (void)path;
        return nullptr;
    }
    virtual XpIniElement* GetAt(int index)
    {
        (void)index;
        return nullptr;
    }
    virtual XpError RemoveElement(const XpString& path)
    {
        (void)path;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError RemoveAt(int index)
    {
        (void)index;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError LoadFile(const XpString& path)
    {
        (void)path;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError SaveFile(const XpString& path)
    {
        (void)path;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError AddElement(const XpString& path, int kind, XpIniInit init = {});
    virtual XpError InsertAt(int index, int kind, XpIniInit init = {});
    virtual int GetKind() const = 0;

    virtual XpError GetMemChunk(XpAbstractFile& destination) const;
    virtual XpError GetDate(XpDateTime* out) const
    {
        (void)out;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError GetString(XpString* out) const
    {
        (void)out;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError GetReal(double* out) const
    {
        (void)out;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError GetInt64(int64_t* out) const
    {
        (void)out;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError GetInt(int32_t* out) const
    {
        (void)out;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError GetBool(bool* out) const
    {
        (void)out;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError SetMemChunk(XpAbstractFile& source, uint64_t offset, uint64_t length);
    virtual XpError SetDate(const XpDateTime& value)
    {
        (void)value;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError SetString(const wchar_t* text)
    {
        (void)text;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError SetReal(double value)
    {
        (void)value;
        return XP_E_VALUE_NOT_SUPPORTED;
    }
    virtual XpError SetInt64(int64_t value)
    {
        (void)value;
        return XP_E_VALUE_NOT_SUPPORTED;
    }

    // The factory behind AddElement and InsertAt: XP_E_VALUE_KIND for a kind outside 0-7 and
    // XP_E_OUT_OF_MEMORY when memory runs out; *out is null then.
    static XpError CreateElement(int kind, XpIniElement** out, XpIniInit init = {});

protected:
    XpIniElement() = default;
    // Splits "head/rest" at the first '/'; false (head = the whole path) when there is none.
    static bool SplitPath(const XpString& path, XpString* head, XpString* rest);
};
