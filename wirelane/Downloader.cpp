/*
 * Fetches one item over libcurl into a temporary file and reports the outcome through a status
 * value and the item's listener. StartDownload checks the item, the session, the address and the
 * local path before it opens the file, then Fetch runs the transfer and reduces its outcome to one
 * code. During that run libcurl calls OnBody and OnProgress, which note why they stopped it in a
 * Transfer record that Fetch reads afterwards. Only code 0 leads to the commit. Once set, the
 * cancel flag is not cleared, so it also ends later downloads.
 */
#include "wirelane/Downloader.h"

#include <curl/curl.h>

#include "wirelane/Connector.h"
#include "wirelane/CurlEasy.h"
#include "wirelane/DownloadItem.h"
#include "wirelane/FileSink.h"
#include "wirelane/IDownloadEvent.h"
#include "wirelane/ServerAddress.h"
#include "wirelane/WirelaneCodes.h"

namespace
{

// Below this many bytes per second for this long, the transfer counts as stalled.
constexpr long kStallBytesPerSecond = 1;
constexpr long kStallSeconds = 30;
constexpr long kConnectSeconds = 10;

// Result of a transfer that was cancelled: no error is reported for it.
constexpr int32_t kCancelled = -1;

} // namespace

// Lives on Fetch's stack, which is long enough because curl_easy_perform returns only after the
// last callback. The flags keep apart reasons that libcurl would report as the same write error.
struct Downloader::Transfer
{
    Downloader* owner;
    FileSink* file;
    IDownloadEvent* sink;
    // Outside 0-100, so that the first 0 percent is reported too.
    int32_t lastValue = -1;
    bool cancelled = false;
    bool localFailure = false;
    bool tooLarge = false;
};

size_t Downloader::OnBody(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    // A body whose size was not announced gets past libcurl's own limit, so bytes are counted here
    // before they are written. Exactly 67108864 bytes still pass. Returning 0 for a non-empty
    // block makes libcurl stop.
    if (transfer->file->Written() + static_cast<int64_t>(bytes) > WIRELANE_MAX_FILE_BYTES)
    {
        transfer->tooLarge = true;
        return 0;
    }
    if (!transfer->file->Write(data, bytes))
    {
        transfer->localFailure = true;
        return 0;
    }
    return bytes;
}

int Downloader::OnProgress(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(context);
    // Tested before the listener is looked at, so Cancel also works for an item without one.
    if (transfer->owner->cancelled_.load())
    {
        transfer->cancelled = true;
        return 1;
    }
    // 524288 of 1048576 bytes give 50. The total is 0 while the size is unknown and must not be
    // divided by.
    const int32_t value = total > 0 ? static_cast<int32_t>(now * 100 / total) : 0;
    if (transfer->sink == nullptr || value == transfer->lastValue)
        return 0;
    transfer->lastValue = value;
    bool cancel = false;
    transfer->sink->OnProgress(value, 0, &cancel);
    // The listener may have called Cancel instead of setting its flag.
    if (cancel || transfer->owner->cancelled_.load())
    {
        transfer->cancelled = true;
        return 1;
    }
    return 0;
}

bool Downloader::Fail(IDownloadEvent* sink, int32_t code)
{
    if (code == kCancelled)
    {
        status_.store(WIRELANE_STATUS_CANCELLED);
        return false;
    }
    // Stored before OnError, so a listener that asks for the status there already sees the
    // failure.
    status_.store(WIRELANE_STATUS_FAILED);
    if (sink != nullptr)
        sink->OnError(code);
    return false;
}

int32_t Downloader::Fetch(const ServerAddress& server, const std::string& url, FileSink& file,
                          IDownloadEvent* sink)
{
    CurlEasy easy(server);
    if (!easy)
        return WIRELANE_E_TRANSFER;
    Transfer transfer{this, &file, sink};
    CURL* handle = easy.Handle();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(WIRELANE_MAX_FILE_BYTES));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Downloader::OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Downloader::OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(handle);
    // The flags are read before the switch: a stop in OnBody arrives as a write error, which the
    // switch would turn into WIRELANE_E_TRANSFER.
    if (transfer.cancelled || result == CURLE_ABORTED_BY_CALLBACK)
        return kCancelled;
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return WIRELANE_E_TOO_LARGE;
    if (transfer.localFailure)
        return WIRELANE_E_LOCAL_FILE;
    switch (result)
    {
    case CURLE_OK:
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
        return WIRELANE_E_ADDRESS;
    case CURLE_COULDNT_CONNECT:
        return WIRELANE_E_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return WIRELANE_E_TIMEOUT;
    default:
        return WIRELANE_E_TRANSFER;
    }
    // The body of an error page is in the temporary file by now; the non-zero code makes
    // StartDownload discard it.
    long httpStatus = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &httpStatus);
    // Redirects are not followed: only the object itself counts.
    if (httpStatus != 200)
        return WIRELANE_E_HTTP;
    return 0;
}

bool Downloader::StartDownload(DownloadItem* item)
{
    status_.store(WIRELANE_STATUS_RUNNING);
    IDownloadEvent* sink = item != nullptr ? item->sink : nullptr;
    if (item == nullptr)
        return Fail(sink, WIRELANE_E_ADDRESS);
    if (cancelled_.load())
        return Fail(sink, kCancelled);
    ServerAddress server;
    if (!connector_.SessionServer(&server))
        return Fail(sink, WIRELANE_E_NOT_CONNECTED);
    std::string url;
    if (!server.UrlOf(item->remotePath, &url))
        return Fail(sink, WIRELANE_E_ADDRESS);
    const std::string target = ServerAddress::Utf8Of(item->localPath);
    // The file calls take C strings, so an embedded NUL would cut the path short and name another
    // file.
    if (target.empty() || target.find('\0') != std::string::npos)
        return Fail(sink, WIRELANE_E_LOCAL_FILE);
    FileSink file;
    if (!file.Open(target))
        return Fail(sink, WIRELANE_E_LOCAL_FILE);
    const int32_t code = Fetch(server, url, file, sink);
    if (code != 0)
    {
        file.Abort();
        return Fail(sink, code);
    }
    if (!file.Commit())
        return Fail(sink, WIRELANE_E_LOCAL_FILE);
    status_.store(WIRELANE_STATUS_FINISHED);
    if (sink != nullptr)
        sink->OnComplete();
    return true;
}
