#pragma once
// The dialogs of an import from the logger, as the log pane asks for them: the import
// confirmation, the "no logger" question, the log-management panel's add-logs dialog and
// the import progress. UI thread only; the progress dialog lives only while it runs.
#include "app/CLogFormView.h"

class DlgImport;
class DlgLogManage;
class DlgProgressImportLog;
class wxWindow;

class LogImportDialogs : public ILogImportUi
{
public:
    LogImportDialogs(wxWindow* parent, DlgLogManage* panel) : parent_(parent), panel_(panel) {}

    bool RunImportDialog(const XpString& loggerRoot, bool* deleteSources,
                         int* biasMinutes) override;
    bool IsImportDialogOpen() override { return importDialog_ != nullptr; }
    void CloseImportDialog() override;
    bool RunNoLoggerDialog() override;
    void RunAddLogs() override;
    void RunProgressDialog() override;
    void CloseProgressDialog() override;
    void PostProgress(int percent) override;
    void PostFileCount(int done, int total) override;
    void DiscardRefusedCopy(const XpString& path) override;

private:
    void BringMainWindowBack();

    wxWindow* parent_;
    DlgLogManage* panel_;
    DlgImport* importDialog_ = nullptr;
    DlgProgressImportLog* progressDialog_ = nullptr;
    bool closedForRemoval_ = false;
};
