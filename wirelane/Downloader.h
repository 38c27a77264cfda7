#pragma once
// Fetches one file at a time from the connector's server with libcurl, on the caller's
// thread: certificate and host checks on, no redirects, no other protocol than the
// server's, a size limit, and a stall limit instead of a fixed deadline.

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "wirelane/IDownloader.h"

class Connector;
class FileSink;
class ServerAddress;
class IDownloadEvent;

class Downloader : public IDownloader
{
public:
    explicit Downloader(Connector& connector) : connector_(connector) {}

    bool StartDownload(DownloadItem* item) override;
    int32_t GetStatus() override { return status_.load(); }
    void Cancel() override { cancelled_.store(true); }

private:
    struct Transfer;
    static size_t OnBody(char* data, size_t size, size_t count, void* context);
    static int OnProgress(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);

    bool Fail(IDownloadEvent* sink, int32_t code);
    int32_t Fetch(const ServerAddress& server, const std::string& url, FileSink& file,
                  IDownloadEvent* sink);

    Connector& connector_;
    std::atomic<int32_t> status_{0};
    std::atomic<bool> cancelled_{false};
};
