#pragma once
// Tells the user that no GPS logger was found and offers to look again (result 1112).
// Built in code.

#include <wx/dialog.h>

class CDlgNoLog : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdLookAgain = 1112,
        kIdIcon = 1113
    };

    explicit CDlgNoLog(wxWindow* parent);
};
