/*
 * Runs a removal on a worker thread while a modal dialog shows its count. The first show event
 * queues StartRemoval, whose thread calls the provider's RemoveContents; the provider calls back
 * into OnContentRemoved, which posts the new count to the window. OnAppMessage updates the display
 * and starts the short timer that ends the dialog. Only removed_ is changed while both threads may
 * run; kind_ and total_ are settled before the thread starts.
 */
#include "ui/CDlgProgressContentRemoved.h"

#include "model/ContentData.h"
#include "model/IContentProvider.h"
#include "shell/AppMessageEvent.h"
#include "shell/CMessageQueue.h"
#include "shell/CWindowRegistration.h"
#include "shell/CWindowRegistry.h"
#include "shell/XfStrings.h"
#include "ui/MessageIds.h"
#include "ui/ProgressDialogLayout.h"

namespace
{
constexpr int kEndDelayMs = 100;
constexpr int kRemovalEnded = 1;
} // namespace

CDlgProgressContentRemoved::CDlgProgressContentRemoved(IContentProvider* provider, int kind,
                                                       wxWindow* parent)
    : provider_(provider), kind_(kind), endTimer_(this)
{
    provider_->AddContentEvent(this);
    CreateProgressDialog(this, parent, XfGetString(L"Strings/ProcessDlg/Deleting"));
    total_ = CountToRemove(provider_, kind_);
    // When the kind covers the whole list, the removal is widened to kAll: 5 contents, all without
    // a position, give 5 == 5. An empty list also ends up here, with 0 == 0. GetKind then returns
    // the widened kind.
    if (total_ == provider_->GetCount())
        kind_ = kAll;
    SetProgressCounter(this, 0, total_);
    Bind(wxEVT_SHOW, &CDlgProgressContentRemoved::OnShow, this);
    Bind(EVT_APP_MESSAGE, &CDlgProgressContentRemoved::OnAppMessage, this);
    Bind(wxEVT_TIMER, &CDlgProgressContentRemoved::OnTimer, this, endTimer_.GetId());
    registration_ = std::make_unique<CWindowRegistration>(this);
}

CDlgProgressContentRemoved::~CDlgProgressContentRemoved()
{
    // The order matters. The worker uses this object and its provider, so it is joined before the
    // listener is removed and the members are destroyed.
    registration_.reset();
    thread_.Join();
    provider_->RemoveContentEvent(this);
    endTimer_.Stop();
}

int CDlgProgressContentRemoved::CountToRemove(IContentProvider* provider, int kind)
{
    const int count = provider->GetCount();
    if (kind == kAll)
        return count;
    // An unknown kind counts as nothing to remove.
    if (kind != kWithoutPosition && kind != kWithGpsTags)
        return 0;
    int total = 0;
    for (int position = 0; position < count; ++position)
    {
        const ContentData* data = provider->GetContentDataAt(position);
        if (data == nullptr)
            continue;
        // A picture without a position counts only if its setByHand is 0; for the other kind, the
        // presence of GPS data from the file decides.
        if (kind == kWithoutPosition
                ? data->status == ContentData::kNoPosition && data->setByHand == 0
                : data->fileGpsInfo != nullptr)
            ++total;
    }
    return total;
}

void CDlgProgressContentRemoved::OnShow(wxShowEvent& event)
{
    event.Skip();
    // Deferred so that the modal loop is running when the removal starts; the failure path calls
    // EndModal, which needs a modal dialog.
    if (event.IsShown() && !started_)
        CallAfter([this] { StartRemoval(); });
}

void CDlgProgressContentRemoved::StartRemoval()
{
    // Checked again because two show events can each queue a call before the first one has run.
    if (started_)
        return;
    started_ = true;
    if (!threadStartFails_ && thread_.Start(&CDlgProgressContentRemoved::RemoveThreadProc, this))
        return;
    // Nothing was removed; the user learns why and the dialog goes.
    CMessageQueue::ShowBox(this, XfGetString(L"Errors/Generic/Other"), MessageBoxButtons::Ok,
                           MessageBoxIcon::Exclamation);
    EndModal(0);
}

int CDlgProgressContentRemoved::RemoveThreadProc(void* argument)
{
    auto* dialog = static_cast<CDlgProgressContentRemoved*>(argument);
    // Runs on the worker thread. The finish message follows only after this call returns, so it
    // carries the count reached by then.
    dialog->provider_->RemoveContents(dialog->kind_, -1);
    CWindowRegistry::Post(dialog, kMsgRemoveFinished, dialog->removed_.load(), dialog->total_);
    return 0;
}

void CDlgProgressContentRemoved::OnContentRemoved(int)
{
    // The incremented value is kept in a local, so each message carries its own count even if
    // removed_ moves on.
    const int removed = ++removed_;
    CWindowRegistry::Post(this, kMsgRemoveCounter, removed, total_);
}

void CDlgProgressContentRemoved::OnAppMessage(AppMessageEvent& event)
{
    const int message = event.GetMessage();
    if (message != kMsgRemoveCounter && message != kMsgRemoveFinished)
    {
        event.Skip();
        return;
    }
    const int removed = static_cast<int>(event.GetWParam());
    const int total = static_cast<int>(event.GetLParam());
    SetProgressCounter(this, removed, total);
    // Reaching the total starts the delay without waiting for the finish message, which then
    // starts it afresh. If fewer contents go than were counted, say 7 of 10, the finish message
    // alone ends the dialog.
    if (message == kMsgRemoveFinished || removed == total)
        endTimer_.StartOnce(kEndDelayMs);
}

void CDlgProgressContentRemoved::OnTimer(wxTimerEvent&)
{
    endTimer_.Stop();
    // EndModal is valid only while the dialog is modal, and the timer may fire after it has ended.
    if (IsModal())
        EndModal(kRemovalEnded);
}
