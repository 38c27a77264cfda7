#include "ui/DlgProgressCalc.h"

#include <chrono>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "app/XfStrings.h"
#include "foundation/XpThread.h"
#include "model/IContentProvider.h"
#include "ui/ProgressDialogLayout.h"

namespace {

constexpr int kPollMs = 100;

// Shows the job's progress until it ends; Cancel asks the job to stop.
class ContentAddDialog : public wxDialog {
public:
    ContentAddDialog(wxWindow* parent, ContentAddJob& job) : job_(job), timer_(this)
    {
        CreateProgressDialog(this, parent, XfGetString(L"Strings/ProcessDlg/Adding"));
        cancel_ = new wxButton(this, wxID_CANCEL);
        GetSizer()->Add(cancel_, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        GetSizer()->SetSizeHints(this);
        CentreOnParent();
        cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            job_.Cancel();
            cancel_->Disable();
        });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        SetProgressCounter(this, job_.GetDone(), job_.GetTotal());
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
        if (job_.IsFinished() && IsModal())
            EndModal(wxID_OK);
    }

    ContentAddJob& job_;
    wxTimer timer_;
    wxButton* cancel_ = nullptr;
};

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
    const bool quick = !started || job.WaitFor(kShowDelayMs);
    wxEndBusyCursor();
    if (!started)
        return false;
    if (!quick) {
        {
            ContentAddDialog dialog(parent_, job);
            dialog.RunUntilDone();
        }
        // The map's web view does not always repaint by itself what the dialog covered.
        if (wxWindow* top = parent_ != nullptr ? wxGetTopLevelParent(parent_) : nullptr)
            top->Refresh();
    }
    job.Join();
    return true;
}

ContentAddJob::~ContentAddJob()
{
    Join();
}

bool ContentAddJob::Start()
{
    thread_ = XpThread::Create(&ContentAddJob::ThreadProc, this);
    return thread_ != nullptr;
}

bool ContentAddJob::WaitFor(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return finished_; });
}

bool ContentAddJob::IsFinished()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

void ContentAddJob::Join()
{
    if (thread_ == nullptr)
        return;
    XpThread::Join(thread_);
    thread_ = nullptr;
}

bool ContentAddJob::OnContentFileDone(int done, int)
{
    done_.store(done);
    return !cancel_.load();
}

int ContentAddJob::ThreadProc(void* argument)
{
    auto* job = static_cast<ContentAddJob*>(argument);
    job->provider_->AddFilesWithMonitor(job->files_, job);
    {
        std::lock_guard<std::mutex> lock(job->mutex_);
        job->finished_ = true;
    }
    job->ended_.notify_all();
    return 0;
}
