/*
 * Reads the content of single ICC tags, with the file positioned at the tag's type signature. Each
 * Read first lets ReadPrologue check the signature and pass the reserved bytes, then checks the
 * tag's size before it reads the values or text that follow. Counts taken from the content go
 * through FitsTag, while types without a count derive it from the size. The two text types share
 * ReadText, which also checks against the bytes left in the file.
 */
#include "media/icc_type.h"

#include <memory>
#include <new>

#include "foundation/XpAbstractFile.h"

namespace
{

// True when exactly count bytes arrived; a file error and a short read look the same to the
// caller.
bool ReadAll(XpAbstractFile& file, char* buffer, uint64_t count)
{
    if (count == 0)
        return true;
    uint64_t got = 0;
    return file.Read(buffer, count, &got) == XP_S_OK && got == count;
}

// Reads `count` text bytes into a zeroed buffer one byte longer, so the text always
// ends; nothing is allocated for more bytes than the file still holds.
XpError ReadText(XpAbstractFile& file, uint64_t count, XpStringA* text)
{
    // The size and position are checked for negative values first, because the cast of their
    // difference to unsigned would otherwise turn a bad value into a huge allowance.
    const int64_t size = file.GetSize();
    const int64_t position = file.Tell();
    if (size < 0 || position < 0 || position > size || count > uint64_t(size - position))
        return XP_E_END_OF_DATA;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[count + 1]());
    if (!bytes)
        return XP_E_OUT_OF_MEMORY;
    // The string is then built from a plain char pointer, so it ends at the first zero byte: the
    // nine bytes "Adobe\0RGB" become "Adobe".
    if (!ReadAll(file, bytes.get(), count))
        return XP_E_END_OF_DATA;
    *text = XpStringA(bytes.get());
    return XP_S_OK;
}

} // namespace

XpError icc_type::ReadPrologue(XpAbstractFile& file, const char* signature)
{
    file.SetByteOrder(XP_ORDER_BIG);
    uint32_t found = 0;
    if (XpError error = ReadU32(file, &found); error != XP_S_OK)
        return error;
    // A mismatch returns with four bytes consumed and the caller's earlier values untouched.
    if (found != IccSignatureToInt(XpStringA(signature)))
        return XP_E_ICC_TYPE;
    uint32_t reserved = 0;
    return ReadU32(file, &reserved);
}

XpError textDescriptionType::Read(XpAbstractFile& file, uint32_t size)
{
    if (int error = ReadPrologue(file, "desc"); error != XP_S_OK)
        return error;
    uint32_t count = 0;
    if (XpError error = ReadU32(file, &count); error != XP_S_OK)
        return error;
    // The 4 stands for the count field itself. A text of 3 bytes uses 7 content bytes and
    // therefore needs a tag size of at least 15.
    if (!FitsTag(4 + uint64_t(count), size))
        return XP_E_ICC_TYPE;
    return ReadText(file, count, &text);
}

XpError textType::Read(XpAbstractFile& file, uint32_t size)
{
    if (int error = ReadPrologue(file, "text"); error != XP_S_OK)
        return error;
    if (size < 8)
        return XP_E_ICC_TYPE;
    // There is no count in this type: the text is whatever follows the 8-byte prologue, and a size
    // of 8 gives an empty text.
    return ReadText(file, uint64_t(size) - 8, &text);
}

XpError curveType::Read(XpAbstractFile& file, uint32_t size)
{
    if (int error = ReadPrologue(file, "curv"); error != XP_S_OK)
        return error;
    entries.clear();
    uint32_t count = 0;
    if (XpError error = ReadU32(file, &count); error != XP_S_OK)
        return error;
    // Widened before multiplying: a count of 0x80000000 doubled in 32 bits would be 0 and pass the
    // check. Two entries use 4 + 4 = 8 bytes, which just fits a tag of 16.
    if (!FitsTag(4 + 2 * uint64_t(count), size))
        return XP_E_ICC_TYPE;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint16_t value = 0;
        if (XpError error = ReadU16(file, &value); error != XP_S_OK)
            return error;
        entries.push_back(value);
    }
    return XP_S_OK;
}

XpError parametricCurveType::Read(XpAbstractFile& file, uint32_t size)
{
    if (int error = ReadPrologue(file, "para"); error != XP_S_OK)
        return error;
    // Drops the values of an earlier read, and the default gamma of a new object, once the
    // signature has matched.
    parameters.clear();
    uint16_t function = 0, reserved = 0;
    if (XpError error = ReadU16(file, &function); error != XP_S_OK)
        return error;
    if (XpError error = ReadU16(file, &reserved); error != XP_S_OK)
        return error;
    // g; a and b from type 1; c from 2; d from 3; e and f from 4.
    static const int kCounts[] = {1, 3, 4, 5, 7};
    // Function types above 4 are treated like type 4, which keeps the index inside the table. Type
    // 4 takes 7 parameters, so 4 + 28 content bytes and a tag size of at least 40.
    const int count = kCounts[function < 4 ? function : 4];
    if (!FitsTag(4 + 4 * uint64_t(count), size))
        return XP_E_ICC_TYPE;
    for (int i = 0; i < count; ++i)
    {
        s15Fixed16Number value;
        if (int error = value.Read(file); error != XP_S_OK)
            return error;
        parameters.push_back(value);
    }
    return XP_S_OK;
}

XpError XYZType::Read(XpAbstractFile& file, uint32_t size)
{
    if (int error = ReadPrologue(file, "XYZ "); error != XP_S_OK)
        return error;
    values.clear();
    if (size < 8)
        return XP_E_ICC_TYPE;
    // 12 bytes per XYZ triple. The division rounds down, so a rest too short for a triple is left
    // unread: sizes 20 to 31 give one value, 8 to 19 none.
    const uint32_t count = (size - 8) / 12;
    for (uint32_t i = 0; i < count; ++i)
    {
        XYZNumber value;
        if (int error = value.Read(file); error != XP_S_OK)
            return error;
        values.push_back(value);
    }
    return XP_S_OK;
}

XpError s15Fixed16ArrayType::Read(XpAbstractFile& file, uint32_t size)
{
    if (int error = ReadPrologue(file, "sf32"); error != XP_S_OK)
        return error;
    values.clear();
    if (size < 8)
        return XP_E_ICC_TYPE;
    // 4 bytes per number, rounded down in the same way; the size check above keeps the subtraction
    // from wrapping.
    const uint32_t count = (size - 8) / 4;
    for (uint32_t i = 0; i < count; ++i)
    {
        s15Fixed16Number value;
        if (int error = value.Read(file); error != XP_S_OK)
            return error;
        values.push_back(value);
    }
    return XP_S_OK;
}

XpError multiLocalizedUnicodeType::Read(XpAbstractFile& file, uint32_t size)
{
    if (int error = ReadPrologue(file, "mluc"); error != XP_S_OK)
        return error;
    records.clear();
    uint32_t recordCount = 0, recordSize = 0;
    if (XpError error = ReadU32(file, &recordCount); error != XP_S_OK)
        return error;
    if (XpError error = ReadU32(file, &recordSize); error != XP_S_OK)
        return error;
    return FitsTag(8, size) ? XP_S_OK : XP_E_ICC_TYPE;
}
