/*
 * Edits three stored import settings. InitControls loads them into the members and the controls,
 * and Confirm takes the controls back into the members and writes them out. Cancelling writes
 * nothing, and the getters then still give the loaded values. The rows of the zone list stand in
 * the order of StandardBiases, so a row number is also the index of its bias.
 */
#include "ui/DlgTimeZoneSetting.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "shell/TimeZoneLists.h"
#include "shell/WxText.h"
#include "ui/DialogEnd.h"
#include "ui/TimeZoneChoices.h"
#include "ui/UiSettings.h"

DlgTimeZoneSetting::DlgTimeZoneSetting(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxT("Import settings"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX)
{
    combo_ = new wxChoice(this, kIdZone, wxDefaultPosition, wxSize(160, -1));
    summerBox_ = new wxCheckBox(this, kIdSummerTime, wxT("Recorded in summer time"));
    deleteBox_ =
        new wxCheckBox(this, kIdDeleteLogs, wxT("Delete the logs on the logger after importing"));
    auto* zone = new wxBoxSizer(wxHORIZONTAL);
    zone->Add(new wxStaticText(this, wxID_ANY, wxT("Time zone of the logs:")), 0,
              wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    zone->Add(combo_, 1);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(zone, 0, wxEXPAND | wxALL, 8);
    column->Add(summerBox_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(deleteBox_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    Bind(wxEVT_INIT_DIALOG, &DlgTimeZoneSetting::OnInitDialog, this);
    // The event is not skipped, so the OK handling of wxDialog does not run as well; Confirm ends
    // the dialog itself.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Confirm(); }, wxID_OK);
}

bool DlgTimeZoneSetting::ReadDeleteLogs()
{
    // Deleting is the default: only a stored 0 turns it off.
    return UiSettings::ReadDword(L"DeleteLogs", 1) != 0;
}

bool DlgTimeZoneSetting::ReadSummerTime()
{
    return UiSettings::ReadDword(L"SummerTime", 0) != 0;
}

void DlgTimeZoneSetting::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip();
    InitControls();
    auto* owner = wxDynamicCast(GetParent(), wxTopLevelWindow);
    // With a minimised owner, or a parent that is no top-level window, the dialog is not centred.
    if (owner != nullptr && !owner->IsIconized())
        CentreOnParent();
}

void DlgTimeZoneSetting::InitControls()
{
    deleteLogs_ = ReadDeleteLogs();
    summerTime_ = ReadSummerTime();
    bias_ = ReadDefaultBias();
    deleteBox_->SetValue(deleteLogs_);
    summerBox_->SetValue(summerTime_);
    // Needed because this runs on every show; the zones would otherwise be listed twice.
    combo_->Clear();
    const std::vector<int> biases = TimeZoneChoices::StandardBiases();
    for (int bias : biases)
        combo_->Append(WxText::ToWx(TimeZoneChoices::Format(bias)));
    combo_->SetSelection(TimeZoneChoices::IndexOf(biases, bias_));
}

void DlgTimeZoneSetting::Confirm()
{
    deleteLogs_ = deleteBox_->GetValue();
    summerTime_ = summerBox_->GetValue();
    // With no zone selected (the stored bias is in no list) the bias read at start stays.
    const std::vector<int> biases = TimeZoneChoices::StandardBiases();
    // No selection gives -1, which the range test rejects. Row 2, for example, takes biases[2].
    const int selection = combo_->GetSelection();
    if (selection >= 0 && selection < static_cast<int>(biases.size()))
        bias_ = biases[static_cast<size_t>(selection)];
    UiSettings::WriteDword(L"DeleteLogs", deleteLogs_ ? 1 : 0);
    UiSettings::WriteDword(L"SummerTime", summerTime_ ? 1 : 0);
    // The setting is unsigned, so a negative bias wraps: -60 is stored as 4294967236 and has to be
    // converted back to a signed value when read.
    UiSettings::WriteDword(L"DefaultBias", static_cast<uint32_t>(bias_));
    DialogEnd::End(this, wxID_OK);
}
