#pragma once
// The modal progress dialog in which the matched positions are written: into the
// picture files themselves (no folder) or as copies into an existing folder. A save
// thread starts when the dialog is first shown; it asks the dialog, by posted messages,
// for every question, error box and removal from the content list, and waits for the
// answer. The user cannot end the dialog: it ends itself 100 ms after the save thread
// reported that it finished.
//
// Result of ShowModal: kSaveRan (1) when the save ran to its end; 0 when the save thread
// could not start (then nothing was written).
#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "foundation/XpOwnedThread.h"
#include "foundation/XpString.h"
#include "model/SaveRun.h"
#include "ui/AutoResetEvent.h"

class AppMessageEvent;
class CWindowRegistration;
class IContentProvider;

constexpr int kSaveRan = 1;

class DlgProgressSave : public wxDialog, private ISaveExchange
{
public:
    // Asks the writing-not-guaranteed question over the dialog, in its several-files form
    // when the save has more than one picture; a DlgNoGuarantee result.
    using NoGuaranteeAsker =
        std::function<int(wxWindow* parent, const XpString& path, bool several)>;

    // A null or empty folder writes into the pictures themselves.
    DlgProgressSave(IContentProvider* provider, const XpString& targetFolder, wxWindow* parent);
    ~DlgProgressSave() override;

    // Tests answer the question without a modal window.
    void SetNoGuaranteeAsker(NoGuaranteeAsker asker) { asker_ = std::move(asker); }
    // Tests stand in for a failed thread start.
    void SetThreadStartFailsForTest(bool fails) { threadStartFails_ = fails; }

    int GetTotal() const { return total_; }

private:
    void OnShow(wxShowEvent& event);
    void OnAppMessage(AppMessageEvent& event);
    void OnTimer(wxTimerEvent& event);
    void StartSave();
    static int SaveThreadProc(void* argument);

    void OnQuestion(const XpString& path);
    void OnError(XpError result, const XpString& path);

    // ISaveExchange, on the save thread.
    void ReportCounter(int done, int total) override;
    int AskNoGuarantee(const XpString& path) override;
    bool ReportWriteError(XpError result, const XpString& path) override;
    bool RemoveWritten(int position) override;
    void ReportFinished(int done, int total) override;
    // Posts and waits for the handler; false when the dialog is gone or going.
    bool Exchange(int message, intptr_t wParam, intptr_t lParam, AutoResetEvent& answered);

    IContentProvider* provider_;
    XpString targetFolder_;
    int total_ = 0;
    int questionResult_ = kAnswerNo;
    AutoResetEvent questionEvent_;
    AutoResetEvent errorEvent_;
    AutoResetEvent removalEvent_;
    XpOwnedThread thread_;
    bool started_ = false;
    bool threadStartFails_ = false;
    wxTimer endTimer_;
    NoGuaranteeAsker asker_;
    std::unique_ptr<CWindowRegistration> registration_;
};
