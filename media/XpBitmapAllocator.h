#pragma once
// Owner of the pixel bytes of one pixmap and of the 40-byte bitmap header that describes
// them (top-down rows, 4-byte aligned). Here every instance allocates a zeroed heap
// block: there is no device-dependent bitmap, so the bitmap handle stays null and the
// window library converts the block when it draws.
#include <cstdint>

// The device-independent bitmap header, field for field.
struct XpBitmapInfoHeader
{
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(XpBitmapInfoHeader) == 40);

using XpBitmapHandle = void*;

class XpBitmapAllocator
{
public:
    XpBitmapAllocator(int bitCount, int useDibSection);
    XpBitmapAllocator(const XpBitmapAllocator&) = delete;
    XpBitmapAllocator& operator=(const XpBitmapAllocator&) = delete;
    virtual ~XpBitmapAllocator();

    // Frees what is held, then allocates width x height; null when the size is not
    // positive, when the block would exceed 2^31 - 1 bytes, or when memory fails.
    uint8_t* Allocate(int width, int height);
    void Free();
    // Row bytes and block bytes for a size, in 64 bits (no overflow for any int size).
    int64_t RowBytesFor(int width) const;
    int64_t BlockBytesFor(int width, int height) const;

    XpBitmapHandle GetHandle() const { return handle_; }
    XpBitmapInfoHeader* GetHeader() const { return header_; }
    uint8_t* GetBits() const { return bits_; }
    int GetBitCount() const { return header_->biBitCount; }

private:
    XpBitmapHandle handle_ = nullptr;
    XpBitmapInfoHeader* header_;
    uint8_t* bits_ = nullptr;
    int useDibSection_;
};

class XpBitmapAllocator24 : public XpBitmapAllocator
{
public:
    XpBitmapAllocator24() : XpBitmapAllocator(24, 1) {}
};

class XpBitmapAllocator24NoHandle : public XpBitmapAllocator
{
public:
    XpBitmapAllocator24NoHandle() : XpBitmapAllocator(24, 0) {}
};

class XpBitmapAllocator32 : public XpBitmapAllocator
{
public:
    XpBitmapAllocator32() : XpBitmapAllocator(32, 1) {}
};
