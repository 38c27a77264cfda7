#pragma once
// One GPS log's properties: file name, folder, start and end time shown in the chosen
// zone, and the editable log name and time zone. The record itself changes only on OK.
// Built in code.

#include <wx/dialog.h>

#include "model/LogHeader.h"

class wxChoice;
class wxStaticText;
class wxTextCtrl;

class DlgLogEdit : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdZone = 1022,
        kIdName = 1023,
        kIdFileName = 1024,
        kIdFolder = 1025,
        kIdStart = 1026,
        kIdEnd = 1027,
    };
    static constexpr int kNameLimit = 255;

    explicit DlgLogEdit(wxWindow* parent);

    // Before showing: copies the record and fills the controls.
    void SetLogRecord(const LogHeader& record);
    void GetLogRecord(LogHeader* record) const { *record = record_; }

    // The local time of the zone: day number minus the bias, short date and time.
    static XpString FormatLocalTime(double days, int biasMinutes);

    // The zone list's choice (CBN_SELCHANGE): the times follow.
    void OnTimeZoneSelChange();
    // OK: the name and the chosen zone go into the record; ends with wxID_OK.
    void Confirm();

private:
    wxChoice* zone_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxStaticText* fileName_ = nullptr;
    wxStaticText* folder_ = nullptr;
    wxStaticText* start_ = nullptr;
    wxStaticText* end_ = nullptr;
    LogHeader record_;
};
