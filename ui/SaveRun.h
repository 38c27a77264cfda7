#pragma once
// The save thread's walk over the content list: every content with a position is
// written (into its own file, or as a copy into the target folder), the written ones
// leave the list, and the written files go to the photo browser at the end. Everything
// that needs the user or changes the list is asked of the exchange, which the progress
// dialog answers on the UI thread while this thread waits.
#include "foundation/XpError.h"
#include "foundation/XpString.h"

class IContentFile;
class IContentProvider;
struct ContentData;

class ISaveExchange {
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

class SaveRun {
public:
    // An empty folder writes into the pictures themselves.
    SaveRun(IContentProvider* provider, const XpString& targetFolder, ISaveExchange* exchange);

    // The number of contents a save will write or try: eligible and with a position.
    static int CountToSave(IContentProvider* provider, bool copyMode);
    static bool HasPosition(const ContentData& data);

    // The whole walk; returns the number of contents handled.
    int Run(int total);

private:
    // 1 write, 0 leave the file alone, -1 stop the walk.
    int WantsWrite(const ContentData& data);
    XpError Write(IContentFile* content, const ContentData& data, XpString* written);

    IContentProvider* provider_;
    XpString targetFolder_;
    ISaveExchange* exchange_;
    bool answer_ = true;
    bool answerForAll_ = false;
};
