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

class CDownloader {
public:
    void SetItems(std::vector<DownloadItem>* items) { items_ = items; }
    void SetEventSink(IDownloadEvent* sink);
    void SetDownloader(IDownloader* downloader);
    int32_t GetStatus();
    void Cancel();
    bool IsCancelled() const { return cancelled_.load(); }
    // True when every item was fetched, or when the walk was cancelled.
    bool StartDownload();

private:
    std::mutex mutex_;
    std::vector<DownloadItem>* items_ = nullptr;
    IDownloader* downloader_ = nullptr;
    IDownloadEvent* sink_ = nullptr;
    std::atomic<bool> cancelled_{false};
};
