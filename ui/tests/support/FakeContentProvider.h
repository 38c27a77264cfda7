#pragma once
// A small content list for the image-list tests: contents with their records, the
// listener calls the model makes (on the calling thread), and a record of what the list
// asked of it.

#include <memory>
#include <mutex>
#include <vector>

#include "model/ContentData.h"
#include "model/IContentEvent.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/tests/support/IdleContentProvider.h"

namespace uitest
{

class FakeContent : public IContentFile
{
public:
    FakeContent(int id, const wchar_t* path, double captureTime, int formatId);
    ContentData* GetData() override { return &data_; }
    XpError WritePosition(const XpString&, bool) override { return 0; }
    XpPixmap24NoHandle* LoadThumbnail(const ThumbnailRequest*) override { return thumbnail_.get(); }
    XpPixmap24NoHandle* GetThumbnail() override { return thumbnail_.get(); }
    // As the real content: the state stays "loaded" when the thumbnail is dropped.
    void ReleaseThumbnail() override
    {
        thumbnail_.reset();
        ++releases;
    }
    int ReadInfo() override { return 0; }
    void SetMatchedLogId(int) override {}
    int GetMatchedLogId(int* id) override { return id != nullptr ? (*id = -1) : -1; }
    double GetCaptureTime() override { return fileTime_; }
    void SetCaptureTime(double time) override { data_.captureTime = time; }
    int GetLoadState() override { return loadState_; }
    int GetFormatId() override { return formatId_; }
    int Id() const { return id_; }
    // What a load on a handler thread leaves behind.
    void SetThumbnail(std::unique_ptr<XpPixmap24NoHandle> thumbnail)
    {
        thumbnail_ = std::move(thumbnail);
        loadState_ = kThumbnailLoaded;
    }
    int releases = 0;

private:
    int id_;
    double fileTime_;
    int formatId_;
    ContentData data_;
    std::unique_ptr<XpPixmap24NoHandle> thumbnail_;
    int loadState_ = kThumbnailNotLoaded;
};

class FakeContentProvider : public contenttest::IdleContentProvider
{
public:
    FakeContent* Add(int id, const wchar_t* path, int formatId = 0x10000101);
    // The model's add: begin, one call per content, end with the bits (caller's thread).
    void FireAdd(const std::vector<FakeContent*>& added, int resultBits);

    void AddContentEvent(IContentEvent* listener) override;
    void RemoveContentEvent(IContentEvent* listener) override;
    int GetCount() override;
    IContentFile* GetContentAt(int position) override;
    IContentFile* GetContent(int id) override;
    int GetIndex(int id) override;
    int GetId(int position) override;
    void SelectContent(int position, bool scroll) override;
    void SelectMarker(int position, bool show) override;
    bool ReadSelectedFromContentInfoXml(const XpString& xml, std::vector<XpString>* files) override;
    // Kinds 0 and 3 as the model does them, listeners told on the calling thread.
    void RemoveContents(int kind, int position) override;
    ContentData* GetContentDataAt(int position) override;
    void ShowPendingMessages() override { ++pendingShown_; }

    std::vector<IContentEvent*> Listeners();

    std::vector<std::pair<int, bool>> selectContentCalls_;
    std::vector<std::pair<int, bool>> selectMarkerCalls_;
    std::vector<std::pair<int, int>> removeCalls_;
    int pendingShown_ = 0;

private:
    std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<FakeContent>> contents_;
    std::vector<IContentEvent*> listeners_;
};

} // namespace uitest
