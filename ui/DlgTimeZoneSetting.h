#pragma once
// The import settings, modal from the import dialog: the default time zone of imported
// logs, whether they were recorded in summer time, and whether the logger's logs are
// deleted after an import. OK stores all three in the program's settings. Built in code.

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;

class DlgTimeZoneSetting : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdSummerTime = 1087,
        kIdZone = 1091,
        kIdDeleteLogs = 1108
    };

    explicit DlgTimeZoneSetting(wxWindow* parent);

    // Reads the settings into the controls (done on every show).
    void InitControls();
    // OK: takes the controls' values, stores them and ends with wxID_OK.
    void Confirm();

    int GetBias() const { return bias_; }
    bool GetSummerTime() const { return summerTime_; }
    bool GetDeleteLogs() const { return deleteLogs_; }

    static bool ReadDeleteLogs();
    static bool ReadSummerTime();

private:
    void OnInitDialog(wxInitDialogEvent& event);

    wxCheckBox* deleteBox_ = nullptr;
    wxCheckBox* summerBox_ = nullptr;
    wxChoice* combo_ = nullptr;
    bool deleteLogs_ = true;
    bool summerTime_ = false;
    int bias_ = 0;
};
