/*
 * Builds a dialog whose text comes from a format string. The constructor puts the template into
 * the text control, reads it back and has FormatText fill in the application name and the result
 * of ReadVersionText. Both helpers are static, so they also work without a window.
 */
#include "app/CAboutDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "foundation/XpFile.h"
#include "foundation/XpPath.h"
#include "foundation/XpSpecialFolder.h"
#include "foundation/XpSystemInfo.h"
#include "shell/TitleFit.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"

namespace
{

// At most this many characters of the text control's template are used as the format.
constexpr int kMaxTemplateText = 1024;

} // namespace

const wchar_t* const CAboutDlg::kTemplateText = L"%s\nVersion %s";

// Built in code with sizers: the layout follows the texts, so a longer name or version
// is never cut.
CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY,
               WxText::ToWx(XfFormatString(L"Strings/AboutDlgTitle",
                                           XfGetString(L"Strings/ApplicationName"))))
{
    auto* icon = new wxStaticBitmap(this, kIdIcon,
                                    wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX));
    auto* text = new wxStaticText(this, kIdText, wxString(kTemplateText));
    // The label is filled before the sizers run, so SetSizerAndFit measures the final text and not
    // the template.
    text->SetLabel(WxText::ToWx(FormatText(XpString(text->GetLabel().wc_str()))));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(icon, 0, wxALL, 12);
    row->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 12);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    column->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    // Widening follows the fit, which would set the size anew, and centring comes last because it
    // depends on the final size.
    TitleFit::Widen(this);
    CentreOnParent();
}

XpString CAboutDlg::ReadVersionText()
{
    const XpString path = XpFindFileBesideModule(L"version.txt");
    if (path.IsEmpty())
        return XpGetModuleFileVersion(nullptr);
    XpFile file(path);
    XpString line;
    // A file that will not open gives an empty version, whereas a failed read or an empty first
    // line falls back to the module's file version.
    if (file.Open(XP_FILE_READ | XP_FILE_TEXT) != XP_S_OK)
        return XpString();
    const XpError read = file.ReadLine(line);
    file.Close();
    if (read != XP_S_OK || line.IsEmpty())
        return XpGetModuleFileVersion(nullptr);
    return line;
}

XpString CAboutDlg::FormatText(const XpString& templateText)
{
    // A shorter template stays whole; one of 1500 characters loses its last 476.
    const XpString format = templateText.Left(kMaxTemplateText);
    XpString text;
    text.Format(format.GetString(), XfGetString(L"Strings/ApplicationName"), ReadVersionText());
    return text;
}
