#pragma once
// A content list for the save and removal dialogs: contents whose writes succeed or fail
// as a test says, a record of every write, and the model's four kinds of removal with
// the listeners told on the removing thread.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "model/ContentData.h"
#include "model/IContentEvent.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/tests/support/IdleContentProvider.h"

namespace contenttest
{

struct WriteCall
{
    XpString path;   // the content's own path
    XpString target; // empty for a write in place
    bool toAnotherFile;
};

class ScriptedContent : public IContentFile
{
public:
    // Writes at work at the same moment, and the most there ever were.
    struct Overlap
    {
        int now = 0;
        int peak = 0;
        std::condition_variable changed;
    };
    ScriptedContent(const XpString& path, int formatId, std::vector<WriteCall>* log,
                    std::mutex* logMutex, Overlap* overlap);
    ContentData* GetData() override { return &data_; }
    // Records the call; a copy is created as an empty file so that free names move on.
    XpError WritePosition(const XpString& target, bool toAnotherFile) override;
    XpError WritePosition(const XpString& target, bool toAnotherFile, IXpCommitGate& gate) override;
    XpPixmap24NoHandle* LoadThumbnail(const ThumbnailRequest*) override { return nullptr; }
    XpPixmap24NoHandle* GetThumbnail() override { return nullptr; }
    void ReleaseThumbnail() override {}
    int ReadInfo() override { return 0; }
    void SetMatchedLogId(int) override {}
    int GetMatchedLogId(int* id) override { return id != nullptr ? (*id = -1) : -1; }
    double GetCaptureTime() override { return data_.captureTime; }
    void SetCaptureTime(double time) override { data_.captureTime = time; }
    int GetLoadState() override { return kThumbnailNotLoaded; }
    int GetFormatId() override { return formatId_; }

    XpError writeResult = 0;
    // Results given before writeResult, one a call.
    std::vector<XpError> firstResults;
    // How long the write works before it asks to take effect.
    int workMs = 0;
    // The write works on only once another write is at work beside it (or after a limit
    // that only ends a hung test): overlap that does not hang on the machine's pace.
    bool waitsForCompany = false;
    // The write fails with a full disk when another write is at work beside it, as one
    // that needs the room the others' new files hold.
    bool fullInCompany = false;

private:
    ContentData data_;
    int formatId_;
    std::vector<WriteCall>* log_;
    std::mutex* logMutex_;
    Overlap* overlap_;
};

class ScriptedContentList : public IdleContentProvider
{
public:
    // status: a ContentData match status; marked: writing not guaranteed.
    ScriptedContent* Add(const XpString& path, int status, bool marked = false,
                         int formatId = 0x10000101);
    // The writes in the order they took effect.
    std::vector<WriteCall> Writes();
    // The most writes that were at work at the same moment.
    int PeakOverlap();
    std::vector<XpString> Paths();

    void AddContentEvent(IContentEvent* listener) override;
    void RemoveContentEvent(IContentEvent* listener) override;
    int GetCount() override;
    void AddFiles(const std::vector<XpString>& paths) override;
    IContentFile* GetContentAt(int position) override;
    void RemoveContents(int kind, int position) override;
    ContentData* GetContentDataAt(int position) override;

    // A removal that leaves the content where it is (a list that refuses).
    bool refuseRemovals = false;

private:
    bool Matches(int kind, const ContentData& data) const;
    void RemoveAt(size_t position);

    std::recursive_mutex mutex_;
    std::mutex logMutex_;
    std::vector<WriteCall> writes_;
    ScriptedContent::Overlap overlap_;
    std::vector<std::unique_ptr<ScriptedContent>> contents_;
    std::vector<IContentEvent*> listeners_;
};

} // namespace contenttest
