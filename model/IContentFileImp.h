#pragma once
// What the three kinds of content file share: the record, the paths, the thumbnail with
// its load state, and reading through the kind's parser. Each kind supplies its own
// thumbnail load and its own write.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "model/ContentData.h"
#include "model/IContentFile.h"

class IContentReader;
class IContentWriter;

class IContentFileImp : public IContentFile
{
public:
    // The parsers belong to the factory, which must outlive every content file.
    IContentFileImp(IContentReader* reader, IContentWriter* writer);
    ~IContentFileImp() override;
    IContentFileImp(const IContentFileImp&) = delete;
    IContentFileImp& operator=(const IContentFileImp&) = delete;

    ContentData* GetData() override { return &data_; }
    XpPixmap24NoHandle* LoadThumbnail(const ThumbnailRequest* request) override;
    XpPixmap24NoHandle* GetThumbnail() override;
    void ReleaseThumbnail() override;
    int ReadInfo() override;
    void SetMatchedLogId(int id) override { matchedLogId_ = id; }
    int GetMatchedLogId(int* id) override;
    double GetCaptureTime() override { return captureTimeAsRead_; }
    void SetCaptureTime(double captureTime) override { captureTimeAsRead_ = captureTime; }
    int GetLoadState() override;
    int GetFormatId() override { return formatId_; }

    virtual void SetFilePath(const XpString& path) { filePath_ = path; }
    virtual void SetCompanionPath(const XpString& path) { companionPath_ = path; }
    // An existing file, not a folder, that opens for reading.
    virtual bool CanOpenFile(const XpString& path);

    const XpString& GetFilePath() const { return filePath_; }
    const XpString& GetCompanionPath() const { return companionPath_; }
    void SetFormatId(int formatId) { formatId_ = formatId; }

    // The decode reduction (1, 2, 4 or 8) that brings a picture of that size nearest to
    // the request without going below it; 0 for a request without width or height.
    static int PickReduction(int pictureWidth, int pictureHeight, const ThumbnailRequest& request);

protected:
    // The kind's own load; a new pixmap owned by the caller, or null.
    virtual XpPixmap24NoHandle* LoadThumbnailOfKind(const ThumbnailRequest* request) = 0;

    IContentReader* reader_;
    IContentWriter* writer_;
    ContentData data_;

private:
    std::mutex mutex_;
    std::condition_variable loaded_;
    XpPixmap24NoHandle* thumbnail_ = nullptr;
    int loadState_ = kThumbnailNotLoaded;
    XpString filePath_;
    XpString companionPath_;
    double captureTimeAsRead_ = 0.0;
    int matchedLogId_ = -1;
    int formatId_ = 0;
};
