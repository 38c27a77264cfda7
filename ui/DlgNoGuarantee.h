#pragma once
// Warns that writing into a file of another maker's camera is not guaranteed and asks
// whether to write it anyway. The form for a save of several files adds "yes to all"
// (1052) and "no to all" (1053); No has the focus. Escape or closing gives 2, which the
// callers take as no.
#include <wx/dialog.h>

#include "foundation/XpString.h"

class DlgNoGuarantee : public wxDialog
{
public:
    DlgNoGuarantee(bool singleFile, wxWindow* parent);

    // Only the file name of the path is shown. Builds the window's content.
    void SetFileName(const XpString& path);
    const XpString& GetFileName() const { return fileName_; }
    XpString GetText() const;

    int ShowModal() override;

    static constexpr int kYes = 6;
    static constexpr int kNo = 7;
    static constexpr int kCancel = 2;
    static constexpr int kYesToAll = 1052;
    static constexpr int kNoToAll = 1053;

private:
    void Build();

    bool singleFile_;
    XpString fileName_;
    bool built_ = false;
};
