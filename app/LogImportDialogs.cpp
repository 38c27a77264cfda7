#include "app/LogImportDialogs.h"

#include "app/PromptRunner.h"

#include <wx/toplevel.h>

#include "ui/CDlgNoLog.h"
#include "ui/DlgImport.h"
#include "ui/DlgLogManage.h"
#include "ui/DlgProgressImportLog.h"

bool LogImportDialogs::RunImportDialog(const XpString& loggerRoot, bool* deleteSources,
                                       int* biasMinutes)
{
    if (importDialog_ != nullptr)
        return false;
    DlgImport dialog(parent_);
    dialog.SetDrive(loggerRoot);
    importDialog_ = &dialog;
    closedForRemoval_ = false;
    const int result = PromptRunner::Run(dialog);
    importDialog_ = nullptr;
    if (closedForRemoval_)
        BringMainWindowBack();
    if (result != wxID_OK)
        return false;
    if (deleteSources != nullptr)
        *deleteSources = dialog.GetDeleteLogs();
    if (biasMinutes != nullptr)
        *biasMinutes = dialog.GetEffectiveBias();
    return true;
}

void LogImportDialogs::CloseImportDialog()
{
    if (importDialog_ == nullptr)
        return;
    closedForRemoval_ = true;
    importDialog_->CloseForRemoval();
}

// A dialog that the user closes hands the keyboard back to its owner through the window
// manager; these went away on their own, and the window manager gave it to no window, so
// keys went nowhere until a click. The main window is brought back to the front, where
// its control that had the focus has it again.
void LogImportDialogs::BringMainWindowBack()
{
    if (wxWindow* main = parent_ != nullptr ? wxGetTopLevelParent(parent_) : nullptr)
        main->Raise();
}

bool LogImportDialogs::RunNoLoggerDialog()
{
    CDlgNoLog dialog(parent_);
    return PromptRunner::Run(dialog) == CDlgNoLog::kIdLookAgain;
}

void LogImportDialogs::RunAddLogs()
{
    if (panel_ != nullptr)
        panel_->OnAddLogs();
}

void LogImportDialogs::DiscardRefusedCopy(const XpString& path)
{
    if (panel_ != nullptr)
        panel_->DiscardRefusedCopy(path);
}

void LogImportDialogs::RunProgressDialog()
{
    if (progressDialog_ != nullptr)
        return;
    DlgProgressImportLog dialog(parent_);
    progressDialog_ = &dialog;
    dialog.ShowModal();
    progressDialog_ = nullptr;
}

void LogImportDialogs::CloseProgressDialog()
{
    if (progressDialog_ != nullptr && progressDialog_->IsModal())
        progressDialog_->EndModal(0);
}

void LogImportDialogs::PostProgress(int percent)
{
    if (progressDialog_ != nullptr)
        progressDialog_->PostProgress(percent);
}

void LogImportDialogs::PostFileCount(int done, int total)
{
    if (progressDialog_ != nullptr)
        progressDialog_->PostFileCount(done, total);
}
