/*
 * Offers a list of time zones in a small panel and reports the chosen bias to a monitor. bias_ is
 * the state that lasts: it starts from the default, the list is filled and set to match it when
 * the panel is shown, and a choice by the user replaces it. The list's entries and the chosen
 * index both refer to the order of TimeZoneChoices::ZoneBiases, so that order has to be the same
 * in filling and choosing.
 */
#include "ui/CDlgTimeZoneFinetune.h"

#include <wx/choice.h>
#include <wx/sizer.h>

#include "model/ITimeZoneFinetuneMonitor.h"
#include "shell/TimeZoneLists.h"
#include "shell/TitleFit.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/PanelPlacement.h"
#include "ui/TimeZoneChoices.h"

CDlgTimeZoneFinetune::CDlgTimeZoneFinetune(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, WxText::ToWx(XfGetString(L"Strings/FinetuneDlgTitle/Zone")),
               wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      bias_(ReadDefaultBias())
{
    combo_ = new wxChoice(this, kIdZone, wxDefaultPosition, wxSize(160, -1));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(combo_, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    TitleFit::Widen(this);
    CentreOnScreen();

    combo_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ChooseZone(combo_->GetSelection()); });
    Bind(wxEVT_SHOW, &CDlgTimeZoneFinetune::OnShow, this);
    // Closing only hides the panel, so the chosen bias is kept for the next time.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    Bind(wxEVT_CHAR_HOOK,
         [](wxKeyEvent& event)
         {
             // Enter is swallowed here, and other keys go on to the list.
             if (event.GetKeyCode() != WXK_RETURN && event.GetKeyCode() != WXK_NUMPAD_ENTER)
                 event.Skip();
         });
}

void CDlgTimeZoneFinetune::LoadDefaultBias()
{
    // Changes the value only: the list follows when the panel is next shown, and the monitor is
    // not told.
    bias_ = ReadDefaultBias();
}

bool CDlgTimeZoneFinetune::LoadPlacement(XpRegistry* key)
{
    return PanelPlacement::Load(this, key, L"TimeZoneDlgPlacement");
}

void CDlgTimeZoneFinetune::SavePlacement(XpRegistry* key)
{
    PanelPlacement::Save(this, key, L"TimeZoneDlgPlacement");
}

void CDlgTimeZoneFinetune::FillZoneCombo()
{
    const std::vector<int> biases = TimeZoneChoices::ZoneBiases();
    for (size_t index = 0; index < biases.size(); ++index)
    {
        // Entries are added only while the list is shorter than the biases, so the first call
        // fills it and later ones just move the selection. A bias that is not among them leaves
        // the selection as it was.
        if (combo_->GetCount() < biases.size())
            combo_->Append(WxText::ToWx(TimeZoneChoices::Format(biases[index])));
        if (biases[index] == bias_)
            combo_->SetSelection(static_cast<int>(index));
    }
}

void CDlgTimeZoneFinetune::ChooseZone(int index)
{
    const std::vector<int> biases = TimeZoneChoices::ZoneBiases();
    // Rejects the -1 that wxChoice returns when nothing is selected, as well as an index past the
    // end; bias_ then stays as it is.
    if (index < 0 || index >= static_cast<int>(biases.size()))
        return;
    bias_ = biases[static_cast<size_t>(index)];
    if (monitor_ != nullptr)
        monitor_->OnTimeZoneFinetune(-1, bias_);
}

void CDlgTimeZoneFinetune::OnShow(wxShowEvent& event)
{
    event.Skip();
    // The list is shown and hidden together with the panel, and filled only on showing, so a bias
    // loaded meanwhile is picked up.
    combo_->Show(event.IsShown());
    if (event.IsShown())
        FillZoneCombo();
}
