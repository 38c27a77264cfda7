/*
 * Fills two text fields with a proposed parent folder and folder name, then turns the confirmed
 * pair into one target path. ShowModal fills the fields through InitControls; the OK handler reads
 * them back into name_ and parentFolder_ and closes the dialog only if the name is valid.
 * GetTargetFolder joins those members, not the fields, so its result stands for the user's choice
 * only after wxID_OK. Text passes through ReadControl and WriteControl, which keep a name intact
 * even when the field can't show it exactly.
 */
#include "ui/DlgDuplicateSave.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSpecialFolder.h"
#include "shell/CMessageQueue.h"
#include "shell/WxText.h"
#include "shell/XfRegistryAccess.h"
#include "shell/XfStrings.h"
#include "ui/SaveQuestionLayout.h"

namespace
{

constexpr int kReadLimit = 259;
constexpr int kPicturesFolder = 1;
constexpr int kDocumentsFolder = 4;
const wchar_t* const kSettingsKey = L"Settings";
const wchar_t* const kCreateFolderValue = L"CreateFolder";

// A name whose bytes are not UTF-8 is shown in a readable stand-in; while the user leaves
// the field as it was shown, the field still means the name itself.
class WrittenValue : public wxClientData
{
public:
    explicit WrittenValue(const XpString& value) : value_(value), shown_(WxText::ToWx(value)) {}
    // Compares text, not edits: a field that was changed and then typed back to the shown form
    // counts as untouched and yields the original name again.
    bool Shows(const wxString& current) const { return current == shown_; }
    const XpString& Value() const { return value_; }

private:
    XpString value_;
    wxString shown_;
};

// Returns the stored original while the field still shows it, otherwise the typed text, cut to
// kReadLimit characters in both cases. An id that is no text control gives an empty string.
XpString ReadControl(wxWindow* dialog, int id)
{
    auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    if (text == nullptr)
        return XpString();
    const auto* written = static_cast<WrittenValue*>(text->GetClientObject());
    if (written != nullptr && written->Shows(text->GetValue()))
        return written->Value().Left(kReadLimit);
    return XpString(text->GetValue().Left(kReadLimit).wc_str());
}

void WriteControl(wxWindow* dialog, int id, const XpString& value)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)))
    {
        // The control owns the client object and deletes the one before it, so repeated writes
        // don't leak. ChangeValue, unlike SetValue, sends no text event.
        text->SetClientObject(new WrittenValue(value));
        text->ChangeValue(WxText::ToWx(value));
    }
}

// An absent key and an absent value both come back as an empty string, which DefaultParentFolder
// takes as nothing remembered. The key is released on the path that opened it.
XpString StoredParentFolder()
{
    XpRegistry* settings = XfOpenAppSubKey(kSettingsKey);
    if (settings == nullptr)
        return XpString();
    const XpString folder = settings->GetString(kCreateFolderValue, XpString());
    XpRegistry::Release(settings);
    return folder;
}

void StoreParentFolder(const XpString& folder)
{
    XpRegistry* settings = XfCreateAppSubKey(kSettingsKey);
    if (settings == nullptr)
        return;
    settings->SetString(kCreateFolderValue, folder);
    XpRegistry::Release(settings);
}

} // namespace

DlgDuplicateSave::DlgDuplicateSave(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, WxText::ToWx(XfGetString(L"Strings/ApplicationName")))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, wxSize(6, 6));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Folder name:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* name = new wxTextCtrl(this, kNameId, wxString(), wxDefaultPosition, wxSize(280, -1));
    name->SetMaxLength(kNameLimit);
    grid->Add(name, 1, wxEXPAND);
    // Fills the third cell of the first row, which has no button; without it the "Save in:" label
    // would move up and shift the second row by one column.
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, "Save in:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, kParentId, wxString(), wxDefaultPosition, wxSize(280, -1)), 1,
              wxEXPAND);
    grid->Add(new wxButton(this, kBrowseId, "Browse..."));
    column->Add(grid, 1, wxALL | wxEXPAND, 8);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(column);
    CentreOnOwnerWindow(this);
    // This handler takes the place of the default OK handling, which would close the dialog even
    // with a refused name.
    Bind(wxEVT_BUTTON, &DlgDuplicateSave::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &DlgDuplicateSave::OnBrowse, this, kBrowseId);
}

