/*
 * Shows the licence text in a read-only box, with a choice that switches between its two
 * languages. The constructor fills in the first text itself and binds the handler last; from then
 * on OnLanguageChange swaps the text by the selected index.
 */
#include "ui/CDlgEula.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "shell/WxText.h"
#include "shell/XfStrings.h"

namespace
{

// The keys are spelled as the strings file has them.
const wchar_t kFirstText[] = L"Eula/Text/JapneseText";
const wchar_t kSecondText[] = L"Eula/Text/EnglishText";

} // namespace

CDlgEula::CDlgEula(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, WxText::ToWx(XfGetString(L"Strings/ApplicationName")),
               wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    language_ = new wxChoice(this, kIdLanguage);
    text_ = new wxTextCtrl(this, kIdText, wxString(), wxDefaultPosition, wxSize(520, 360),
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(language_, 0, wxALL, 8);
    column->Add(text_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(CreateSeparatedButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    shown_ = WxText::ToWx(XfGetString(kFirstText));
    // ChangeValue sends no text event, unlike SetValue.
    text_->ChangeValue(shown_);
    if (language_->IsEmpty())
    {
        // The order of these entries fixes the indices that OnLanguageChange tests: 0 for
        // kFirstText, 1 for kSecondText.
        language_->Append(WxText::ToWx(XfGetString(L"Eula/Language/Japnese")));
        language_->Append(WxText::ToWx(XfGetString(L"Eula/Language/English")));
        language_->SetSelection(0);
    }
    language_->Bind(wxEVT_CHOICE,
                    [this](wxCommandEvent&) { OnLanguageChange(language_->GetSelection()); });
}

void CDlgEula::OnLanguageChange(int selection)
{
    // Any other index, such as wxNOT_FOUND, leaves the text as it is.
    if (selection == 0)
        shown_ = WxText::ToWx(XfGetString(kFirstText));
    else if (selection == 1)
        shown_ = WxText::ToWx(XfGetString(kSecondText));
    text_->ChangeValue(shown_);
}

wxString CDlgEula::GetShownText() const
{
    return text_->GetValue();
}
