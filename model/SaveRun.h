#pragma once
// The save thread's walk over the content list: every content with a position is
// written (into its own file, or as a copy into the target folder), the written ones
// leave the list, and the written files go to the photo browser at the end. Everything
// that needs the user or changes the list is asked of the exchange, which the progress
// dialog answers on the UI thread while this thread waits.
#include <deque>

#include "foundation/XpError.h"
#include "foundation/XpString.h"
#include "media/BrowserUpdateList.h"
#include "model/SaveWriterPool.h"

class IContentFile;
class IXpCommitGate;
class IContentProvider;
struct ContentData;

class ISaveExchange
{
public:
    virtual ~ISaveExchange() = default;
    virtual void ReportCounter(int done, int total) = 0;
    // The writing-not-guaranteed question for the file (a DlgNoGuarantee result id), or
    // kAnswerGone when nobody can answer any more.
    virtual int AskNoGuarantee(const XpString& path) = 0;
    // Returns once the user acknowledged the error; false when nobody can any more.
    virtual bool ReportWriteError(XpError result, const XpString& path) = 0;
    // Returns once the content has left the list; false when it could not be removed,
    // which ends the walk (the list would otherwise offer the same content again).
    virtual bool RemoveWritten(int position) = 0;
    // The walk and the hand-off are over; nothing follows.
    virtual void ReportFinished(int done, int total) = 0;
};

// Results of the writing-not-guaranteed question.
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYesToAll = 1052;
constexpr int kAnswerNoToAll = 1053;
constexpr int kAnswerGone = -1;

// Several pictures are written at once, so that one file's disk waits overlap the next
// files' work; everything the exchange sees (counters, questions, errors, removals) still
// comes in the order of the list, one file after the other, and a picture changes only
// when the walk reaches it. A walk that stops leaves later pictures untouched. The
// folders the pictures were renamed in are flushed once, before the end is reported; a
// folder that cannot be flushed is reported as an error under its own path. A picture
// that fails with a full disk while other writes held their new files is written again
// once they are out of the way, as a save of one file after the other would have had room
// for it.
class SaveRun
{
public:
    // How many pictures are written at once unless the caller says otherwise.
    static constexpr int kDefaultWriters = 4;

    // An empty folder writes into the pictures themselves.
    SaveRun(IContentProvider* provider, const XpString& targetFolder, ISaveExchange* exchange,
            int writers = kDefaultWriters);

    // The number of contents a save will write or try: eligible and with a position.
    static int CountToSave(IContentProvider* provider, bool copyMode);
    static bool HasPosition(const ContentData& data);

    // The whole walk; returns the number of contents handled.
    int Run(int total);

private:
    // A content the walk has passed and not yet reported, in list order.
    struct Step
    {
        enum Kind
        {
            kPassed,
            kKept,
            kDeclined,
            kWrite
        };
        Kind kind;
        double captureTime = 0.0;
        // For a write: the file it changes or the name it takes.
        XpString key;
        // For a write: the write itself, to start it again.
        SaveWriterPool::Write write;
    };

    // 1 write, 0 leave the file alone, -1 stop the walk.
    int WantsWrite(const ContentData& data);
    XpError Write(IContentFile* content, const ContentData& data, IXpCommitGate& gate,
                  XpString* written);
    XpString WriteKey(const ContentData& data) const;
    bool IsKeyPending(const XpString& key) const;
    // Reports the oldest step (waiting for its write); false when the walk must stop.
    bool ReportOldest(SaveWriterPool& pool);
    // Writes the oldest step again with no other write beside it.
    XpError WriteAlone(SaveWriterPool& pool, const Step& step, XpString* written);
    // Reports what needs no wait, and waits for the oldest writes while all writers are busy.
    bool ReportSettled(SaveWriterPool& pool);
    bool ReportAll(SaveWriterPool& pool);
    // Visits the next content; false when the walk must stop.
    bool Visit(IContentFile* content, SaveWriterPool& pool);

    IContentProvider* provider_;
    XpString targetFolder_;
    ISaveExchange* exchange_;
    int writers_;
    bool answer_ = true;
    bool answerForAll_ = false;
    bool copyMode_ = false;
    int total_ = 0;
    int done_ = 0;
    int kept_ = 0;
    int passed_ = 0;
    std::deque<Step> steps_;
    BrowserUpdateList changed_;
};
