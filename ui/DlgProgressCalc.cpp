#include "ui/DlgProgressCalc.h"

#include <wx/utils.h>

#include "foundation/XpThread.h"
#include "model/IContentProvider.h"

void DlgProgressCalc::SetFiles(IContentProvider* provider, const std::vector<XpString>& files)
{
    provider_ = provider;
    files_ = files;
}

bool DlgProgressCalc::Run()
{
    if (provider_ == nullptr)
        return false;
    wxBusyCursor busy;
    ContentAddJob job(provider_, files_);
    return job.Run();
}

bool ContentAddJob::Run()
{
    XpThread* worker = XpThread::Create(&ContentAddJob::ThreadProc, this);
    if (worker == nullptr)
        return false;
    XpThread::Join(worker);
    return true;
}

int ContentAddJob::ThreadProc(void* argument)
{
    auto* job = static_cast<ContentAddJob*>(argument);
    job->provider_->AddFiles(job->files_);
    return 0;
}
