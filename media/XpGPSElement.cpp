/*
 * Stores the values of the GPS record together with the flag that says whether each is set. Every
 * setter stores its value and then raises the flag, even for an empty text or zero bytes; a getter
 * on an unset element returns false and leaves its outputs as they were, so callers should
 * initialise them or test the result.
 */
#include "media/XpGPSElement.h"

#include <cstring>

#include "foundation/XpAbstractFile.h"

void XpGPSVer::Set(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    version[0] = b0;
    version[1] = b1;
    version[2] = b2;
    version[3] = b3;
    MarkSet();
}

bool XpGPSVer::Get(uint8_t bytes[4]) const
{
    if (IsSet())
        std::memcpy(bytes, version, 4);
    return IsSet();
}

void XpGPSRef::Set(int32_t newValue)
{
    value = newValue;
    MarkSet();
}

bool XpGPSRef::Get(uint16_t* out) const
{
    // Keeps the low 16 bits: -61, which is the byte 0xC3 taken as signed, comes out as 0xFFC3.
    if (IsSet())
        *out = static_cast<uint16_t>(value);
    return IsSet();
}

void XpGPSShort::Set(uint16_t newValue)
{
    value = newValue;
    MarkSet();
}

bool XpGPSShort::Get(uint16_t* out) const
{
    if (IsSet())
        *out = static_cast<uint16_t>(value);
    return IsSet();
}

void XpGPSRational::Set(uint32_t num, uint32_t den)
{
    numerator = num;
    denominator = den;
    MarkSet();
}

bool XpGPSRational::Get(uint32_t* num, uint32_t* den) const
{
    if (IsSet())
    {
        *num = numerator;
        *den = denominator;
    }
    return IsSet();
}

void XpGPSRational3::Set(uint32_t num1, uint32_t den1, uint32_t num2, uint32_t den2, uint32_t num3,
                         uint32_t den3)
{
    numerators[0] = num1;
    numerators[1] = num2;
    numerators[2] = num3;
    denominators[0] = den1;
    denominators[1] = den2;
    denominators[2] = den3;
    MarkSet();
}

bool XpGPSRational3::Get(uint32_t* num1, uint32_t* den1, uint32_t* num2, uint32_t* den2,
                         uint32_t* num3, uint32_t* den3) const
{
    if (IsSet())
    {
        *num1 = numerators[0];
        *num2 = numerators[1];
        *num3 = numerators[2];
        *den1 = denominators[0];
        *den2 = denominators[1];
        *den3 = denominators[2];
    }
    return IsSet();
}

void XpGPSAnyString::Set(const char* newText)
{
    // Null gives an empty text that still counts as set.
    text = newText ? newText : "";
    MarkSet();
}

void XpGPSAnyString::SetW(const wchar_t* newText)
{
    text = XpString(newText).ToNarrow();
    MarkSet();
}

bool XpGPSAnyString::Get(XpString* out) const
{
    if (IsSet())
        *out = text.ToWide();
    return IsSet();
}

void XpGPSDateStamp::Set(const char* text)
{
    // Clearing all 11 bytes first removes a longer earlier date and keeps the last byte 0, so the
    // text stays terminated even when all 10 characters of "YYYY:MM:DD" are copied.
    std::memset(date, 0, sizeof date);
    if (text)
        std::memcpy(date, text, strnlen(text, 10));
    MarkSet();
}

bool XpGPSDateStamp::Get(XpString* out) const
{
    if (IsSet())
        *out = XpStringA(date).ToWide();
    return IsSet();
}

void XpGPSUndef::Clear()
{
    // The base class lowers the flag; without this call the emptied value would still count as
    // set.
    XpGPSElement::Clear();
    bytes.Open(XP_FILE_WRITE); // empties the held value
}

void XpGPSUndef::SetBytes(const void* data, uint32_t count)
{
    bytes.Open(XP_FILE_WRITE);
    if (count > 0)
        bytes.Write(data, count);
    MarkSet();
}

const uint8_t* XpGPSUndef::GetBytes() const
{
    // Points into the held value, so do not keep it across SetBytes or Clear.
    return reinterpret_cast<const uint8_t*>(bytes.GetBufferConst());
}

uint32_t XpGPSUndef::GetByteCount() const
{
    return static_cast<uint32_t>(const_cast<XpMemoryFile&>(bytes).GetSize());
}

bool XpGPSUndef::Get(XpString* code, XpAbstractFile* data) const
{
    if (!IsSet())
        return false;
    const uint32_t count = GetByteCount();
    const char* held = reinterpret_cast<const char*>(GetBytes());
    // A value of 5 bytes is all prefix and leaves `data` empty.
    const uint32_t prefix = count < 8 ? count : 8;
    *code = XpStringA(held, int(held ? strnlen(held, prefix) : 0)).ToWide();
    if (data)
    {
        data->Seek(0, XP_SEEK_BEGIN);
        if (count > 8)
            data->Write(held + 8, count - 8);
        // Cuts off what an earlier, longer content of the file left behind: with 20 bytes held, 12
        // are written and the size becomes 12.
        data->SetSize(count > 8 ? count - 8 : 0);
        data->Seek(0, XP_SEEK_BEGIN);
    }
    return true;
}
