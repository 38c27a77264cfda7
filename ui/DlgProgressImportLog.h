#pragma once
// The progress of a log import: a bar and "done/count", fed from the importer's threads.
// It closes itself when the import ends and ends with the error code when the disk is
// full (XP_E_DISK_FULL) or access is denied (XP_E_ACCESS_DENIED). Escape and Enter do not end it.
// Built in code.

#include <wx/dialog.h>

#include "foundation/XpError.h"
#include "model/IImportFileNotify.h"
#include "shell/CWindowRegistration.h"

class wxGauge;
class wxStaticText;

class DlgProgressImportLog : public wxDialog, public IImportFileNotify
{
public:
    enum ControlId : int
    {
        kIdCounter = 1173,
        kIdBar = 1175
    };
    static constexpr XpError kErrorAccessDenied = XP_E_ACCESS_DENIED;
    static constexpr XpError kErrorDiskFull = XP_E_DISK_FULL;

    explicit DlgProgressImportLog(wxWindow* parent);

    // Any thread: position 0 to 100.
    void PostProgress(int position);
    void PostFileCount(int done, int count);

    int GetBarValue() const;
    wxString GetCounterText() const;

    // IImportFileNotify (importer threads)
    void OnImportBegin() override {}
    void OnFileImported(int, int) override {}
    void OnImportEnd(const std::vector<XpString>& importedPaths, int biasMinutes) override;
    void OnImportProgress(double) override {}
    void OnFileResult(const ImportFileResult*) override {}
    void OnImportError(const ImportError* error) override;
    void OnImportSlow() override {}
    void Reserved7() override {}
    void OnLogsAdded(bool) override {}

private:
    wxGauge* bar_ = nullptr;
    wxStaticText* counter_ = nullptr;
    CWindowRegistration registration_{this};
};
