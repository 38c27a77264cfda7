#pragma once
// The body of the log pane: the log list and the Add logs, Merge and Delete buttons.
// Adding imports from a connected logger or copies chosen log files into the user's log
// folder; merging joins the selected log with the one listed before it after a chain of
// checks; deleting asks first and may move the file to the trash. Enter or a double click
// on a log opens its properties. Built in code (a band with the buttons above the list).
//
// Listener calls of the model arrive on model threads and are carried out on the UI
// thread while the panel still exists.

#include <functional>
#include <memory>
#include <vector>

#include <wx/panel.h>

#include "foundation/XpError.h"
#include "foundation/XpString.h"
#include "model/ILogContentEvent.h"
#include "model/LogHeader.h"
#include "shell/CWindowRegistration.h"

class IImportFileNotify;
class ILogDataProvider;
class ILogLoadFromGPS;
class IMainDialogServices;
class KfThemePixmapButton;
class LogImporter;
class LogListCtrl;
class wxButton;

class DlgLogManage : public wxPanel, public ILogContentEvent
{
public:
    enum ControlId : int
    {
        kIdBandText = 1011,
        kIdList = 1012,
        kIdMerge = 1013,
        kIdClose = 1015,
        kIdAdd = 1048,
        kIdDelete = 1049,
        kIdBand = 1165,
    };
    // RemoveLogAt's answer when the file could not be moved to the trash.
    static constexpr XpError kErrorTrashFailed = XP_E_DELETE_FAILED;

    // Seams for the modal questions: the delete confirmation (wxID_OK or wxID_CANCEL, the
    // trash choice through the out), the properties dialog (wxID_OK with the record
    // edited) and the file dialog of Add logs (the chosen paths, empty when cancelled).
    using DeleteQuestion = std::function<int(const XpString& name, bool* moveToTrash)>;
    using LogEditor = std::function<int(LogHeader* record)>;
    using FileChooser = std::function<std::vector<XpString>(const XpString& folder)>;

    DlgLogManage(wxWindow* parent, wxWindowID id);
    ~DlgLogManage() override;

    void SetLogManager(ILogDataProvider* manager);
    void SetImportNotify(IImportFileNotify* sink) { importSink_ = sink; }
    void SetLogLoadFromGPS(ILogLoadFromGPS* logger) { logger_ = logger; }
    void SetMainServices(IMainDialogServices* services) { services_ = services; }

    void SetDeleteQuestion(DeleteQuestion question) { deleteQuestion_ = std::move(question); }
    void SetLogEditor(LogEditor editor) { logEditor_ = std::move(editor); }
    void SetFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }

    LogListCtrl* GetList() const { return list_; }
    wxWindow* GetMergeButton() const;
    wxWindow* GetDeleteButton() const;

    void OnAddLogs();
    // Takes a copy that this panel's import made out of the log folder again, once the
    // log list refused it.
    void DiscardRefusedCopy(const XpString& path);
    void OnMerge();
    void OnDelete();
    void EditSelectedLog();
    void EditLog(int position);

    // ILogContentEvent
    void OnLogSelected(const LogRef* log, bool flag) override;
    void OnLogMatched(const LogRef*, bool) override {}
    void OnLogDataChanged(const LogChange*) override {}
    void OnLogSetUpdate(const LogSetChange*) override {}
    void OnLogSetEmpty() override;
    void OnLogValidateCountChanged(int) override {}
    void OnLogMatchingEnd(int, int) override {}

private:
    void BuildControls();
    int SelectedRow() const;
    bool MergeChecksPass(const LogHeader& a, const LogHeader& b);
    bool LoadForMerge(int position);
    void AfterDelete(int position);
    void ReportUnloadable(const LogHeader& header);
    bool WarnBox(const XpString& text);
    void MoveFocusOut(bool backward);
    void FocusLater(wxWindow* window);
    void OnCharHook(wxKeyEvent& event);
    bool HandleTab(bool backward);

    int AskDelete(const XpString& name, bool* moveToTrash);
    int EditRecord(LogHeader* record);
    std::vector<XpString> ChooseFiles(const XpString& folder);

    LogListCtrl* list_ = nullptr;
    wxButton* add_ = nullptr;
    wxButton* merge_ = nullptr;
    KfThemePixmapButton* delete_ = nullptr;
    ILogDataProvider* manager_ = nullptr;
    IImportFileNotify* importSink_ = nullptr;
    ILogLoadFromGPS* logger_ = nullptr;
    IMainDialogServices* services_ = nullptr;
    std::unique_ptr<LogImporter> importer_;
    DeleteQuestion deleteQuestion_;
    LogEditor logEditor_;
    FileChooser fileChooser_;
    CWindowRegistration registration_{this};
};
