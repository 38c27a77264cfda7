#pragma once
// The shared look of the save questions: the exclamation icon beside a wrapped text,
// with a row of buttons below, each ending the dialog with its own id.
#include <utility>
#include <vector>

#include "foundation/XpString.h"

class wxDialog;

struct QuestionButton
{
    int id;
    const wchar_t* caption;
};

void BuildQuestionLayout(wxDialog* dialog, int iconId, int textId, const XpString& text,
                         const std::vector<QuestionButton>& buttons);
// Centres the dialog over the top-level window of its parent (the screen without one).
void CentreOnOwnerWindow(wxDialog* dialog);