void DlgDuplicateSave::SetFolder(const XpString& previousTarget)
{
    previousTarget_ = previousTarget;
}

XpString DlgDuplicateSave::DefaultParentFolder()
{
    XpString folder = StoredParentFolder();
    if (!folder.IsEmpty())
        return folder;
    // The pictures folder is used only if it is a directory on disk; the remembered folder before
    // it and the documents folder after it are returned unchecked.
    folder = XpGetSpecialFolderPath(false, kPicturesFolder);
    if (XpFileOperation::IsDirectory(folder))
        return folder;
    return XpGetSpecialFolderPath(false, kDocumentsFolder);
}

// For a previous target "/p/Trip" and the parent "/p" the result is "Trip". If the parent is
// "/p/Trip" itself, the result is empty, so that the dialog doesn't propose a folder "Trip" inside
// "Trip".
XpString DlgDuplicateSave::ProposedName(const XpString& previousTarget,
                                        const XpString& parentFolder)
{
    if (previousTarget.IsEmpty())
        return XfGetString(L"Strings/Save/002NewFolder");
    XpString target = previousTarget;
    // The comparison below is between whole strings, so a trailing separator has to go first.
    XpPathRemoveBackslash(target);
    // Names differing in case are different folders here.
    if (target == XpPathNormalizeFolder(parentFolder))
        return XpString();
    return XpPathGetFileTitle(target);
}

void DlgDuplicateSave::InitControls()
{
    // The parent has to be settled before the name, because ProposedName compares the previous
    // target with it.
    parentFolder_ = DefaultParentFolder();
    WriteControl(this, kParentId, parentFolder_);
    name_ = ProposedName(previousTarget_, parentFolder_);
    WriteControl(this, kNameId, name_);
}

int DlgDuplicateSave::ShowModal()
{
    InitControls();
    return wxDialog::ShowModal();
}

void DlgDuplicateSave::SetFolderName(const XpString& name)
{
    WriteControl(this, kNameId, name);
}
void DlgDuplicateSave::SetParentFolder(const XpString& folder)
{
    WriteControl(this, kParentId, folder);
}
XpString DlgDuplicateSave::GetFolderName() const
{
    // The cast only satisfies ReadControl's parameter type; reading changes nothing in the dialog.
    return ReadControl(const_cast<DlgDuplicateSave*>(this), kNameId);
}
XpString DlgDuplicateSave::GetParentFolder() const
{
    return ReadControl(const_cast<DlgDuplicateSave*>(this), kParentId);
}

bool DlgDuplicateSave::ConfirmName()
{
    // Both members take the field contents before the check, so they hold the refused input too
    // after a false return. The parent is stored only once the name has passed.
    name_ = GetFolderName();
    parentFolder_ = GetParentFolder();
    if (!XpIsValidFileName(name_))
    {
        CMessageQueue::ShowBox(
            this, XfFormatString(L"Errors/File/InvalidFolderName", XpGetInvalidFileNameChars()),
            MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
        return false;
    }
    StoreParentFolder(parentFolder_);
    return true;
}

void DlgDuplicateSave::OnOk(wxCommandEvent&)
{
    if (ConfirmName())
        EndModal(wxID_OK);
}

void DlgDuplicateSave::OnBrowse(wxCommandEvent&)
{
    wxDirDialog browser(this, WxText::ToWx(XfGetString(L"Strings/CommonDialog/Caption/Dialog004")),
                        WxText::ToWx(GetParentFolder()), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (browser.ShowModal() != wxID_OK)
        return;
    const wxString picked = browser.GetPath();
    if (picked.empty())
    {
        CMessageQueue::ShowBox(this,
                               XfFormatString(L"Errors/Normal/016SpecifyFolder", XpString(L"")),
                               MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
        return;
    }
    // The pick goes into the field only; parentFolder_ and the stored setting follow when OK is
    // confirmed.
    SetParentFolder(XpString(picked.wc_str()));
}

XpString DlgDuplicateSave::GetTargetFolder() const
{
    XpString target = parentFolder_;
    XpPathAddBackslash(target);
    target += name_;
    return target;
}
