#include "ui/DlgImport.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "foundation/XpDir.h"
#include "foundation/XpPathStatus.h"
#include "shell/NumberText.h"
#include "shell/TimeZoneLists.h"
#include "shell/WxText.h"
#include "ui/DialogEnd.h"
#include "ui/DlgTimeZoneSetting.h"
#include "ui/UiSettings.h"

DlgImport::DlgImport(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxT("Import logs"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX),
      daylight_(ReadUseDaylightBias())
{
    space_ = new wxStaticText(this, kIdDriveSpace, wxString());
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, wxT("Import the logs found on the GPS logger?")),
                0, wxALL, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, wxT("Free space on the logger:")), 0, wxRIGHT, 6);
    row->Add(space_, 1);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    column->Add(new wxButton(this, kIdSettings, wxT("Settings...")), 0, wxALL, 10);
    column->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);

    Bind(wxEVT_INIT_DIALOG,
         [this](wxInitDialogEvent& event)
         {
             event.Skip();
             InitControls();
             if (wxWindow* ok = FindWindow(wxID_OK))
                 ok->SetFocus();
         });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnTimeZoneSetting(); }, kIdSettings);
}

DlgImport::~DlgImport() = default;

// "84% (213 GB of 252 GB)": how much of the logger is free, then its free and whole size.
XpString DlgImport::FormatDriveSpace(uint64_t freeBytes, uint64_t totalBytes)
{
    if (totalBytes == 0)
        return XpString();
    const int percent =
        static_cast<int>(static_cast<double>(freeBytes) / static_cast<double>(totalBytes) * 100.0);
    XpString text;
    text.Format(L"%d%% (%s of %s)", percent, SizeText(freeBytes), SizeText(totalBytes));
    return text;
}

void DlgImport::InitControls()
{
    int64_t total = 0;
    int64_t used = 0;
    // The drive's whole free space, blocks kept for the system included: it tells how
    // full the logger is, which is not what one user may still write on it.
    if (XpGetPathStatus(root_).IsFolder() && XpDir(root_).GetDiskSpace(&total, &used, nullptr))
    {
        const XpString text =
            FormatDriveSpace(static_cast<uint64_t>(total - used), static_cast<uint64_t>(total));
        if (!text.IsEmpty())
        {
            space_->SetLabel(WxText::ToWx(text));
            // The text arrives after the dialog took its size: grow to show it whole.
            if (wxSizer* sizer = GetSizer())
                sizer->SetSizeHints(this);
        }
    }
    deleteLogs_ = UiSettings::ReadDword(L"DeleteLogs", 1) != 0;
    bias_ = UiSettings::SystemStandardBias();
}

void DlgImport::OnTimeZoneSetting()
{
    DlgTimeZoneSetting dialog(this);
    settings_ = &dialog;
    const int answer = dialog.ShowModal();
    settings_ = nullptr;
    // The logger went while the settings were open: this dialog ends now that the
    // settings' own loop has returned (a modal loop can only be left from inside it).
    if (removed_)
    {
        DialogEnd::End(this, wxID_CANCEL);
        return;
    }
    if (answer != wxID_OK)
        return;
    bias_ = dialog.GetBias();
    daylight_ = dialog.GetSummerTime();
    deleteLogs_ = dialog.GetDeleteLogs();
}

void DlgImport::CloseForRemoval()
{
    // Nested modal loops unwind innermost first: with the settings open only they are
    // ended here, and this dialog follows once they have returned.
    removed_ = true;
    if (settings_ != nullptr && settings_->IsModal())
    {
        settings_->EndModal(wxID_CANCEL);
        return;
    }
    DialogEnd::End(this, wxID_CANCEL);
}
