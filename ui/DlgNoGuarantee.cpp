/*
 * Puts the question about one picture into a window whose modal result is the answer. The
 * constructor only sets the title and the ways out. The content is built once, by SetFileName or
 * at the latest by ShowModal, because the text contains the file name.
 */
#include "ui/DlgNoGuarantee.h"

#include "foundation/XpPath.h"
#include "shell/XfStrings.h"
#include "ui/SaveQuestionLayout.h"

namespace
{
constexpr int kIconSeveral = 1050;
constexpr int kTextSeveral = 1051;
constexpr int kIconSingle = 1056;
constexpr int kTextSingle = 1057;
} // namespace

DlgNoGuarantee::DlgNoGuarantee(bool singleFile, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(XfGetString(L"Strings/ApplicationName").GetString())),
      singleFile_(singleFile)
{
    // Turns off the Escape handling of wxDialog, so the hook below decides the result.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK,
         [this](wxKeyEvent& event)
         {
             if (event.GetKeyCode() == WXK_ESCAPE)
                 EndModal(kCancel);
             else
                 event.Skip();
         });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(kCancel); });
}

void DlgNoGuarantee::SetFileName(const XpString& path)
{
    XpString title;
    XpString extension;
    XpPathSplit(path, nullptr, &title, &extension);
    fileName_ = title;
    fileName_ += extension;
    Build();
}

XpString DlgNoGuarantee::GetText() const
{
    return XfFormatString(singleFile_ ? L"Strings/NoGuarantee/002Warning"
                                      : L"Strings/NoGuarantee/001Warning",
                          fileName_);
}

void DlgNoGuarantee::Build()
{
    // The label keeps the name of the first build. A later SetFileName changes only what
    // GetFileName and GetText return, so the name has to be set before showing.
    if (built_)
        return;
    built_ = true;
    std::vector<QuestionButton> buttons{{kYes, L"&Yes"}, {kNo, L"&No"}};
    if (!singleFile_)
    {
        buttons.push_back({kYesToAll, L"Yes to &all"});
        buttons.push_back({kNoToAll, L"N&o to all"});
    }
    BuildQuestionLayout(this, singleFile_ ? kIconSingle : kIconSeveral,
                        singleFile_ ? kTextSingle : kTextSeveral, GetText(), buttons);
    FindWindow(kNo)->SetFocus();
}

int DlgNoGuarantee::ShowModal()
{
    Build();
    return wxDialog::ShowModal();
}
