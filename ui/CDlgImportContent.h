#pragma once
// Suggests importing the logs of the connected logger; its Import button ends the dialog
// with wxID_OK and asks the main window to start the import (WM_APP+30, 1126). Built in
// code.

#include <wx/dialog.h>

class CDlgImportContent : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdImport = 1122,
        kIdIcon = 1157
    };
    static constexpr int kMessageStartImport = 0x8000 + 30;
    static constexpr int kStartImportFromLogger = 1126;

    explicit CDlgImportContent(wxWindow* parent);

    void OnImport();
};
