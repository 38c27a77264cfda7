#pragma once
// The picture list's thumbnails at the size a row draws them, for the rows drawn most
// recently. A decoded thumbnail is ten times the size of its row picture and a library
// holds tens of thousands of pictures: the list scales each thumbnail once, lets the
// content drop its decoded one and keeps a bounded number of row pictures. A row whose
// picture was dropped asks for its thumbnail again when it is drawn. UI thread only.

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>

#include "media/XpPixmap.h"

class RowThumbnailCache
{
public:
    explicit RowThumbnailCache(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // The row picture of a content, now the most recently used; null when not kept.
    const XpPixmap24NoHandle* Find(int contentId);
    // Scales the thumbnail to width x height with the drawing's resampling (quality values
    // as XpPixmapPrepareDraw) and keeps the result, dropping the least recently used row
    // picture beyond the capacity. The kept picture, or null when none could be made.
    const XpPixmap24NoHandle* Put(int contentId, const XpPixmap24NoHandle& thumbnail, int width,
                                  int height, int shrinkQuality, int enlargeQuality);
    void Clear();

    size_t GetCount() const { return byId_.size(); }
    size_t GetCapacity() const { return capacity_; }
    // The bytes of pixels held.
    size_t GetPixelBytes() const { return pixelBytes_; }

private:
    struct Entry
    {
        int contentId;
        std::unique_ptr<XpPixmap24NoHandle> picture;
    };
    using Order = std::list<Entry>;

    static size_t BytesOf(const XpPixmap24NoHandle& picture);

    size_t capacity_;
    size_t pixelBytes_ = 0;
    // Most recently used first.
    Order order_;
    std::unordered_map<int, Order::iterator> byId_;
};
