/*
 * Builds and updates a progress dialog that the user cannot dismiss. CreateProgressDialog lays out
 * the controls under fixed ids, and SetProgressCounter later finds them by those ids, so no
 * pointers are kept.
 */
#include "ui/ProgressDialogLayout.h"

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/SaveQuestionLayout.h"

bool CreateProgressDialog(wxDialog* dialog, wxWindow* parent, const XpString& caption)
{
    if (!dialog->Create(parent, wxID_ANY,
                        wxString(XfGetString(L"Strings/ApplicationName").GetString()),
                        wxDefaultPosition, wxDefaultSize, wxCAPTION))
        return false;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(dialog, kProgressCaptionId, WxText::ToWx(caption)), 0,
                wxALL | wxEXPAND, 8);
    // The label starts empty, so the fixed width and wxST_NO_AUTORESIZE keep room for later
    // counts.
    column->Add(new wxStaticText(dialog, kProgressCounterId, wxString(), wxDefaultPosition,
                                 wxSize(240, -1), wxALIGN_RIGHT | wxST_NO_AUTORESIZE),
                0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    auto* bar = new wxGauge(dialog, kProgressBarId, 100, wxDefaultPosition, wxSize(240, -1));
    column->Add(bar, 0, wxALL | wxEXPAND, 8);
    // Fitting comes before centring, which needs the final size.
    dialog->SetSizerAndFit(column);
    // The questions of a save are asked over this dialog and centred on it.
    CentreOnOwnerWindow(dialog);
    MakeUncancellable(dialog);
    return true;
}

int ProgressPercent(int done, int total)
{
    if (total <= 0 || done <= 0)
        return 0;
    if (done >= total)
        return 100;
    // Widened before multiplying, since 30000000 * 100 exceeds a 32-bit int. The division rounds
    // down: 2 of 3 gives 66, and 999 of 1000 stays at 99.
    return static_cast<int>(static_cast<long long>(done) * 100 / total);
}

void SetProgressCounter(wxDialog* dialog, int done, int total)
{
    // A missing control gives null from the cast and is skipped.
    if (auto* counter = dynamic_cast<wxStaticText*>(dialog->FindWindow(kProgressCounterId)))
        counter->SetLabel(
            wxString(XfFormatString(L"StringFormat/NumPerNum", done, total).GetString()));
    if (auto* bar = dynamic_cast<wxGauge*>(dialog->FindWindow(kProgressBarId)))
        bar->SetValue(ProgressPercent(done, total));
}

void MakeUncancellable(wxDialog* dialog)
{
    dialog->SetEscapeId(wxID_NONE);
    dialog->SetAffirmativeId(wxID_NONE);
    dialog->Bind(wxEVT_CHAR_HOOK,
                 [](wxKeyEvent& event)
                 {
                     const int key = event.GetKeyCode();
                     // Returning without Skip consumes the key, so neither the dialog nor its
                     // controls see it.
                     if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
                         return;
                     event.Skip();
                 });
    dialog->Bind(wxEVT_CLOSE_WINDOW,
                 [](wxCloseEvent& event)
                 {
                     // A close that cannot be vetoed is passed on to the default handling.
                     if (event.CanVeto())
                         event.Veto();
                     else
                         event.Skip();
                 });
}
