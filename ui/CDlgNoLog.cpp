/*
 * Shows a fixed notice with two ways out: OK, left to wxDialog's own handling, and a second button
 * whose id becomes the dialog's result. The caller tells the two apart by that result and does the
 * new search itself.
 */
#include "ui/CDlgNoLog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "ui/DialogEnd.h"

CDlgNoLog::CDlgNoLog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxT("GPS logger"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, kIdIcon,
                                wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxRIGHT, 10);
    row->Add(new wxStaticText(this, wxID_ANY,
                              wxT("No GPS logger was found. Connect the logger and look again.")),
             1, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kIdLookAgain, wxT("Look again")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(column);
    // wxDialog closes by itself only for its standard button ids, so this one needs its own
    // handler.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DialogEnd::End(this, kIdLookAgain); },
        kIdLookAgain);
    Bind(wxEVT_INIT_DIALOG,
         [this](wxInitDialogEvent& event)
         {
             event.Skip();
             // Puts the focus on OK when the dialog opens, since the other button was created
             // first. Skip lets the default initialisation run as well.
             FindWindow(wxID_OK)->SetFocus();
         });
}
