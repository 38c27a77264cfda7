#pragma once
// Content files without files behind them, for the content list's tests: each path's
// capture time, read result and file GPS tags come from a table the test fills.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "model/ContentData.h"
#include "model/IContentFile.h"

namespace contenttest
{

struct FakeFileSpec
{
    double captureTime = 0.0;
    int readResult = 0;
    // Answered once by the still kind, then the file reads as a movie.
    bool thmWithoutTime = false;
    // Signed arc-minutes of the file's own GPS tags; none when both are 0.
    double fileLatitude = 0.0;
    double fileLongitude = 0.0;
    // Runs inside LoadThumbnail, so a test can hold a load open.
    std::function<void()> duringLoad;
};

class FakeContentFile : public IContentFile
{
public:
    FakeContentFile(const XpString& path, int kind, const FakeFileSpec& spec,
                    std::atomic<int>* alive);
    ~FakeContentFile() override;

    ContentData* GetData() override { return &data_; }
    XpError WritePosition(const XpString&, bool) override { return 0; }
    XpPixmap24NoHandle* LoadThumbnail(const ThumbnailRequest* request) override;
    XpPixmap24NoHandle* GetThumbnail() override { return nullptr; }
    void ReleaseThumbnail() override {}
    int ReadInfo() override;
    void SetMatchedLogId(int id) override { matchedLogId_ = id; }
    int GetMatchedLogId(int* id) override;
    double GetCaptureTime() override { return captureTime_; }
    void SetCaptureTime(double captureTime) override { captureTime_ = captureTime; }
    int GetLoadState() override { return loads_ > 0 ? kThumbnailFailed : kThumbnailNotLoaded; }
    int GetFormatId() override { return 0; }

    int Kind() const { return kind_; }
    int Loads() const { return loads_; }

private:
    XpString path_;
    int kind_;
    FakeFileSpec spec_;
    std::atomic<int>* alive_;
    ContentData data_;
    double captureTime_ = 0.0;
    int matchedLogId_ = -1;
    int loads_ = 0;
};

// Makes fake content files by path, as the content-file factory would; an unknown path
// is not a content (null).
class FakeContentFiles
{
public:
    void Add(const std::wstring& path, const FakeFileSpec& spec) { specs_[path] = spec; }
    IContentFile* Make(const XpString& path, int kind);
    // Kinds asked for, in order ("0 0 2").
    std::string KindsAsked();
    int Alive() const { return alive_.load(); }

private:
    std::mutex lock_;
    std::map<std::wstring, FakeFileSpec> specs_;
    std::string kindsAsked_;
    std::atomic<int> alive_{0};
};

// A capture time as a day number.
double Day(int year, int month, int day, int hour, int minute, int second);

} // namespace contenttest
