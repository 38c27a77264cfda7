#pragma once
// Walks a list of items through the network library's downloader, one at a time, and
// can be cancelled from another thread. Once cancelled it stays cancelled.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "wirelane/DownloadItem.h"

class IDownloadEvent;
class IDownloader;

class CDownloader
{
public:
    // A list names what to fetch, so a damaged or hostile one could fill the disk file by
    // file: a walk of more items than this fails before the first, and one whose files
    // add up to more bytes fails as the total passes it.
    static constexpr size_t kMaxItems = 2000;
    static constexpr int64_t kMaxTotalBytes = 256ll * 1024 * 1024;

    void SetItems(std::vector<DownloadItem>* items) { items_ = items; }
    // The defaults above suit the template set; tests lower them.
    void SetLimits(size_t maxItems, int64_t maxTotalBytes)
    {
        maxItems_ = maxItems;
        maxTotalBytes_ = maxTotalBytes;
    }
    void SetEventSink(IDownloadEvent* sink);
    void SetDownloader(IDownloader* downloader);
    int32_t GetStatus();
    void Cancel();
    bool IsCancelled() const { return cancelled_.load(); }
    // True when every item was fetched within the limits, or when the walk was cancelled.
    bool StartDownload();

private:
    std::mutex mutex_;
    std::vector<DownloadItem>* items_ = nullptr;
    IDownloader* downloader_ = nullptr;
    IDownloadEvent* sink_ = nullptr;
    std::atomic<bool> cancelled_{false};
    size_t maxItems_ = kMaxItems;
    int64_t maxTotalBytes_ = kMaxTotalBytes;
};
