/*
 * Shows one log's properties and lets the name and time zone be edited on a private copy of its
 * record. SetLogRecord must run before the dialog is shown: it takes the copy and fills controls
 * that the constructor left empty. Picking another zone redraws the two times but leaves the copy
 * as it is. Confirm puts the name and zone into the copy and ends the dialog, after which the
 * caller fetches it with GetLogRecord.
 */
#include "ui/DlgLogEdit.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/XpDateTime.h"
#include "foundation/XpPath.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/DialogEnd.h"
#include "ui/TimeZoneChoices.h"

namespace
{

void AddRow(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, wxWindow* value)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(value, 1, wxEXPAND);
}

} // namespace

DlgLogEdit::DlgLogEdit(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX)
{
    name_ = new wxTextCtrl(this, kIdName, wxString(), wxDefaultPosition, wxSize(260, -1));
    name_->SetMaxLength(kNameLimit);
    fileName_ = new wxStaticText(this, kIdFileName, wxString());
    folder_ = new wxStaticText(this, kIdFolder, wxString());
    start_ = new wxStaticText(this, kIdStart, wxString());
    end_ = new wxStaticText(this, kIdEnd, wxString());
    zone_ = new wxChoice(this, kIdZone);
    const std::vector<int> biases = TimeZoneChoices::ZoneBiases();
    for (int bias : biases)
        zone_->Append(WxText::ToWx(TimeZoneChoices::Format(bias)));

    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    AddRow(this, grid, wxT("Name:"), name_);
    AddRow(this, grid, wxT("File:"), fileName_);
    AddRow(this, grid, wxT("Folder:"), folder_);
    AddRow(this, grid, wxT("Start:"), start_);
    AddRow(this, grid, wxT("End:"), end_);
    AddRow(this, grid, wxT("Time zone:"), zone_);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 8);
    column->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    // The zone list was filled in the order of ZoneBiases, so the handlers can use the selection
    // as an index into a freshly fetched list.
    zone_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTimeZoneSelChange(); });
    // The handler does not skip the event, so the standard OK handling does not run and Confirm
    // itself has to end the dialog.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Confirm(); }, wxID_OK);
}

// The bias is in minutes and is subtracted: 300 gives 18000 / 86400.0 = 0.2083 days, five hours
// earlier, and -60 gives one hour later. The divisor must stay a floating-point number, as integer
// division would turn a bias of less than a day into 0.
XpString DlgLogEdit::FormatLocalTime(double days, int biasMinutes)
{
    return XpDateTime(days - biasMinutes * 60 / 86400.0).Format(0, 2, false);
}

void DlgLogEdit::SetLogRecord(const LogHeader& record)
{
    record_ = record;
    XpString folder = XpPathGetFolder(record_.GetPath());
    XpPathRemoveBackslash(folder);
    const XpString fileName = XpPathGetFileName(record_.GetPath());
    fileName_->SetLabel(WxText::ToWx(fileName));
    folder_->SetLabel(WxText::ToWx(folder));
    start_->SetLabel(WxText::ToWx(FormatLocalTime(record_.startTime, record_.bias)));
    end_->SetLabel(WxText::ToWx(FormatLocalTime(record_.endTime, record_.bias)));
    name_->ChangeValue(WxText::ToWx(record_.GetName()));
    SetTitle(WxText::ToWx(XfFormatString(L"Strings/LogEditDlgTitle", fileName)));
    // Setting the selection in code sends no choice event, so the times had to be written above
    // with the record's own bias.
    zone_->SetSelection(TimeZoneChoices::IndexOf(TimeZoneChoices::ZoneBiases(), record_.bias));
}

void DlgLogEdit::OnTimeZoneSelChange()
{
    const std::vector<int> biases = TimeZoneChoices::ZoneBiases();
    const int selection = zone_->GetSelection();
    if (selection < 0 || selection >= static_cast<int>(biases.size()))
        return;
    const int bias = biases[static_cast<size_t>(selection)];
    start_->SetLabel(WxText::ToWx(FormatLocalTime(record_.startTime, bias)));
    end_->SetLabel(WxText::ToWx(FormatLocalTime(record_.endTime, bias)));
}

void DlgLogEdit::Confirm()
{
    // A name left as shown keeps its own bytes, also those shown in a readable stand-in.
    const bool unchanged = name_->GetValue() == WxText::ToWx(record_.GetName());
    XpString name = unchanged ? record_.GetName() : WxText::FromWx(name_->GetValue());
    // The stored text is held to the limit here too, whatever length the control or the conversion
    // gave.
    if (name.GetLength() > kNameLimit)
        name = name.Left(kNameLimit);
    record_.SetName(name);
    const std::vector<int> biases = TimeZoneChoices::ZoneBiases();
    const int selection = zone_->GetSelection();
    // With no valid selection the record keeps the bias it came with.
    if (selection >= 0 && selection < static_cast<int>(biases.size()))
        record_.bias = biases[static_cast<size_t>(selection)];
    DialogEnd::End(this, wxID_OK);
}
