/*
 * Splits a pixmap into a base that algorithms use without knowing the pixel type and a template
 * that fixes the allocator and the plane types. Create obtains the block from the allocator, lays
 * the planes over it and only then fills the base's fields; Release clears all of it again. The
 * base's accessors read those fields directly, except the row size, which comes from plane 0. A
 * pointer from GetBits, GetRowAt or GetPlane therefore lasts only until the next Create or
 * Release.
 */
#pragma once
// A raster image in memory: one block of 8-bit-per-channel pixels laid out like a top-down
// device-independent bitmap (rows 4-byte aligned, BGR or BGRA), addressed row by row
// through plane 0. A pixmap is either empty or holds a block of exactly its size.
#include <cstdint>
#include <cstring>

#include "foundation/XpError.h"
#include "media/XpBitmapAllocator.h"
#include "media/XpPlane.h"

class XpPixmapBase
{
public:
    // Virtual because pixmaps are handed out and deleted through base pointers.
    virtual ~XpPixmapBase() = default;
    // 0, or XP_E_OUT_OF_MEMORY when the block cannot be had (also for a size that is not
    // positive or whose bytes exceed 2^31 - 1); the pixmap is then empty.
    virtual XpError Create(int width, int height) = 0;
    virtual void Release() = 0;
    virtual XpPixmapBase* Clone() const = 0;
    // Counts only the plane that holds pixels, although GetPlane also answers for the
    // placeholders.
    virtual int GetPlaneCount() const { return 1; }
    virtual XpPlaneBase* GetPlane(int index) const = 0;
    // This and the next three queries dereference the plane, so they need a pixmap that is not
    // empty and an index GetPlane accepts.
    virtual int GetPlaneBitsPerPixel(int index) const { return GetPlane(index)->GetBitsPerPixel(); }
    virtual int GetPlaneBitsPerChannel(int index) const
    {
        return GetPlane(index)->GetBitsPerChannel();
    }
    virtual int GetPlaneChannels(int index) const { return GetPlane(index)->GetChannels(); }
    virtual int GetPlaneChannelMask(int index) const { return GetPlane(index)->GetChannelMask(); }
    virtual XpBitmapHandle GetBitmapHandle() const = 0;
    virtual const XpBitmapInfoHeader* GetBitmapInfo() const = 0;

