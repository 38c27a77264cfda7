/*
 * Shows the state of an import that runs on other threads. Calls from the importer hand their work
 * to the UI thread through CWindowRegistry::RunOnUi, so the controls are touched only there. The
 * end of the import and the two fatal errors close the window through DialogEnd::End.
 */
#include "ui/DlgProgressImportLog.h"

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/DialogEnd.h"

DlgProgressImportLog::DlgProgressImportLog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxT("Importing logs"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX)
{
    bar_ = new wxGauge(this, kIdBar, 1000, wxDefaultPosition, wxSize(280, -1));
    counter_ = new wxStaticText(this, kIdCounter, wxString());
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(counter_, 0, wxALL, 10);
    column->Add(bar_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);

    // Not skipping the event swallows the key, so these three keys reach neither the dialog nor a
    // control.
    Bind(wxEVT_CHAR_HOOK,
         [](wxKeyEvent& event)
         {
             const int key = event.GetKeyCode();
             if (key != WXK_ESCAPE && key != WXK_RETURN && key != WXK_NUMPAD_ENTER)
                 event.Skip();
         });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { DialogEnd::End(this, wxID_CANCEL); });
}

void DlgProgressImportLog::PostProgress(int position)
{
    // The gauge runs to 1000, ten steps a percent: 37 sets 370, while 140 is cut to 100 and sets
    // 1000.
    const int clamped = position < 0 ? 0 : (position > 100 ? 100 : position);
    CWindowRegistry::RunOnUi(this, [this, clamped] { bar_->SetValue(clamped * 10); });
}

void DlgProgressImportLog::PostFileCount(int done, int count)
{
    CWindowRegistry::RunOnUi(this, [this, done, count]
                             { counter_->SetLabel(wxString::Format(wxT("%d/%d"), done, count)); });
}

int DlgProgressImportLog::GetBarValue() const
{
    return bar_->GetValue();
}

wxString DlgProgressImportLog::GetCounterText() const
{
    return counter_->GetLabel();
}

void DlgProgressImportLog::OnImportEnd(const std::vector<XpString>&, int)
{
    // A finished import gives the same result as closing the window; only the error codes differ.
    CWindowRegistry::RunOnUi(this, [this] { DialogEnd::End(this, wxID_CANCEL); });
}

void DlgProgressImportLog::OnImportError(const ImportError* error)
{
    // Other errors leave the window open and the import's progress visible. The lambda takes the
    // code by value, so it does not depend on how long the error object lives.
    if (error == nullptr || (error->code != kErrorAccessDenied && error->code != kErrorDiskFull))
        return;
    const int code = error->code;
    CWindowRegistry::RunOnUi(this, [this, code] { DialogEnd::End(this, code); });
}
