/*
 * Builds a small modal prompt, an icon and a wrapped text above two buttons, and turns a press of
 * Import into a message to the application's top window. The dialog does no importing itself:
 * OnImport only ends it and posts the request. Cancel has no handler here and is left to wxDialog.
 */
#include "ui/CDlgImportContent.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "shell/CWindowRegistry.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/DialogEnd.h"
#include "ui/MessageIds.h"

namespace
{

// The key is the last part of the path: Text(L"Title") reads "Strings/ImportContentDlg/Title".
wxString Text(const wchar_t* key)
{
    return WxText::ToWx(XfGetString(XpString(L"Strings/ImportContentDlg/") + key));
}

} // namespace

CDlgImportContent::CDlgImportContent(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Text(L"Title"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, kIdIcon,
                                wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxRIGHT, 10);
    // Shown whether or not a logger is connected: Import takes the logger's logs when
    // there is one, else it opens the choice of log files.
    auto* text = new wxStaticText(this, kIdText, Text(L"Text"));
    // Wrapping has to come before SetSizerAndFit, which takes the dialog's height from the wrapped
    // lines; FromDIP scales the 360 to the display.
    text->Wrap(FromDIP(360));
    row->Add(text, 1, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kIdImport, Text(L"Import")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(column);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnImport(); }, kIdImport);
}

void CDlgImportContent::OnImport()
{
    DialogEnd::End(this, wxID_OK);
    // Without an application object or a top window the request is dropped, and the dialog still
    // ends with wxID_OK.
    if (wxTheApp != nullptr && wxTheApp->GetTopWindow() != nullptr)
        CWindowRegistry::Post(wxTheApp->GetTopWindow(), kMsgStartImport, kStartImportFromLogger, 0);
}
