/*
 * Turns the 12-byte directory entries of a TIFF block into typed objects and prints their values
 * as text. CreateFromFile works out the byte length from type and count, locates the value in the
 * entry or at an offset, lets CreateForFile pick the class, reads straight into its array and
 * reverses the bytes if the file's order is foreign. ToString later reaches the Text functions at
 * the end, which build on the XpTiffTagText helpers. The type switches in TypeSizeOf and
 * CreateOfType have to agree, because the length read comes from one and the array from the other.
 */
#include "media/XpTiffTagDataBase.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "foundation/XpAbstractFile.h"
#include "media/XpTiffIo.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"

// Values are read raw into their arrays and reversed only when swap is set. On a big-endian
// processor the meaning of swap would be inverted.
static_assert(std::endian::native == std::endian::little,
              "entries hold their values little-endian");

uint32_t XpTiffTagDataBase::TypeSizeOf(uint16_t type)
{
    switch (type)
    {
    case XP_TIFF_BYTE:
    case XP_TIFF_ASCII:
    case XP_TIFF_SBYTE:
    case XP_TIFF_UNDEFINED:
    case XP_TIFF_UTF8:
        return 1;
    case XP_TIFF_SHORT:
    case XP_TIFF_SSHORT:
        return 2;
    case XP_TIFF_LONG:
    case XP_TIFF_SLONG:
    case XP_TIFF_FLOAT:
    case XP_TIFF_IFD:
        return 4;
    case XP_TIFF_RATIONAL:
    case XP_TIFF_SRATIONAL:
    case XP_TIFF_DOUBLE:
        return 8;
    // Zero also comes back for XP_TIFF_IFD_POINTER, which exists in memory only, so CreateFromFile
    // rejects that code when a file contains it.
    default:
        return 0;
    }
}

bool XpTiffTagDataBase::IsPointerTag(uint16_t tag)
{
    switch (tag)
    {
    case XP_TAG_SUB_IFDS:
    case XP_TAG_EXIF_IFD:
    case XP_TAG_GPS_IFD:
    case XP_TAG_INTEROP_IFD:
    case XP_TAG_MAKER_SUB_IFD:
    case XP_TAG_MAKER_NOTE:
        return true;
    default:
        return false;
    }
}

// The caller owns the result and has to test GetData as well as the pointer: the object can exist
// while its value array could not be allocated.
XpTiffTagDataBase* XpTiffTagDataBase::CreateOfType(uint16_t tag, uint16_t type, uint32_t count)
{
    switch (type)
    {
    case XP_TIFF_BYTE:
        return new (std::nothrow) XpTiffTagByte(tag, count);
    case XP_TIFF_ASCII:
        return new (std::nothrow) XpTiffTagAscii(tag, count);
    case XP_TIFF_SHORT:
        return new (std::nothrow) XpTiffTagShort(tag, count);
    case XP_TIFF_LONG:
    case XP_TIFF_IFD:
        return new (std::nothrow) XpTiffTagLong(tag, count);
    case XP_TIFF_RATIONAL:
        return new (std::nothrow) XpTiffTagRational(tag, count);
    case XP_TIFF_SBYTE:
        return new (std::nothrow) XpTiffTagSByte(tag, count);
    case XP_TIFF_UNDEFINED:
        return new (std::nothrow) XpTiffTagUndefined(tag, count);
    case XP_TIFF_SSHORT:
        return new (std::nothrow) XpTiffTagSShort(tag, count);
    case XP_TIFF_SLONG:
        return new (std::nothrow) XpTiffTagSLong(tag, count);
    case XP_TIFF_SRATIONAL:
        return new (std::nothrow) XpTiffTagSRational(tag, count);
    case XP_TIFF_FLOAT:
        return new (std::nothrow) XpTiffTagFloat(tag, count);
    case XP_TIFF_DOUBLE:
        return new (std::nothrow) XpTiffTagDouble(tag, count);
    case XP_TIFF_UTF8:
        return new (std::nothrow) XpTiffTagUtf8(tag, count);
    default:
        return nullptr;
    }
}

static XpTiffTagDataBase* CreateForFile(uint16_t tag, uint16_t type, uint32_t count)
{
    // The tag alone is not enough. A maker note stored as UNDEFINED stays a plain byte entry,
    // while one stored as LONG or IFD becomes a pointer entry that can own children.
    if ((type == XP_TIFF_LONG || type == XP_TIFF_IFD) && XpTiffTagDataBase::IsPointerTag(tag))
        return new (std::nothrow) XpTiffTagDataIFD(tag, count);
    return XpTiffTagDataBase::CreateOfType(tag, type, count);
}

