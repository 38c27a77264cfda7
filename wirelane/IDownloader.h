#pragma once

#include <cstdint>

struct DownloadItem;

class IDownloader
{
public:
    virtual ~IDownloader() = default;
    // Fetches one item and returns when it is done; true when the file is in place.
    virtual bool StartDownload(DownloadItem* item) = 0;
    // WIRELANE_STATUS_FINISHED (64) after a download that succeeded.
    virtual int32_t GetStatus() = 0;
    // Aborts the running transfer; every later StartDownload of this downloader fails.
    // Safe from any thread.
    virtual void Cancel() = 0;
};
