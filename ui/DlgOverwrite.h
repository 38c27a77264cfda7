#pragma once
// Asked before a save: write the positions into the picture files themselves (1064) or
// into copies in a new folder (1065). Escape or closing gives kOverwriteCancel: nothing
// is saved.
#include <wx/dialog.h>

#include "foundation/XpString.h"

constexpr int kOverwriteInPlace = 1064;
constexpr int kOverwriteCopies = 1065;
constexpr int kOverwriteCancel = 2;

class DlgOverwrite : public wxDialog
{
public:
    // severalFiles: the whole content list rather than one picture; copyPossible enables
    // 1065; timeChanged adds the note that the fine-tuned times are not written.
    DlgOverwrite(bool severalFiles, bool copyPossible, bool timeChanged, wxWindow* parent);

    // The question as built, before the label wraps it.
    const XpString& GetText() const { return text_; }

    static constexpr int kIconId = 1060;
    static constexpr int kTextId = 1062;

private:
    XpString text_;
};
