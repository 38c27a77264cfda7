/*
 * Supplies the ICC classes with big-endian reads that report short data as an error, and converts
 * signatures between text and number.
 */
#include "media/icc_tools.h"

#include "foundation/XpAbstractFile.h"

XpError icc_tools::ReadU32(XpAbstractFile& file, uint32_t* value)
{
    return file.ReadUInt32(value, XP_ORDER_BIG);
}

XpError icc_tools::ReadU16(XpAbstractFile& file, uint16_t* value)
{
    return file.ReadUInt16(value, XP_ORDER_BIG);
}

XpError icc_tools::ReadBytes(XpAbstractFile& file, void* buffer, uint64_t count)
{
    if (count == 0)
        return XP_S_OK;
    // A read may succeed with fewer bytes than asked for, so the number delivered is compared too.
    uint64_t got = 0;
    if (XpError error = file.Read(buffer, count, &got); error != XP_S_OK)
        return error;
    return got == count ? XP_S_OK : XP_E_END_OF_DATA;
}

uint32_t IccSignatureToInt(const XpStringA& text)
{
    if (text.GetLength() != 4)
        return 0xFFFFFFFFu;
    uint32_t value = 0;
    // The cast keeps a character above 0x7F from being sign-extended over the bytes already
    // shifted in.
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(text[i]);
    return value;
}

XpStringA IccIntToSignature(uint32_t signature)
{
    // The array has no terminating zero, so its length is passed along.
    const char text[4] = {char(signature >> 24), char(signature >> 16), char(signature >> 8),
                          char(signature)};
    return XpStringA(text, 4);
}
