#pragma once
// One entry of a TIFF image file directory: a tag with its typed values, held in the
// processor's byte order. The byte order of a file matters only while an entry is read
// (CreateFromFile) or written (XpTiffTagManager).

#include <cstdint>

#include "foundation/XpString.h"

class XpAbstractFile;

// TIFF field type codes as they stand in files, plus two codes of this program's own.
enum : uint16_t
{
    XP_TIFF_BYTE = 1,
    XP_TIFF_ASCII = 2,
    XP_TIFF_SHORT = 3,
    XP_TIFF_LONG = 4,
    XP_TIFF_RATIONAL = 5,
    XP_TIFF_SBYTE = 6,
    XP_TIFF_UNDEFINED = 7,
    XP_TIFF_SSHORT = 8,
    XP_TIFF_SLONG = 9,
    XP_TIFF_SRATIONAL = 10,
    XP_TIFF_FLOAT = 11,
    XP_TIFF_DOUBLE = 12,
    XP_TIFF_IFD = 13,
    // EXIF 3.0 text in UTF-8; held and written back like ASCII.
    XP_TIFF_UTF8 = 129,
    // Marks an entry that owns the sub-IFDs it points to; written to files as LONG.
    XP_TIFF_IFD_POINTER = 0x8004,
};

// Tags the tag classes and the manager treat specially.
enum : uint16_t
{
    XP_TAG_SUB_IFDS = 330,
    XP_TAG_EXIF_IFD = 34665,
    XP_TAG_GPS_IFD = 34853,
    XP_TAG_INTEROP_IFD = 40965,
    XP_TAG_MAKER_SUB_IFD = 45096,
    XP_TAG_MAKER_NOTE = 37500,
};

class XpTiffTagDataBase
{
public:
    XpTiffTagDataBase(uint16_t tag, uint32_t count) : tag(tag), count(count) {}
    virtual ~XpTiffTagDataBase() = default;

    virtual uint16_t GetType() const = 0;
    virtual uint32_t GetTypeSize() const = 0;
    virtual uint32_t GetSwapUnit() const = 0;
    virtual void* GetData() = 0;
    virtual const void* GetData() const = 0;
    // count x type size; 32-bit like the TIFF count (entries are bounded by their block).
    uint32_t GetDataSize() const { return static_cast<uint32_t>(uint64_t(count) * GetTypeSize()); }
    virtual void Trace() const {}
    virtual XpString ToString(uint32_t index) const = 0;
    virtual XpTiffTagDataBase* Clone() const = 0;

    uint16_t GetTag() const { return tag; }
    uint32_t GetCount() const { return count; }
    const uint8_t* GetBytes() const { return static_cast<const uint8_t*>(GetData()); }
    uint8_t* GetBytes() { return static_cast<uint8_t*>(GetData()); }

    // Reads one entry whose 4-byte value field lies at the file's current position.
    // tiffBase is the file position of the block's first byte, against which offsets
    // count. Returns null for an unknown type, a value outside the file or a failed read.
    static XpTiffTagDataBase* CreateFromFile(uint16_t tag, uint16_t type, uint32_t count,
                                             int64_t tiffBase, XpAbstractFile& file, bool swap);

    // Bytes per value of a file type code; 0 for codes this program does not know.
    static uint32_t TypeSizeOf(uint16_t type);
    // A new zeroed entry of the class that holds the file type (IFD pointers excluded).
    static XpTiffTagDataBase* CreateOfType(uint16_t tag, uint16_t type, uint32_t count);
    // Tags that own sub-IFDs when they are stored as LONG or IFD.
    static bool IsPointerTag(uint16_t tag);

protected:
    uint16_t tag;
    uint32_t count;
};
