#pragma once
// The program's agreement text in one of two languages, chosen from a list; the texts
// come from the strings file. Built in code (a list and a scrolling read-only text).

#include <wx/dialog.h>

class wxChoice;
class wxTextCtrl;

class CDlgEula : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdLanguage = 1121,
        kIdText = 1123
    };

    explicit CDlgEula(wxWindow* parent);

    // The list's choice: 0 the first language, 1 the second; others keep the text.
    void OnLanguageChange(int selection);
    wxString GetShownText() const;

private:
    wxChoice* language_ = nullptr;
    wxTextCtrl* text_ = nullptr;
    wxString shown_;
};
