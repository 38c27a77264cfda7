#pragma once
// Asks whether to import the logs found on the logger, shows how full the logger's drive
// is, and opens the import settings. The caller reads the effective bias and the
// delete-logs choice after OK. Built in code.

#include <cstdint>

#include <wx/dialog.h>

#include "foundation/XpString.h"

class DlgTimeZoneSetting;
class wxStaticText;

class DlgImport : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdDriveSpace = 1047,
        kIdSettings = 1085
    };

    explicit DlgImport(wxWindow* parent);
    ~DlgImport() override;

    // The logger's drive: the folder it is mounted on.
    void SetDrive(const XpString& root) { root_ = root; }
    // The bias less an hour when the logs were recorded in summer time.
    int GetEffectiveBias() const { return daylight_ ? bias_ - 60 : bias_; }
    bool GetDeleteLogs() const { return deleteLogs_; }
    void SetBias(int bias, bool daylight)
    {
        bias_ = bias;
        daylight_ = daylight;
    }

    // Fills the controls (done when the dialog is shown).
    void InitControls();
    // "1%(512KB/32.0MB)" for 524288 free of 33554432 bytes; empty when the total is 0.
    static XpString FormatDriveSpace(uint64_t freeBytes, uint64_t totalBytes);
    // The logger was removed: closes the settings dialog first when it is open, then
    // this one.
    void CloseForRemoval();

private:
    void OnTimeZoneSetting();

    wxStaticText* space_ = nullptr;
    DlgTimeZoneSetting* settings_ = nullptr;
    XpString root_;
    bool deleteLogs_ = true;
    int bias_ = 0;
    bool daylight_ = false;
    bool removed_ = false;
};
