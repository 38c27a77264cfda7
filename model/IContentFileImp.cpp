/*
 * Shares one cached thumbnail among threads and passes info reads to the kind's parser. A mutex
 * guards the thumbnail and its load state, and a condition variable announces the end of each
 * load. Decoding itself is left to the derived kind's LoadThumbnailOfKind.
 */
#include "model/IContentFileImp.h"

#include "foundation/XpFile.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpReportSwallowed.h"
#include "model/IContentReader.h"

IContentFileImp::IContentFileImp(IContentReader* reader, IContentWriter* writer)
    : reader_(reader), writer_(writer)
{
}

IContentFileImp::~IContentFileImp()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A load still running on a handler thread works on this object.
    loaded_.wait(lock, [this] { return loadState_ != kThumbnailLoading; });
    delete thumbnail_;
    thumbnail_ = nullptr;
}

XpPixmap24NoHandle* IContentFileImp::LoadThumbnail(const ThumbnailRequest* request)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (thumbnail_ != nullptr)
            return thumbnail_;
        // Two handler threads asking at once: the second waits for the first's result
        // instead of decoding the file a second time.
        loaded_.wait(lock, [this] { return loadState_ != kThumbnailLoading; });
        // Still null after the wait means that the other load failed or its result was released,
        // so this caller tries again itself.
        if (thumbnail_ != nullptr)
            return thumbnail_;
        // Set before the lock is dropped, so later callers and the destructor wait while the
        // decode runs unlocked and GetLoadState still answers at once.
        loadState_ = kThumbnailLoading;
    }
    XpPixmap24NoHandle* loaded = nullptr;
    try
    {
        loaded = LoadThumbnailOfKind(request);
    }
    catch (...)
    {
        // The exception must end here: if the state stayed at loading, every waiter would block
        // forever.
        XpReportSwallowed("thumbnail load");
        loaded = nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    thumbnail_ = loaded;
    loadState_ = thumbnail_ != nullptr ? kThumbnailLoaded : kThumbnailFailed;
    loaded_.notify_all();
    return thumbnail_;
}

XpPixmap24NoHandle* IContentFileImp::GetThumbnail()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return thumbnail_;
}

// Pointers handed out earlier end here; the next LoadThumbnail decodes anew.
void IContentFileImp::ReleaseThumbnail()
{
    std::lock_guard<std::mutex> lock(mutex_);
    delete thumbnail_;
    thumbnail_ = nullptr;
}

int IContentFileImp::GetLoadState()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return loadState_;
}

int IContentFileImp::ReadInfo()
{
    if (reader_ == nullptr)
        return kContentReadNoCaptureTime;
    return reader_->ReadInfo(&data_, filePath_, companionPath_);
}

// A null id is allowed; the result is -1 until a log is set.
int IContentFileImp::GetMatchedLogId(int* id)
{
    if (id != nullptr)
        *id = matchedLogId_;
    return matchedLogId_;
}

bool IContentFileImp::CanOpenFile(const XpString& path)
{
    if (!XpFileOperation::FileExists(path))
        return false;
    XpFile file;
    if (file.OpenPath(path, XP_FILE_READ) != XP_S_OK)
        return false;
    file.Close();
    return true;
}

int IContentFileImp::PickReduction(int pictureWidth, int pictureHeight,
                                   const ThumbnailRequest& request)
{
    const int wantedWidth = request.right - request.left;
    const int wantedHeight = request.bottom - request.top;
    if (wantedWidth <= 0 || wantedHeight <= 0)
        return 0;
    const int byWidth = pictureWidth / wantedWidth;
    const int byHeight = pictureHeight / wantedHeight;
    // The smaller ratio keeps both sides covered: 1000x600 for 200x200 gives 5 and 3, so 3,
    // reduced by 2 to 500x300. A picture smaller than the request gives 0 and ends at 1.
    const int n = byWidth < byHeight ? byWidth : byHeight;
    if (n >= 8)
        return 8;
    if (n >= 4)
        return 4;
    if (n >= 2)
        return 2;
    return 1;
}
