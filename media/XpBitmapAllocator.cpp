#include "media/XpBitmapAllocator.h"

#include <cstdlib>
#include <limits>

XpBitmapAllocator::XpBitmapAllocator(int bitCount, int useDibSection)
    : header_(new XpBitmapInfoHeader), useDibSection_(useDibSection)
{
    header_->biBitCount = static_cast<uint16_t>(bitCount);
}

XpBitmapAllocator::~XpBitmapAllocator()
{
    Free();
    delete header_;
}

void XpBitmapAllocator::Free()
{
    std::free(bits_);
    bits_ = nullptr;
    handle_ = nullptr;
}

int64_t XpBitmapAllocator::RowBytesFor(int width) const
{
    return ((int64_t(width) * header_->biBitCount + 31) / 32) * 4;
}

int64_t XpBitmapAllocator::BlockBytesFor(int width, int height) const
{
    int64_t absHeight = height < 0 ? -int64_t(height) : int64_t(height);
    return RowBytesFor(width) * absHeight;
}

uint8_t* XpBitmapAllocator::Allocate(int width, int height)
{
    Free();
    if (width <= 0 || height <= 0)
        return nullptr;
    // Sizes come from files; the header and the pixmap keep 32-bit byte counts.
    const int64_t bytes = BlockBytesFor(width, height);
    if (bytes > std::numeric_limits<int32_t>::max())
        return nullptr;
    header_->biWidth = width;
    header_->biHeight = -height;
    header_->biSizeImage = static_cast<uint32_t>(bytes);
    // Zeroed, so the padding at the end of each 24-bit row always reads as 0.
    bits_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    (void)useDibSection_;
    return bits_;
}
