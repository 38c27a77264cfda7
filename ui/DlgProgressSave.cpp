/*
 * Runs the save on its own thread and brings whatever needs the window or the user back to the UI
 * thread. Counter and finish messages are posted without waiting. A question, an error box or a
 * removal goes through Exchange, which holds the save thread until OnAppMessage has done the work
 * and set the event belonging to that kind of message. The finish message starts the timer whose
 * handler ends the dialog.
 */
#include "ui/DlgProgressSave.h"

#include "foundation/XpError.h"
#include "model/IContentProvider.h"
#include "shell/AppMessageEvent.h"
#include "shell/CMessageQueue.h"
#include "shell/CWindowRegistration.h"
#include "shell/CWindowRegistry.h"
#include "shell/XfStrings.h"
#include "ui/DlgNoGuarantee.h"
#include "ui/MessageIds.h"
#include "ui/ProgressDialogLayout.h"
#include "ui/SaveErrorText.h"

namespace
{

constexpr int kEndDelayMs = 100;

int AskWithDialog(wxWindow* parent, const XpString& path, bool several)
{
    DlgNoGuarantee question(!several, parent);
    question.SetFileName(path);
    return question.ShowModal();
}

} // namespace

DlgProgressSave::DlgProgressSave(IContentProvider* provider, const XpString& targetFolder,
                                 wxWindow* parent)
    : provider_(provider), targetFolder_(targetFolder), endTimer_(this), asker_(AskWithDialog)
{
    CreateProgressDialog(this, parent, XfGetString(L"Strings/ProcessDlg/Saving"));
    // Counted once, before the save starts. The same number is shown, handed to the run and used
    // to choose the form of the question.
    total_ = SaveRun::CountToSave(provider_, !targetFolder_.IsEmpty());
    SetProgressCounter(this, 0, total_);
    Bind(wxEVT_SHOW, &DlgProgressSave::OnShow, this);
    Bind(EVT_APP_MESSAGE, &DlgProgressSave::OnAppMessage, this);
    Bind(wxEVT_TIMER, &DlgProgressSave::OnTimer, this, endTimer_.GetId());
    // Registered last, when the handlers are bound, since the save thread reaches the window only
    // through the registry.
    registration_ = std::make_unique<CWindowRegistration>(this);
}

DlgProgressSave::~DlgProgressSave()
{
    // Once unregistered no message reaches this window, so a save thread still waiting
    // for one is released instead of waiting for ever.
    registration_.reset();
    // The thread can be waiting on any of the three events, so all are abandoned before the join;
    // otherwise Join could block for ever. The join in turn comes before the members go, because
    // the thread uses them.
    questionEvent_.Abandon();
    errorEvent_.Abandon();
    removalEvent_.Abandon();
    thread_.Join();
    endTimer_.Stop();
}

void DlgProgressSave::OnShow(wxShowEvent& event)
{
    event.Skip();
    // Deferred so that the show event is finished before StartSave, which may open a box and call
    // EndModal. A second show event can queue another call before the first has run, so StartSave
    // tests started_ again.
    if (event.IsShown() && !started_)
        CallAfter([this] { StartSave(); });
}

void DlgProgressSave::StartSave()
{
    if (started_)
        return;
    started_ = true;
    if (!threadStartFails_ && thread_.Start(&DlgProgressSave::SaveThreadProc, this))
        return;
    CMessageQueue::ShowBox(this, XfGetString(L"Errors/Generic/Other"), MessageBoxButtons::Ok,
                           MessageBoxIcon::Exclamation);
    EndModal(0);
}

// Runs on the save thread. The dialog is passed to SaveRun as its ISaveExchange, so the run's
// reports and questions come back to the methods below.
int DlgProgressSave::SaveThreadProc(void* argument)
{
    auto* dialog = static_cast<DlgProgressSave*>(argument);
    SaveRun run(dialog->provider_, dialog->targetFolder_, dialog);
    run.Run(dialog->total_);
    return 0;
}

void DlgProgressSave::OnAppMessage(AppMessageEvent& event)
{
    switch (event.GetMessage())
    {
    case kMsgSaveCounter:
        SetProgressCounter(this, static_cast<int>(event.GetWParam()),
                           static_cast<int>(event.GetLParam()));
        break;
    case kMsgSaveQuestion:
        // OnQuestion must have stored the answer before the event is set, because the save thread
        // reads questionResult_ as soon as it wakes.
        OnQuestion(XpString(reinterpret_cast<const wchar_t*>(event.GetLParam())));
        questionEvent_.Set();
        break;
    case kMsgSaveError:
        OnError(static_cast<XpError>(event.GetWParam()),
                XpString(reinterpret_cast<const wchar_t*>(event.GetLParam())));
        errorEvent_.Set();
        break;
    case kMsgSaveRemove:
        // The content list is changed here on the UI thread while the save thread waits, so the
        // run goes on only after the removal.
        provider_->RemoveContents(0, static_cast<int>(event.GetWParam()));
        removalEvent_.Set();
        break;
    case kMsgSaveFinished:
        SetProgressCounter(this, static_cast<int>(event.GetWParam()),
                           static_cast<int>(event.GetLParam()));
        endTimer_.StartOnce(kEndDelayMs);
        break;
    default:
        event.Skip();
        break;
    }
}

// Marks the message queue busy while the question is open and shows what was queued afterwards.
// Without an asker the answer is no.
void DlgProgressSave::OnQuestion(const XpString& path)
{
    SetMessageQueueBusy(true);
    // With one picture to save there are no "other files", and nothing for "yes to all".
    questionResult_ = asker_ ? asker_(this, path, total_ > 1) : kAnswerNo;
    SetMessageQueueBusy(false);
    ShowQueuedMessages();
}

void DlgProgressSave::OnError(XpError result, const XpString& path)
{
    CMessageQueue::ShowBox(this, SaveErrorText(result, path), MessageBoxButtons::Ok,
                           MessageBoxIcon::Exclamation);
}

void DlgProgressSave::OnTimer(wxTimerEvent&)
{
    endTimer_.Stop();
    // EndModal is valid only while the dialog runs modally.
    if (IsModal())
        EndModal(kSaveRan);
}

bool DlgProgressSave::Exchange(int message, intptr_t wParam, intptr_t lParam,
                               AutoResetEvent& answered)
{
    // A failed post must return at once: no handler would ever set the event. Wait gives false
    // when the destructor abandons the event, so callers see both cases alike.
    if (!CWindowRegistry::Post(this, message, wParam, lParam))
        return false;
    return answered.Wait();
}

void DlgProgressSave::ReportCounter(int done, int total)
{
    CWindowRegistry::Post(this, kMsgSaveCounter, done, total);
}

// Gives kAnswerGone when no answer can come any more, which keeps a lost dialog apart from a
// user's no.
int DlgProgressSave::AskNoGuarantee(const XpString& path)
{
    // The text stays on this thread's stack until the handler has copied it.
    if (!Exchange(kMsgSaveQuestion, 1, reinterpret_cast<intptr_t>(path.GetString()),
                  questionEvent_))
        return kAnswerGone;
    return questionResult_;
}

bool DlgProgressSave::ReportWriteError(XpError result, const XpString& path)
{
    return Exchange(kMsgSaveError, result, reinterpret_cast<intptr_t>(path.GetString()),
                    errorEvent_);
}

bool DlgProgressSave::RemoveWritten(int position)
{
    return Exchange(kMsgSaveRemove, position, 0, removalEvent_);
}

void DlgProgressSave::ReportFinished(int done, int total)
{
    CWindowRegistry::Post(this, kMsgSaveFinished, done, total);
}
