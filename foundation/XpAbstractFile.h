#pragma once
// The byte stream every reader and writer of the system works on, so the same code reads
// from disk (XpFile) or from memory (XpMemoryFile). It adds integer transfers in a byte
// order named per call and a text layer: wide characters in memory, UTF-8 in the file,
// with CR LF read as LF and LF written as CR LF in text mode.

#include <cstdint>

#include "foundation/XpAbstractFSObj.h"

// Open flags.
constexpr int XP_FILE_READ = 0x1;
constexpr int XP_FILE_WRITE = 0x2;
constexpr int XP_FILE_TEXT = 0x10;
constexpr int XP_FILE_SEQUENTIAL = 0x10000;
constexpr int XP_FILE_RANDOM = 0x20000;

// Byte orders of the typed transfers: big-endian, little-endian, or the one set before.
constexpr int XP_ORDER_UNSET = 0;
constexpr int XP_ORDER_BIG = 1;
constexpr int XP_ORDER_LITTLE = 2;
constexpr int XP_ORDER_KEEP = 3;

// Seek origins.
constexpr int XP_SEEK_BEGIN = 0;
constexpr int XP_SEEK_CURRENT = 1;
constexpr int XP_SEEK_END = 2;

class XpAbstractFile : public XpAbstractFSObj
{
public:
    bool IsFile() const override { return true; }
    bool IsDirectory() const override { return false; }

    // The base form only stores the flags.
    virtual XpError Open(int flags);
    virtual XpError Close() = 0;
    // countRead / countWritten are optional outputs.
    virtual XpError Read(void* buffer, uint64_t count, uint64_t* countRead = nullptr) = 0;
    virtual XpError Write(const void* buffer, uint64_t count, uint64_t* countWritten = nullptr) = 0;
    virtual XpError WriteAndFlush(const void* buffer, uint64_t count,
                                  uint64_t* countWritten = nullptr);
    virtual XpError Flush() = 0;
    virtual XpError Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual XpError SetSize(int64_t size) = 0;

    // Typed transfers. 16-, 32- and 64-bit forms first set the byte order from `order`
    // (XP_ORDER_KEEP leaves it); until an order is set, values read and write
    // big-endian. A read that gets fewer bytes than the value needs fails with
    // XP_E_END_OF_DATA (or the read's own failure): EXIF and TIFF parsing rely on never
    // taking a partial value for a whole one.
    virtual XpError ReadUInt64(uint64_t* value, int order = XP_ORDER_KEEP);
    virtual XpError ReadInt64(int64_t* value, int order = XP_ORDER_KEEP);
    virtual XpError ReadUInt32(uint32_t* value, int order = XP_ORDER_KEEP);
    virtual XpError ReadInt32(int32_t* value, int order = XP_ORDER_KEEP);
    virtual XpError ReadUInt16(uint16_t* value, int order = XP_ORDER_KEEP);
    virtual XpError ReadInt16(int16_t* value, int order = XP_ORDER_KEEP);
    virtual XpError ReadUInt8(uint8_t* value, int order = XP_ORDER_KEEP);
    virtual XpError ReadInt8(int8_t* value, int order = XP_ORDER_KEEP);
    virtual XpError WriteUInt64(uint64_t value, int order = XP_ORDER_KEEP);
    virtual XpError WriteInt64(int64_t value, int order = XP_ORDER_KEEP);
    virtual XpError WriteUInt32(uint32_t value, int order = XP_ORDER_KEEP);
    virtual XpError WriteInt32(int32_t value, int order = XP_ORDER_KEEP);
    virtual XpError WriteUInt16(uint16_t value, int order = XP_ORDER_KEEP);
    virtual XpError WriteInt16(int16_t value, int order = XP_ORDER_KEEP);
    virtual XpError WriteUInt8(uint8_t value, int order = XP_ORDER_KEEP);
    virtual XpError WriteInt8(int8_t value, int order = XP_ORDER_KEEP);
    // 1 big-endian, 2 little-endian, 3 unchanged; anything else XP_E_GENERIC.
    virtual XpError SetByteOrder(int order);

    // Text layer. In text mode a CR LF pair reads as one LF.
    virtual XpError ReadChar(wchar_t* ch);
    // One line without its LF, however long; success with an empty line at the end of
    // the file (compare Tell with GetSize to find the end).
    virtual XpError ReadLine(XpString& line);
    // One line into a caller's buffer of `size` characters (at least 2); a line that
    // does not fit gives XP_E_BUFFER_TOO_SMALL.
    virtual XpError ReadLineBuf(wchar_t* buffer, int size);
    virtual XpError WriteChar(wchar_t ch);
    virtual XpError WriteString(const wchar_t* text);
    // One character of UTF-8 (1 to 4 bytes); a byte that starts no valid sequence reads
    // as its escape character (U+DC80 + byte), as everywhere in the system.
    virtual XpError ReadMBChar(wchar_t* ch);
    virtual XpError WriteMBChar(wchar_t ch);

    int GetByteOrder() const { return dataOrder_; }
    int GetOpenFlags() const { return openFlags_; }
    bool IsTextMode() const { return (openFlags_ & XP_FILE_TEXT) != 0; }

protected:
    // ReadMBChar that also tells how many bytes the character took.
    XpError ReadMBCharCounted(wchar_t* ch, int* byteCount);

    int dataOrder_ = XP_ORDER_UNSET;
    const int nativeOrder_ = XP_ORDER_LITTLE;
    int openFlags_ = 0;

private:
    template <typename T> XpError ReadTyped(T* value, int order);
    template <typename T> XpError WriteTyped(T value, int order);
};