    uint8_t* GetBits() const { return bits_; }
    int GetDataSize() const { return dataSize_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool IsEmpty() const { return bits_ == nullptr; }
    // Bytes per pixel of plane 0 (3 or 4), and its row bytes; 0 for an empty pixmap.
    virtual int GetPixelBytes() const = 0;
    int GetRowBytes() const { return IsEmpty() ? 0 : GetPlane(0)->GetRowBytes(); }
    // Does not check y, which must lie in 0 to height - 1. Row 0 is the top one. The row size is
    // fetched through a virtual call, so loops take the pointer once per row and step along it.
    uint8_t* GetRowAt(int y) const { return bits_ + int64_t(y) * GetRowBytes(); }

protected:
    uint8_t* bits_ = nullptr;
    int dataSize_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// Serves purely as a compile-time bundle of types and holds no data.
template <typename Allocator, typename Plane0, typename Plane1, typename Plane2, typename Plane3>
struct XpPixmapDesc
{
    using AllocatorType = Allocator;
    using Plane0Desc = Plane0;
    using Plane1Desc = Plane1;
    using Plane2Desc = Plane2;
    using Plane3Desc = Plane3;
};

template <typename Desc> class XpPixmap : public XpPixmapBase
{
public:
    using MainPlane = XpPlane<typename Desc::Plane0Desc>;
    using PixelType = typename MainPlane::PixelType;

    XpPixmap() = default;
    // The pixmap owns its planes through raw pointers; a member-wise copy would delete them twice.
    // Clone makes copies instead.
    XpPixmap(const XpPixmap&) = delete;
    XpPixmap& operator=(const XpPixmap&) = delete;
    ~XpPixmap() override { Release(); }

    XpError Create(int width, int height) override
    {
        // Dropping the old content first means that a failed allocation leaves an empty pixmap,
        // not the previous picture.
        Release();
        uint8_t* bits = allocator_.Allocate(width, height);
        if (bits == nullptr)
            return XP_E_OUT_OF_MEMORY;
        const int rowBytes = static_cast<int>(allocator_.RowBytesFor(width));
        const int64_t planeBytes = int64_t(rowBytes) * height;
        // The placeholders point just past plane 0; they are never dereferenced.
        uint8_t* after = bits + planeBytes;
        planes_[0] = new MainPlane(bits, width, height, rowBytes);
        planes_[1] = new XpPlane<typename Desc::Plane1Desc>(after, width, height, rowBytes);
        planes_[2] = new XpPlane<typename Desc::Plane2Desc>(after, width, height, rowBytes);
        planes_[3] = new XpPlane<typename Desc::Plane3Desc>(after, width, height, rowBytes);
        bits_ = bits;
        // BGR counts its row padding, while 4-byte pixels need none. A 5 x 2 picture has 15 colour
        // bytes per BGR row padded to 16, so 32 in total, against 5 * 2 * 4 = 40 for BGRA.
        dataSize_ =
            static_cast<int>(PixelType::kBytes == 4 ? int64_t(width) * height * 4 : planeBytes);
        width_ = width;
        height_ = height;
        return XP_S_OK;
    }

    void Release() override
    {
        // Create and the destructor also call Release on pixmaps that hold nothing, so Free must
        // accept having no block.
        allocator_.Free();
        bits_ = nullptr;
        dataSize_ = 0;
        for (XpPlaneBase*& plane : planes_)
        {
            delete plane;
            plane = nullptr;
        }
        width_ = 0;
        height_ = 0;
    }

    XpPixmap* Clone() const override
    {
        auto* copy = new XpPixmap;
        // The result is never null: an empty source and a failed allocation both give an empty
        // pixmap, so callers test IsEmpty. The caller owns the copy.
        if (IsEmpty() || copy->Create(width_, height_) != XP_S_OK)
            return copy;
        const int bytes = dataSize_ < copy->dataSize_ ? dataSize_ : copy->dataSize_;
        std::memcpy(copy->bits_, bits_, static_cast<size_t>(bytes));
        return copy;
    }

    XpPlaneBase* GetPlane(int index) const override
    {
        // Slots are also null while the pixmap is empty, so a valid index alone does not guarantee
        // a plane.
        return index >= 0 && index < 4 ? planes_[index] : nullptr;
    }
    XpBitmapHandle GetBitmapHandle() const override { return allocator_.GetHandle(); }
    const XpBitmapInfoHeader* GetBitmapInfo() const override { return allocator_.GetHeader(); }
    int GetPixelBytes() const override { return IsEmpty() ? 0 : PixelType::kBytes; }
    // The cast holds because Create alone fills slot 0, and with a MainPlane; an empty pixmap
    // gives null.
    MainPlane* GetMainPlane() const { return static_cast<MainPlane*>(planes_[0]); }

private:
    typename Desc::AllocatorType allocator_;
    XpPlaneBase* planes_[4] = {nullptr, nullptr, nullptr, nullptr};
};

using XpPixmapDesc24 = XpPixmapDesc<XpBitmapAllocator24, XpPlaneDescBGR, XpPlaneDescNull,
                                    XpPlaneDescNull, XpPlaneDescNull>;
using XpPixmapDesc24NoHandle = XpPixmapDesc<XpBitmapAllocator24NoHandle, XpPlaneDescBGR,
                                            XpPlaneDescNull, XpPlaneDescNull, XpPlaneDescNull>;
using XpPixmapDesc32 = XpPixmapDesc<XpBitmapAllocator32, XpPlaneDescBGRA, XpPlaneDescNull,
                                    XpPlaneDescNull, XpPlaneDescNull>;

using XpPixmap24 = XpPixmap<XpPixmapDesc24>;
using XpPixmap24NoHandle = XpPixmap<XpPixmapDesc24NoHandle>;
using XpPixmap32 = XpPixmap<XpPixmapDesc32>;
