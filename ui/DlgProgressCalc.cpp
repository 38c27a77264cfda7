#include "ui/DlgProgressCalc.h"

#include <chrono>
#include <memory>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "model/ContentAddJob.h"
#include "model/IContentProvider.h"
#include "shell/CWindowRegistration.h"
#include "shell/CWindowRegistry.h"
#include "shell/XfStrings.h"
#include "ui/ProgressDialogLayout.h"

namespace
{

constexpr int kPollMs = 100;
// While the add may still end before its dialog shows, the windows are painted this often.
constexpr int kPaintSliceMs = 20;
// A message box over the dialog could keep it up; the add then ends all the same.
constexpr int kDialogCloseWaitMs = 2000;

// Shows the job's progress until it ends; Cancel asks the job to stop.
class ContentAddDialog : public wxDialog
{
public:
    ContentAddDialog(wxWindow* parent, ContentAddJob& job) : job_(job), timer_(this)
    {
        registration_ = std::make_unique<CWindowRegistration>(this);
        CreateProgressDialog(this, parent, XfGetString(L"Strings/ProcessDlg/Adding"));
        cancel_ = new wxButton(this, wxID_CANCEL);
        GetSizer()->Add(cancel_, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        GetSizer()->SetSizeHints(this);
        CentreOnParent();
        cancel_->Bind(wxEVT_BUTTON,
                      [this](wxCommandEvent&)
                      {
                          job_.Cancel();
                          cancel_->Disable();
                      });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        SetProgressCounter(this, job_.GetDone(), job_.GetTotal());
    }

    // From the worker: false when the dialog is gone already.
    bool EndSoon()
    {
        return CWindowRegistry::RunOnUi(this, [this] { End(); });
    }

    void RunUntilDone()
    {
        timer_.Start(kPollMs);
        CallAfter([this] { Poll(); });
        ShowModal();
        timer_.Stop();
    }

private:
    void Poll()
    {
        SetProgressCounter(this, job_.GetDone(), job_.GetTotal());
        if (job_.IsFinished())
            End();
    }

    void End()
    {
        if (!IsModal())
            return;
        SetProgressCounter(this, job_.GetDone(), job_.GetTotal());
        EndModal(wxID_OK);
    }

    ContentAddJob& job_;
    std::unique_ptr<CWindowRegistration> registration_;
    wxTimer timer_;
    wxButton* cancel_ = nullptr;
};

// Waits up to the time for the add to end while the windows go on painting (what a closed
// file dialog uncovered, rows already listed); no input is taken meanwhile. True when the
// add has ended.
bool WaitPainting(ContentAddJob& job, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!job.WaitFor(kPaintSliceMs))
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_UI);
    }
    return true;
}

} // namespace

void DlgProgressCalc::SetFiles(IContentProvider* provider, const std::vector<XpString>& files)
{
    provider_ = provider;
    files_ = files;
}

bool DlgProgressCalc::Run()
{
    if (provider_ == nullptr)
        return false;
    ContentAddJob job(provider_, files_);
    wxBeginBusyCursor();
    const bool started = job.Start();
    const bool quick = !started || WaitPainting(job, kShowDelayMs);
    wxEndBusyCursor();
    if (!started)
        return false;
    if (!quick)
    {
        {
            ContentAddDialog dialog(parent_, job);
            // The dialog is gone before the model reports the end of the add: the worker
            // waits for it (for a while at most), so the add's results and their message
            // boxes come after this call, as for a short add, never over the dialog.
            if (job.SetLastFileHandler(
                    [&dialog, &job]
                    {
                        if (dialog.EndSoon())
                            job.WaitForDialogClosed(kDialogCloseWaitMs);
                    }))
                dialog.RunUntilDone();
            job.SetLastFileHandler(nullptr);
            job.SetDialogClosed();
        }
        // The map's web view does not always repaint by itself what the dialog covered.
        if (wxWindow* top = parent_ != nullptr ? wxGetTopLevelParent(parent_) : nullptr)
            top->Refresh();
    }
    job.Join();
    return true;
}
