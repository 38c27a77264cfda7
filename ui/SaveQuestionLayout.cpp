/*
 * Fills a caller's dialog from nested sizers and then positions it over its owner. The dialog is
 * fitted to its content before it is centred, because the centring reads its final size.
 */
#include "ui/SaveQuestionLayout.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "shell/WxText.h"

namespace
{
constexpr int kTextWidth = 360;
}

void BuildQuestionLayout(wxDialog* dialog, int iconId, int textId, const XpString& text,
                         const std::vector<QuestionButton>& buttons)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap icon = wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX);
    // A theme may supply no such icon; the text then takes the whole upper row.
    if (icon.IsOk())
        top->Add(new wxStaticBitmap(dialog, iconId, icon), 0, wxALL, 8);
    auto* label = new wxStaticText(dialog, textId, WxText::ToWx(text));
    label->Wrap(kTextWidth);
    top->Add(label, 1, wxALL | wxEXPAND, 8);
    column->Add(top, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    for (const QuestionButton& button : buttons)
    {
        auto* control = new wxButton(dialog, button.id, wxString(button.caption));
        // The id is copied for the handler, which runs long after the loop variable has gone out
        // of scope.
        const int id = button.id;
        control->Bind(wxEVT_BUTTON, [dialog, id](wxCommandEvent&) { dialog->EndModal(id); });
        row->Add(control, 0, wxALL, 4);
    }
    column->Add(row, 0, wxALL | wxEXPAND, 4);
    dialog->SetSizerAndFit(column);
    CentreOnOwnerWindow(dialog);
}

// A question asked from a pane belongs over the window the user sees, not over the pane:
// centred on a pane at the window's edge it would reach past that edge.
void CentreOnOwnerWindow(wxDialog* dialog)
{
    wxWindow* owner =
        dialog->GetParent() != nullptr ? wxGetTopLevelParent(dialog->GetParent()) : nullptr;
    if (owner == nullptr)
    {
        dialog->Centre();
        return;
    }
    const wxRect area = owner->GetScreenRect();
    const wxSize size = dialog->GetSize();
    // An owner at x 100 and 800 wide puts a 400 wide dialog at 100 + 200 = 300. A dialog wider
    // than its owner reaches equally far past both sides.
    dialog->Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
}
