/*
 * Hands the listed items to the network downloader one by one and stops at the first failure,
 * passed limit or cancel. The mutex covers the sink and downloader pointers, which other threads
 * may change during a walk.
 */
#include "freshet/CDownloader.h"

#include "foundation/XpPathStatus.h"

#include "wirelane/IDownloader.h"
#include "wirelane/WirelaneCodes.h"

void CDownloader::SetEventSink(IDownloadEvent* sink)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = sink;
}

void CDownloader::SetDownloader(IDownloader* downloader)
{
    std::lock_guard<std::mutex> lock(mutex_);
    downloader_ = downloader;
}

int32_t CDownloader::GetStatus()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return downloader_ != nullptr ? downloader_->GetStatus() : WIRELANE_STATUS_IDLE;
}

void CDownloader::Cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_.store(true);
    sink_ = nullptr;
    if (downloader_ != nullptr)
        downloader_->Cancel();
}

namespace
{

int64_t FetchedBytes(const DownloadItem& item)
{
    return XpGetPathStatus(XpString(item.localPath.c_str())).size;
}

} // namespace

bool CDownloader::StartDownload()
{
    if (items_ == nullptr || items_->size() > maxItems_)
        return false;
    int64_t total = 0;
    for (DownloadItem& item : *items_)
    {
        if (cancelled_.load())
            return true;
        IDownloader* downloader;
        {
            // Both pointers are copied under the lock and used after it is released; holding it
            // through the transfer would block Cancel and GetStatus until the item ended.
            std::lock_guard<std::mutex> lock(mutex_);
            item.sink = sink_;
            downloader = downloader_;
        }
        if (downloader == nullptr || !downloader->StartDownload(&item) ||
            downloader->GetStatus() != WIRELANE_STATUS_FINISHED)
            return false;
        total += FetchedBytes(item);
        // Checked after each file is on disk: with a limit of 100, files of 60 and 40 pass, while
        // 60 and 50 fail at 110.
        if (total > maxTotalBytes_)
            return false;
    }
    return true;
}
