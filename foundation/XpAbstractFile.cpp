/*
 * Layers typed numbers, characters and lines over the raw Read, Write, Seek and Flush of a
 * concrete file. Numbers pass through two templates that swap bytes when the data order differs
 * from the machine's. Characters are UTF-8 read byte by byte, and text mode adds the translation
 * between CR LF in the file and LF in memory. Lines and strings are built on that character layer.
 * Reading characters steps back over bytes that were read too far, so it needs a file that can
 * seek.
 */
#include "foundation/XpAbstractFile.h"

#include <cstring>
#include <string>

#include "foundation/XpUtf8.h"

namespace
{

// Turns 0x1234 into 0x3412. Working on a byte copy keeps it valid for every integer size.
template <typename T> T ReverseBytes(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Bytes of the UTF-8 sequence a lead byte announces; 1 for a byte that starts none.
int AnnouncedLength(unsigned char lead)
{
    // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so they
    // announce nothing.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

constexpr wchar_t kCR = 13;
constexpr wchar_t kLF = 10;

} // namespace

// Just records the flags; a derived class has to do the actual opening.
XpError XpAbstractFile::Open(int flags)
{
    openFlags_ = flags;
    return XP_S_OK;
}

// A failed write returns its own error and skips the flush.
XpError XpAbstractFile::WriteAndFlush(const void* buffer, uint64_t count, uint64_t* countWritten)
{
    const XpError result = Write(buffer, count, countWritten);
    if (result != XP_S_OK)
        return result;
    return Flush();
}

// The order stays in force for later calls, which XP_ORDER_KEEP relies on. An unknown value is
// refused and changes nothing.
XpError XpAbstractFile::SetByteOrder(int order)
{
    switch (order)
    {
    case XP_ORDER_BIG:
    case XP_ORDER_LITTLE:
        dataOrder_ = order;
        return XP_S_OK;
    case XP_ORDER_KEEP:
        return XP_S_OK;
    default:
        return XP_E_GENERIC;
    }
}

// Reads sizeof(T) bytes and swaps them if needed: the bytes 12 34 in big order load as 0x3412 on a
// little-endian machine and are turned into 0x1234. The output is written even when the result is
// an error, so callers must look at the result first.
template <typename T> XpError XpAbstractFile::ReadTyped(T* value, int order)
{
    if (value == nullptr)
        return XP_E_INVALID_ARG;
    if (sizeof(T) > 1)
        SetByteOrder(order);
    T raw{};
    uint64_t got = 0;
    XpError result = Read(&raw, sizeof(T), &got);
    // A raw read may succeed with fewer bytes than asked for; for a number that is the end of the
    // data.
    if (result == XP_S_OK && got < sizeof(T))
        result = XP_E_END_OF_DATA;
    if (sizeof(T) > 1 && dataOrder_ != nativeOrder_)
        raw = ReverseBytes(raw);
    *value = raw;
    return result;
}

template <typename T> XpError XpAbstractFile::WriteTyped(T value, int order)
{
    // Single bytes have no order, so writing one leaves the stored order alone.
    if (sizeof(T) > 1)
    {
        SetByteOrder(order);
        if (dataOrder_ != nativeOrder_)
            value = ReverseBytes(value);
    }
    // No count is asked for, so each Write must accept a null pointer there.
    return Write(&value, sizeof(T), nullptr);
}

// The sized calls from here on only choose the type. The template bodies are in this source file,
// so code elsewhere goes through these functions.
XpError XpAbstractFile::ReadUInt64(uint64_t* value, int order)
{
    return ReadTyped(value, order);
}
XpError XpAbstractFile::ReadInt64(int64_t* value, int order)
{
    return ReadTyped(value, order);
}
XpError XpAbstractFile::ReadUInt32(uint32_t* value, int order)
{
    return ReadTyped(value, order);
}
XpError XpAbstractFile::ReadInt32(int32_t* value, int order)
{
    return ReadTyped(value, order);
}
XpError XpAbstractFile::ReadUInt16(uint16_t* value, int order)
{
    return ReadTyped(value, order);
}
XpError XpAbstractFile::ReadInt16(int16_t* value, int order)
{
    return ReadTyped(value, order);
}
XpError XpAbstractFile::ReadUInt8(uint8_t* value, int order)
{
    return ReadTyped(value, order);
}
XpError XpAbstractFile::ReadInt8(int8_t* value, int order)
{
    return ReadTyped(value, order);
}
XpError XpAbstractFile::WriteUInt64(uint64_t value, int order)
{
    return WriteTyped(value, order);
}
XpError XpAbstractFile::WriteInt64(int64_t value, int order)
{
    return WriteTyped(value, order);
}
XpError XpAbstractFile::WriteUInt32(uint32_t value, int order)
{
    return WriteTyped(value, order);
}
XpError XpAbstractFile::WriteInt32(int32_t value, int order)
{
    return WriteTyped(value, order);
}
XpError XpAbstractFile::WriteUInt16(uint16_t value, int order)
{
    return WriteTyped(value, order);
}
XpError XpAbstractFile::WriteInt16(int16_t value, int order)
{
    return WriteTyped(value, order);
}
XpError XpAbstractFile::WriteUInt8(uint8_t value, int order)
{
    return WriteTyped(value, order);
}
XpError XpAbstractFile::WriteInt8(int8_t value, int order)
{
    return WriteTyped(value, order);
}

// Reads one character and reports how many bytes it used, which ReadChar needs to step back. For
// E2 82 41 the lead announces three bytes, but 41 does not continue it: 41 is given back, then 82,
// and E2 alone is returned as an escape with a count of 1.
XpError XpAbstractFile::ReadMBCharCounted(wchar_t* ch, int* byteCount)
{
    // Four bytes are enough, as AnnouncedLength never answers more.
    char bytes[4];
    XpError result = ReadInt8(reinterpret_cast<int8_t*>(&bytes[0]));
    if (result != XP_S_OK)
        return result;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const int wanted = AnnouncedLength(lead);
    int got = 1;
    // Continuation bytes are taken one at a time, so a broken sequence gives back the
    // byte that does not belong to it.
    while (got < wanted)
    {
        // A failure after the lead byte, such as the end of the data, ends the sequence but not
        // the call; the bytes already read are still delivered.
        if (ReadInt8(reinterpret_cast<int8_t*>(&bytes[got])) != XP_S_OK)
            break;
        if (!IsContinuation(static_cast<unsigned char>(bytes[got])))
        {
            Seek(-1, XP_SEEK_CURRENT);
            break;
        }
        ++got;
    }
    // The right number of continuation bytes is not enough: an overlong form or a surrogate also
    // has to fail here.
    if (got == wanted && XpUtf8::ValidSequenceLength(bytes, got) == static_cast<size_t>(got))
    {
        *ch = XpUtf8::Decode(std::string_view(bytes, got))[0];
        *byteCount = got;
        return XP_S_OK;
    }
    // Not a valid sequence: the lead byte stands for itself and the rest is read again.
    if (got > 1)
        Seek(-(got - 1), XP_SEEK_CURRENT);
    *ch = lead < 0x80 ? static_cast<wchar_t>(lead) : XpUtf8::EscapeByte(lead);
    *byteCount = 1;
    return XP_S_OK;
}

XpError XpAbstractFile::ReadMBChar(wchar_t* ch)
{
    if (ch == nullptr)
        return XP_E_INVALID_ARG;
    int byteCount = 0;
    return ReadMBCharCounted(ch, &byteCount);
}

// Writes byte by byte, so an error part way leaves the earlier bytes of the character in the file.
XpError XpAbstractFile::WriteMBChar(wchar_t ch)
{
    const std::string bytes = XpUtf8::Encode(std::wstring_view(&ch, 1));
    for (char byte : bytes)
    {
        const XpError result = WriteInt8(static_cast<int8_t>(byte));
        if (result != XP_S_OK)
            return result;
    }
    return XP_S_OK;
}

// In text mode CR LF comes back as a single LF, and a CR before anything else comes back as CR. In
// binary mode every character is passed on unchanged.
XpError XpAbstractFile::ReadChar(wchar_t* ch)
{
    if (ch == nullptr)
        return XP_E_INVALID_ARG;
    XpError result = ReadMBChar(ch);
    if (result != XP_S_OK || !IsTextMode() || *ch != kCR)
        return result;
    wchar_t next = 0;
    int nextBytes = 0;
    result = ReadMBCharCounted(&next, &nextBytes);
    if (result != XP_S_OK)
        return result;
    if (next == kLF)
    {
        *ch = kLF;
        return XP_S_OK;
    }
    // Step back over the whole character, however many bytes it took, so the next read
    // starts at its first byte and not inside it.
    Seek(-nextBytes, XP_SEEK_CURRENT);
    return XP_S_OK;
}

// In text mode LF is written as the bytes 13 10. A CR is not treated specially, so text that
// already holds CR LF would come out as 13 13 10.
XpError XpAbstractFile::WriteChar(wchar_t ch)
{
    if (IsTextMode() && ch == kLF)
    {
        const XpError result = WriteMBChar(kCR);
        if (result != XP_S_OK)
            return result;
    }
    return WriteMBChar(ch);
}

// Goes through WriteChar so that line ends are translated. The terminating zero is not written,
// and an error leaves the characters before it in the file.
XpError XpAbstractFile::WriteString(const wchar_t* text)
{
    if (text == nullptr)
        return XP_E_INVALID_ARG;
    for (; *text != 0; ++text)
    {
        const XpError result = WriteChar(*text);
        if (result != XP_S_OK)
            return result;
    }
    return XP_S_OK;
}

// Stores the line without its line end, always zero-terminated once the arguments are accepted. A
// buffer of 2 is the least that holds one character and the zero.
XpError XpAbstractFile::ReadLineBuf(wchar_t* buffer, int size)
{
    if (buffer == nullptr || size < 2)
        return XP_E_INVALID_ARG;
    int length = 0;
    int room = size;
    for (;;)
    {
        wchar_t ch = 0;
        const XpError result = ReadChar(&ch);
        // The end of the data closes a line as LF does, so a last line without a line end is still
        // returned.
        if (result == XP_E_END_OF_DATA || (result == XP_S_OK && ch == kLF))
            break;
        if (result != XP_S_OK)
        {
            buffer[length] = 0;
            return result;
        }
        buffer[length++] = ch;
        // The buffer counts as full before the line end is seen: with size 4 the third character
        // leaves room at 1 and ends the call, even if LF comes next. The rest of the line stays in
        // the file for the next read.
        if (--room == 1)
        {
            buffer[length] = 0;
            return XP_E_BUFFER_TOO_SMALL;
        }
    }
    buffer[length] = 0;
    return XP_S_OK;
}

XpError XpAbstractFile::ReadLine(XpString& line)
{
    // Reads straight into a growing text: the same line as a buffer that is enlarged
    // and read again, without reading a long line over and over.
    std::wstring text;
    for (;;)
    {
        wchar_t ch = 0;
        const XpError result = ReadChar(&ch);
        if (result == XP_E_END_OF_DATA || (result == XP_S_OK && ch == kLF))
            break;
        // On an error the caller's line keeps its old text and the characters read so far are
        // dropped.
        if (result != XP_S_OK)
            return result;
        text.push_back(ch);
    }
    line = XpString(text.c_str(), static_cast<int>(text.size()));
    return XP_S_OK;
}
