#include "ui/CDlgImportContent.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "shell/CWindowRegistry.h"
#include "ui/DialogEnd.h"

CDlgImportContent::CDlgImportContent(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxT("GPS logger"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, kIdIcon,
                                wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxRIGHT, 10);
    row->Add(
        new wxStaticText(this, wxID_ANY, wxT("A GPS logger is connected. Import its logs now?")), 1,
        wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kIdImport, wxT("Import")), 0, wxRIGHT, 6);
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
    if (wxTheApp != nullptr && wxTheApp->GetTopWindow() != nullptr)
        CWindowRegistry::Post(wxTheApp->GetTopWindow(), kMessageStartImport, kStartImportFromLogger,
                              0);
}
