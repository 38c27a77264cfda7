#pragma once
// The content pane of the main window (view 1): the list of added pictures and movies with
// the add button and the delete button (its menu removes the selection or whole kinds of
// contents), an empty-list text while nothing is listed, and the save request of the main
// window's save button: the overwrite question, then the save into the files or the save
// of copies into a new folder.
//
// Created by the main dialog as CContentFormView(dialog, 1139, services), then given the
// content provider (SetContentProvider). UI thread only; the list marshals the model's
// calls itself.
#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "app/MessageIds.h"
#include "foundation/XpString.h"
#include "shell/CWindowRegistration.h"
#include "ui/COleDropTargetEx.h"
#include "ui/IImageListHost.h"

class AppMessageEvent;
class CMenuButton;
class IContentProvider;
class IMainDialogServices;
class JpegListCtrl;
class wxButton;
class wxStaticText;

class CContentFormView : public wxPanel, public IImageListHost, public IDropReceiver
{
public:
    enum ControlId : int
    {
        kAddButtonId = 1000,
        kListId = 1003,
        kDeleteButtonId = 1140,
        kEmptyTextId = 1169,
        kTopBarId = 1168,
        kRemoveAllId = 1161,
        kRemoveWithFileRecordId = 1162,
        kRemoveWithoutPositionId = 1163,
        kRemoveSelectedId = 1164,
    };
    static constexpr int kSaveRequest = kMsgSaveRequest;
    static constexpr int kShowList = kMsgShowList;
    // Delete-button menu state bits.
    static constexpr int kStateAlways = 0x1000;
    static constexpr int kStateSelection = 0x1;
    static constexpr int kStateNoPosition = 0x10;
    static constexpr int kStateFileRecord = 0x100;

    // The modal steps, replaceable in tests: each returns the dialog's result.
    struct Dialogs
    {
        // kOverwriteInPlace, kOverwriteCopies or another answer.
        std::function<int(wxWindow* parent, bool timeChanged)> overwrite;
        // The chosen target folder of the copies; empty when cancelled.
        std::function<XpString(wxWindow* parent, const XpString& previousTarget)> copyFolder;
        // Runs the save (target empty: into the files); true when it ran to its end.
        std::function<bool(wxWindow* parent, IContentProvider* provider, const XpString& target)>
            save;
    };
    static Dialogs DefaultDialogs();

    CContentFormView(wxWindow* parent, wxWindowID id, IMainDialogServices* services);
    ~CContentFormView() override;

    void SetContentProvider(IContentProvider* provider);
    void SetDialogs(Dialogs dialogs) { dialogs_ = std::move(dialogs); }
    JpegListCtrl* GetList() const { return list_; }

    void FocusEntryControl(bool fromEnd);
    void FocusListItem(bool flag);
    void RemoveSelectedContents() override;
    void RemoveKind(int kind);
    bool SaveCopies();
    bool SaveInPlace();
    // The save request; -1 when there is nothing to save or saving is not possible now.
    int RunSaveRequest();
    // The delete button's menu state from the selection and the contents.
    int ComputeDeleteState() const;
    void ShowList(bool shown);
    void AddFilesFromDialog();

    // IImageListHost (UI thread).
    void AddFiles(IContentProvider* provider, const std::vector<XpString>& files) override;
    void OnListShown(bool shown) override;
    int RunDetailDialog(int row, IContentProvider* provider,
                        ThumbnailMonitorSet* monitors) override;
    void EnableMainWindow(bool enable) override;
    void MoveFocusForward() override;
    // Offers to import the logger's logs (the prompt asks the main window to start it).
    void AskImportLogs() override;

    // IDropReceiver: files and contents lists dropped anywhere on the pane, also while
    // the list is hidden, go to the list (UI thread, after the drop).
    void OnDropContents(const XpString& contentsListXml) override;
    void OnDropFiles(const std::vector<XpString>& paths) override;

private:
    void CreateControls();
    void InitDeleteButton();
    void InitEmptyText();
    void LayoutControls(int cx, int cy);
    XpString StartFolder() const;
    void StoreFolder(const XpString& lastPath);
    bool AnyCopyable(bool* cancelled);
    void OnAppMessage(AppMessageEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnAddButton(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnDeleteDown(wxMouseEvent& event);

    IMainDialogServices* services_;
    JpegListCtrl* list_ = nullptr;
    IContentProvider* provider_ = nullptr;
    CMenuButton* deleteButton_ = nullptr;
    wxButton* addButton_ = nullptr;
    wxStaticText* emptyText_ = nullptr;
    wxBitmap emptyPicture_;
    wxWindow* topBar_ = nullptr;
    Dialogs dialogs_;
    CWindowRegistration registration_{this};
};
