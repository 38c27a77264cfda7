#pragma once
// Asks for a parent folder and the name of a new folder into which copies of the
// pictures are saved. The parent of the last confirmed copy is remembered in the
// settings value "CreateFolder". The caller creates the folder; when it exists already
// it reports so and opens the dialog again with that target as the previous one.
#include <wx/dialog.h>

#include "foundation/XpString.h"

class DlgDuplicateSave : public wxDialog
{
public:
    explicit DlgDuplicateSave(wxWindow* parent);

    // The target of the previous attempt (empty on the first); call before ShowModal.
    void SetFolder(const XpString& previousTarget);

    // wxID_OK when a valid name was confirmed, wxID_CANCEL otherwise.
    int ShowModal() override;

    // The parent folder, a '/', then the new folder's name.
    XpString GetTargetFolder() const;

    // Steps of the dialog, open to tests.
    void InitControls();
    // True (and the parent remembered) when the name is valid; otherwise the message is
    // shown and the dialog stays open.
    bool ConfirmName();
    void SetFolderName(const XpString& name);
    void SetParentFolder(const XpString& folder);
    XpString GetFolderName() const;
    XpString GetParentFolder() const;

    static constexpr int kNameId = 1069;
    static constexpr int kParentId = 1071;
    static constexpr int kBrowseId = 1072;
    static constexpr int kNameLimit = 255;

    // The first parent folder: "CreateFolder", else the pictures folder, else documents.
    static XpString DefaultParentFolder();
    // The name proposed for a previous target (empty target: the strings file's name).
    static XpString ProposedName(const XpString& previousTarget, const XpString& parentFolder);

private:
    void OnOk(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);

    XpString previousTarget_;
    XpString name_;
    XpString parentFolder_;
};
