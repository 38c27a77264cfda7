#include "ui/RowThumbnailCache.h"

#include "media/XpPixmapDraw.h"

const XpPixmap24NoHandle* RowThumbnailCache::Find(int contentId)
{
    const auto found = byId_.find(contentId);
    if (found == byId_.end())
        return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->picture.get();
}

const XpPixmap24NoHandle* RowThumbnailCache::Put(int contentId, const XpPixmap24NoHandle& thumbnail,
                                                 int width, int height, int shrinkQuality,
                                                 int enlargeQuality)
{
    if (thumbnail.IsEmpty() || width <= 0 || height <= 0)
        return nullptr;
    // Planned as a draw of the whole picture into a box of its own: the row shows the
    // very pixels it showed when it scaled the thumbnail on every paint.
    XpPixmapDrawPlan plan;
    XpPixmapPrepareDraw(thumbnail, XpRect{0, 0, width, height}, 0, 0, width, height, 0, 0,
                        thumbnail.GetWidth(), thumbnail.GetHeight(), shrinkQuality, enlargeQuality,
                        &plan);
    if (!plan.draw)
        return nullptr;
    std::unique_ptr<XpPixmap24NoHandle> picture = std::move(plan.temp);
    if (picture == nullptr)
    {
        // Already the row's size: a copy, since the content drops its own.
        picture.reset(thumbnail.Clone());
        if (picture == nullptr || picture->IsEmpty())
            return nullptr;
    }
    const auto found = byId_.find(contentId);
    if (found != byId_.end())
    {
        pixelBytes_ -= BytesOf(*found->second->picture);
        order_.erase(found->second);
        byId_.erase(found);
    }
    pixelBytes_ += BytesOf(*picture);
    order_.push_front(Entry{contentId, std::move(picture)});
    byId_[contentId] = order_.begin();
    while (byId_.size() > capacity_)
    {
        pixelBytes_ -= BytesOf(*order_.back().picture);
        byId_.erase(order_.back().contentId);
        order_.pop_back();
    }
    return order_.front().picture.get();
}

void RowThumbnailCache::Clear()
{
    byId_.clear();
    order_.clear();
    pixelBytes_ = 0;
}

size_t RowThumbnailCache::BytesOf(const XpPixmap24NoHandle& picture)
{
    return static_cast<size_t>(picture.GetDataSize());
}
