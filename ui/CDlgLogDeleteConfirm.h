#pragma once
// Asks before a log leaves the list, with a check box to move its file to the trash too.
// The sentence names the log on one line, the name cut with "..." when it does not fit.
// Built in code.

#include <functional>

#include <wx/dialog.h>

#include "foundation/XpString.h"

class CStaticEx;
class wxCheckBox;

class CDlgLogDeleteConfirm : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdIcon = 1176,
        kIdText = 1177,
        kIdMoveToTrash = 1178
    };

    CDlgLogDeleteConfirm(const XpString& logName, wxWindow* parent);

    bool GetMoveToGarbageBox() const { return recycle_; }
    // OK and Cancel as the buttons give them.
    void Confirm();
    void Decline();

    // The sentence for the name, narrower than maxWidth when it can be: the name is cut
    // one character at a time and ends with "..."; it stops when the name is used up.
    static XpString FitText(const XpString& name, int maxWidth,
                            const std::function<XpString(const XpString&)>& format,
                            const std::function<int(const XpString&)>& measure);
    static bool ReadMoveToGarbageBox();

    XpString GetShownText() const;

private:
    CStaticEx* text_ = nullptr;
    wxCheckBox* check_ = nullptr;
    bool recycle_ = false;
};