// Expects the file to stand on the value field, 8 bytes into the entry, and does not restore the
// position afterwards, so a caller that walks a directory must seek to each entry itself. The new
// entry belongs to the caller. A pointer entry comes back with its offsets but without children.
XpTiffTagDataBase* XpTiffTagDataBase::CreateFromFile(uint16_t tag, uint16_t type, uint32_t count,
                                                     int64_t tiffBase, XpAbstractFile& file,
                                                     bool swap)
{
    const uint32_t typeSize = TypeSizeOf(type);
    if (typeSize == 0)
        return nullptr;
    // Checked before anything is allocated: a crafted count must not reserve more memory
    // than the file could ever fill, nor wrap the 32-bit byte length.
    const uint64_t length = uint64_t(count) * typeSize;
    const int64_t fileSize = XpTiffIo::Size(file);
    if (fileSize < 0 || length > uint64_t(fileSize))
        return nullptr;

    const int64_t fieldPos = file.Tell();
    int64_t valuePos = fieldPos;
    // Up to 4 bytes sit in the field itself; anything longer is replaced there by an offset. Two
    // SHORTs take 4 bytes and are read in place, three take 6 and are read at tiffBase plus the
    // offset.
    if (length > 4)
    {
        uint8_t field[4];
        if (XpTiffIo::ReadAt(file, fieldPos, field, 4) != XP_S_OK)
            return nullptr;
        // The processor is little-endian, so swap means a big-endian file and can serve as the
        // byte-order flag of Get32.
        valuePos = tiffBase + int64_t(XpTiffIo::Get32(field, swap));
    }
    if (!XpTiffIo::Fits(file, valuePos, length))
        return nullptr;

    std::unique_ptr<XpTiffTagDataBase> entry(CreateForFile(tag, type, count));
    if (!entry || !entry->GetData())
        return nullptr;
    if (length > 0 && XpTiffIo::ReadAt(file, valuePos, entry->GetData(), length) != XP_S_OK)
        return nullptr;
    // The unit is not the type size: a rational has size 8 but unit 4, because it consists of two
    // independent 32-bit numbers.
    if (swap && entry->GetSwapUnit() >= 2)
        XpTiffIo::SwapUnits(entry->GetBytes(), length, entry->GetSwapUnit());
    return entry.release();
}

// ---- texts of values -------------------------------------------------------------

XpString XpTiffTagText::Signed(int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return XpStringA(text).ToWide();
}

XpString XpTiffTagText::Unsigned(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return XpStringA(text).ToWide();
}

XpString XpTiffTagText::Real(double value)
{
    // Fixed with six decimals like "%lf", but independent of the C locale.
    char text[400];
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, so the buffer suffices. One byte is held back because to_chars writes
    // no terminating NUL.
    auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
    *result.ptr = '\0';
    return XpStringA(text).ToWide();
}

// The parts are printed as stored, neither reduced nor divided, so a denominator of 0 is harmless
// and gives a text such as 1/0.
XpString XpTiffTagText::Fraction(int64_t numerator, int64_t denominator)
{
    char text[48];
    std::snprintf(text, sizeof text, "%lld/%lld", static_cast<long long>(numerator),
                  static_cast<long long>(denominator));
    return XpStringA(text).ToWide();
}

XpString XpTiffTagText::TerminatedText(const char* bytes, uint32_t count)
{
    // Only the counted bytes are searched, not the extra zero element behind them. Four bytes
    // "abcd" therefore give an empty text here, whereas BytesText returns all four.
    const void* nul = std::memchr(bytes, 0, count);
    if (!nul)
        return XpString();
    return XpStringA(bytes, int(static_cast<const char*>(nul) - bytes)).ToWide();
}

XpString XpTiffTagText::BytesText(const uint8_t* bytes, uint32_t count)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    const void* nul = std::memchr(text, 0, count);
    const size_t length = nul ? size_t(static_cast<const char*>(nul) - text) : count;
    return XpStringA(text, int(length)).ToWide();
}

// The pointer merely lets the element type be deduced. With a count of 0 no index passes, so
// callers return an empty text without touching the array.
template <typename E> static bool InRange(const E*, uint32_t count, uint32_t index)
{
    return index < count;
}

XpString XpTiffTagTypeByte::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index) ? XpTiffTagText::Signed(v[index]) : XpString();
}
// The index is ignored, because the characters form one text and not separate values.
XpString XpTiffTagTypeAscii::Text(const Element* v, uint32_t count, uint32_t)
{
    return XpTiffTagText::TerminatedText(v, count);
}
XpString XpTiffTagTypeUtf8::Text(const Element* v, uint32_t count, uint32_t)
{
    return XpTiffTagText::TerminatedText(v, count);
}
XpString XpTiffTagTypeShort::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index) ? XpTiffTagText::Signed(v[index]) : XpString();
}
// A stored 4294967295 therefore appears as -1.
XpString XpTiffTagTypeLong::Text(const Element* v, uint32_t count, uint32_t index)
{
    // Printed as a signed 32-bit number, as the program always showed it.
    return InRange(v, count, index) ? XpTiffTagText::Signed(static_cast<int32_t>(v[index]))
                                    : XpString();
}
XpString XpTiffTagTypeRational::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index)
               ? XpTiffTagText::Fraction(v[index].numerator, v[index].denominator)
               : XpString();
}
XpString XpTiffTagTypeSByte::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index) ? XpTiffTagText::Signed(v[index]) : XpString();
}
XpString XpTiffTagTypeUndefined::Text(const Element* v, uint32_t count, uint32_t)
{
    return XpTiffTagText::BytesText(v, count);
}
XpString XpTiffTagTypeSShort::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index) ? XpTiffTagText::Signed(v[index]) : XpString();
}
XpString XpTiffTagTypeSLong::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index) ? XpTiffTagText::Signed(v[index]) : XpString();
}
XpString XpTiffTagTypeSRational::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index)
               ? XpTiffTagText::Fraction(v[index].numerator, v[index].denominator)
               : XpString();
}
XpString XpTiffTagTypeFloat::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index) ? XpTiffTagText::Real(double(v[index])) : XpString();
}
XpString XpTiffTagTypeDouble::Text(const Element* v, uint32_t count, uint32_t index)
{
    return InRange(v, count, index) ? XpTiffTagText::Real(v[index]) : XpString();
}
