#pragma once
// The About box: the information icon and the program's name and version, with the title
// "About <application name>". The text control starts with its template text, a format
// that takes the application name and the version text.
#include <wx/dialog.h>

#include "foundation/XpString.h"

class CAboutDlg : public wxDialog
{
public:
    static constexpr int kIdIcon = 1074;
    static constexpr int kIdText = 1078;
    // The template text of the text control.
    static const wchar_t* const kTemplateText;

    explicit CAboutDlg(wxWindow* parent);

    // The first line of "version.txt" beside the program when that file exists; the
    // program's file version when it does not, or when its first line is empty. Empty
    // when the file exists but cannot be read.
    static XpString ReadVersionText();
    // The template text filled with the application name and the version text.
    static XpString FormatText(const XpString& templateText);
};
