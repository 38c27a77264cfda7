#pragma once
// What a downloader reports about the item it is fetching. Calls arrive on the thread
// that runs IDownloader::StartDownload.

#include <cstdint>

class IDownloadEvent
{
public:
    virtual ~IDownloadEvent() = default;
    // value: percent of the item received (0-100; 0 while the size is unknown). Setting
    // *cancel to true aborts the transfer.
    virtual void OnProgress(int32_t value, int32_t reserved, bool* cancel) = 0;
    virtual void OnNotify(int32_t code) = 0;
    virtual void QueryCancel(int32_t reserved, bool* cancel) = 0;
    virtual void OnComplete() = 0;
    // code: one of the WIRELANE_E_* values of WirelaneCodes.h.
    virtual void OnError(int32_t code) = 0;
};
