/*
 * Turns a row index into an address and gives it a pixel type fixed at compile time. XpPlaneBase
 * holds the address, the sizes and the virtual questions about the format; XpPlane answers those
 * from its descriptor. Nothing here frees row0_, so a plane must not be used after its bytes are
 * gone.
 */
#pragma once
// One plane of a pixmap: a view (row 0 address, width, height, row bytes) onto bytes the
// pixmap owns. Only plane 0 holds pixels; planes 1 to 3 are placeholders of size 0.
#include <cstdint>

#include "media/XpPixel.h"

template <typename Pixel, int Alignment, int SampleX, int SampleY> struct XpPlaneDesc
{
    using PixelType = Pixel;
    static constexpr int kAlignment = Alignment;
    static constexpr int kSampleX = SampleX;
    static constexpr int kSampleY = SampleY;
    // SampleX alone decides this; SampleY is not looked at.
    static constexpr bool kPlaceholder = SampleX != 1;
};

class XpPlaneBase
{
public:
    XpPlaneBase(uint8_t* row0, int width, int height, int rowBytes)
        : row0_(row0), width_(width), height_(height), rowBytes_(rowBytes)
    {
    }
    virtual int GetBitsPerPixel() const = 0;
    virtual int GetBitsPerChannel() const { return 8; }
    virtual int GetChannels() const = 0;
    virtual int GetRowBytes() const { return rowBytes_; }
    virtual int GetChannelMask() const = 0;
    virtual ~XpPlaneBase() = default;

    uint8_t* GetRow0() const { return row0_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // No bounds check: pixel loops address rows directly.
    uint8_t* GetRowBytesAt(int index) const { return row0_ + int64_t(index) * rowBytes_; }

protected:
    uint8_t* row0_;
    int width_;
    int height_;
    // GetRowBytesAt multiplies by this field and not by the virtual GetRowBytes(), so overriding
    // that method does not move the rows.
    int rowBytes_;
};

template <typename Desc> class XpPlane : public XpPlaneBase
{
public:
    using PixelType = typename Desc::PixelType;
    // A placeholder keeps row0 but gets row bytes of 0, so any row index leads to the same
    // address; loops must go by its height of 0.
    XpPlane(uint8_t* row0, int width, int height, int rowBytes)
        : XpPlaneBase(row0, Desc::kPlaceholder ? 0 : width, Desc::kPlaceholder ? 0 : height,
                      Desc::kPlaceholder ? 0 : rowBytes)
    {
    }
    int GetBitsPerPixel() const override { return Desc::kPlaceholder ? 8 : PixelType::kBytes * 8; }
    int GetChannels() const override { return PixelType::kChannels; }
    int GetChannelMask() const override { return PixelType::kChannelMask; }
    PixelType* GetRow(int index) const
    {
        return reinterpret_cast<PixelType*>(GetRowBytesAt(index));
    }
};

using XpPlaneDescBGR = XpPlaneDesc<XpPixelBGR<unsigned char>, 4, 1, 1>;
using XpPlaneDescBGRA = XpPlaneDesc<XpPixelBGRA<unsigned char>, 4, 1, 1>;
using XpPlaneDescNull = XpPlaneDesc<XpPixelNull<unsigned char>, 4, 32, 32>;
