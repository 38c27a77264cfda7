/*
 * Builds the whole question in the constructor and answers through the modal result. The text must
 * be complete before the layout call, which also has to come before the lookups of the buttons by
 * id.
 */
#include "ui/DlgOverwrite.h"

#include <wx/button.h>

#include "shell/XfStrings.h"
#include "ui/SaveQuestionLayout.h"

DlgOverwrite::DlgOverwrite(bool severalFiles, bool copyPossible, bool timeChanged, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(XfGetString(L"Strings/ApplicationName").GetString()))
{
    text_ = XfGetString(severalFiles ? L"Strings/Save/007Multi" : L"Strings/Save/008Single");
    if (timeChanged)
    {
        text_ += L"\n";
        text_ += XfGetString(L"Strings/Save/015DateTimeChange");
    }
    BuildQuestionLayout(
        this, kIconId, kTextId, text_,
        {{kOverwriteInPlace, severalFiles ? L"Write into the files" : L"Write into the file"},
         {kOverwriteCopies, severalFiles ? L"Write copies..." : L"Write a copy..."}});
    // The copy button stays visible but greyed out, so writing in place or cancelling remain.
    if (!copyPossible)
        FindWindow(kOverwriteCopies)->Disable();
    // Escape is left to the hook, which ends with kOverwriteCancel.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK,
         [this](wxKeyEvent& event)
         {
             if (event.GetKeyCode() == WXK_ESCAPE)
                 EndModal(kOverwriteCancel);
             else
                 event.Skip();
         });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(kOverwriteCancel); });
    FindWindow(kOverwriteInPlace)->SetFocus();
}
