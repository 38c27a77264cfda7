#pragma once
// Suggests importing logs for pictures without a position; its Import button ends the
// dialog with wxID_OK and asks the main window to start the import (WM_APP+30, 1126),
// which takes a connected logger's logs or else offers the choice of log files. Built in
// code; its texts come from the strings file.

#include <wx/dialog.h>

class CDlgImportContent : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdImport = 1122,
        kIdIcon = 1157,
        kIdText = 1158
    };
    static constexpr int kStartImportFromLogger = 1126;

    explicit CDlgImportContent(wxWindow* parent);

    void OnImport();
};
