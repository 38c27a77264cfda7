/*
 * Asks for confirmation with a sentence that is shortened to the width the layout gave it, and
 * keeps the check box's state in the user's settings. The constructor lays out the controls first,
 * then measures and sets the sentence through FitText, then loads the stored choice. Confirm and
 * Decline settle recycle_, which the caller reads once the dialog has ended.
 */
#include "ui/CDlgLogDeleteConfirm.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "shell/CStaticEx.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/DialogEnd.h"
#include "ui/UiSettings.h"

namespace
{

const wchar_t kKey[] = L"Strings/LogDeleteConfirmDlg/DisplayInfo";
// Single line, no prefix, end and word ellipsis.
constexpr unsigned kDrawFormat = 0x48820;
constexpr int kTextWidth = 360;

} // namespace

CDlgLogDeleteConfirm::CDlgLogDeleteConfirm(const XpString& logName, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, WxText::ToWx(XfGetString(L"Strings/ApplicationName")),
               wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX)
{
    auto* icon = new wxStaticBitmap(this, kIdIcon,
                                    wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
    text_ = new CStaticEx(this, kIdText, wxString(), wxDefaultPosition, wxSize(kTextWidth, -1));
    text_->SetDrawFormat(kDrawFormat);
    text_->SetOwnerDraw(true);
    check_ = new wxCheckBox(this, kIdMoveToTrash, wxT("Move the log file to the trash"));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(icon, 0, wxRIGHT, 10);
    row->Add(text_, 1, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 10);
    column->Add(check_, 0, wxLEFT | wxRIGHT, 10);
    column->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);

    // The sizer has to have run by now, because the sentence is fitted to the control's final
    // width. The font is set on the DC so that the measuring does not depend on the DC's initial
    // font.
    wxClientDC dc(text_);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int width = text_->GetSize().GetWidth();
    const XpString shown = FitText(
        logName, width, [](const XpString& name) { return XfFormatString(kKey, name); },
        [&dc](const XpString& text) { return dc.GetTextExtent(WxText::ToWx(text)).GetWidth(); });
    text_->SetText(shown.GetString());

    // Until a button is pressed, recycle_ holds the stored choice.
    recycle_ = ReadMoveToGarbageBox();
    check_->SetValue(recycle_);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Confirm(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Decline(); }, wxID_CANCEL);
}

// Works on the name alone, so the words around it stay whole. With a format that adds nothing, one
// unit per character and maxWidth 6, "Track01" measures 7; the cuts then give 9, 8, 7 and 6, and
// "Tr..." with 5 is the first below 6. The full name may equal maxWidth, but a shortened one has
// to be narrower. If nothing fits, the result is the sentence with "..." alone; an empty name
// comes back formatted, whatever its width.
XpString CDlgLogDeleteConfirm::FitText(const XpString& name, int maxWidth,
                                       const std::function<XpString(const XpString&)>& format,
                                       const std::function<int(const XpString&)>& measure)
{
    XpString text = format(name);
    if (measure(text) <= maxWidth)
        return text;
    XpString shortened = name;
    while (!shortened.IsEmpty())
    {
        shortened = shortened.Left(shortened.GetLength() - 1);
        text = format(shortened + XpString(L"..."));
        if (measure(text) < maxWidth)
            break;
    }
    return text;
}

bool CDlgLogDeleteConfirm::ReadMoveToGarbageBox()
{
    // A missing value reads as 0, so the box starts unticked; a nonzero value ticks it.
    return UiSettings::ReadDword(L"MoveToGarbageBox", 0) != 0;
}

XpString CDlgLogDeleteConfirm::GetShownText() const
{
    return WxText::FromWx(text_->GetText());
}

void CDlgLogDeleteConfirm::Confirm()
{
    // The choice is stored only on this path, so ticking the box and then cancelling leaves the
    // setting as it was.
    recycle_ = check_->GetValue();
    UiSettings::WriteDword(L"MoveToGarbageBox", recycle_ ? 1 : 0);
    DialogEnd::End(this, wxID_OK);
}

void CDlgLogDeleteConfirm::Decline()
{
    // Clears the value loaded from the settings, so that a caller who reads it after Cancel gets
    // false even when the stored choice is on.
    recycle_ = false;
    DialogEnd::End(this, wxID_CANCEL);
}
