#pragma once
// The log pane's list of GPS logs: title, start and end time, a marker for logs with
// matched pictures and a light background for logs added in this run. It draws every row
// from the model's log list and keeps in step as its listener; a click selects the log in
// the model, a selection made elsewhere comes back and selects the row.
//
// Listener calls arrive on the model's threads: they only hand their work (with copies of
// their records) to the UI thread through the window registry, so a call that arrives
// after the window is gone does nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "model/ILogContentEvent.h"
#include "shell/CWindowRegistration.h"
#include "ui/CHeaderListCtrl.h"
#include "ui/ILogSelector.h"

class AppMessageEvent;
class ILogDataProvider;
struct LogHeader;

class LogListCtrl : public CHeaderListCtrl, public ILogContentEvent, public ILogSelector
{
public:
    // Asks the model to select a log on a pool thread; the default posts CCommand_SelectLog
    // through the application model's event handler.
    using SelectionPoster = std::function<void(ILogDataProvider* provider, int logId)>;

    LogListCtrl(wxWindow* parent, wxWindowID id);
    ~LogListCtrl() override;

    void SetLogProvider(ILogDataProvider* provider) { provider_ = provider; }
    void SetColumns();
    bool InsertRow(int position);
    void UpdateRow(int position, int logId);
    void Rebuild();
    int FindRow(int logId) const { return FindItemData(logId); }
    void OnSelectionChanged(int logId);

    int GetSelectedLogId() const { return selectedLogId_; }
    int GetFirstMatchedRow() const { return firstMatchedRow_; }

    // ILogSelector
    int GetSelectedIndex() override;

    // ILogContentEvent: model threads.
    void OnLogSelected(const LogRef* log, bool flag) override;
    void OnLogMatched(const LogRef* log, bool matched) override;
    void OnLogDataChanged(const LogChange* change) override;
    void OnLogSetUpdate(const LogSetChange* change) override;
    void OnLogSetEmpty() override {}
    void OnLogValidateCountChanged(int) override {}
    void OnLogMatchingEnd(int firstMatchedPosition, int validCount) override;

    // Texts of a row: the title (name, else the file title of the path) and the times.
    static XpString TitleText(const LogHeader& header);
    static XpString TimeText(double storedDays, int32_t biasMinutes);
    // Width of the start and end columns.
    static int TimeColumnWidth();
    // Row background for the painting: selected with focus, selected without, a log
    // added in this run, any other.
    static wxColour RowBackground(unsigned state, int8_t flags);

    // Replaces the default way this list asks for a selection (empty: the default).
    void SetSelectionPoster(SelectionPoster poster) { selectionPoster_ = std::move(poster); }

protected:
    void DrawRow(wxDC& dc, int row, const wxRect& rect) override;
    void OnBodyLeftDown(const wxPoint& point) override;
    void OnBodyLeftUp(const wxPoint& point) override;
    void OnBodyRightDown(const wxPoint& point) override;
    void OnBodyKeyUp(int keyCode) override;
    void OnBodySetFocus() override;
    void OnBodyKillFocus() override;
    void OnRowsChanged() override;

private:
    void SelectReported(int position, int logId, bool selected);
    void ApplySetUpdate(int kind);
    bool SetRowTexts(int row, const LogHeader& header);
    int SelectedRowData() const;
    // The row the focus frame is drawn around: the selected one, else the first; -1 while
    // the list does not have the keyboard.
    int FocusFrameRow() const;
    void OnAppMessage(AppMessageEvent& event);

    ILogDataProvider* provider_ = nullptr;
    SelectionPoster selectionPoster_;
    int selectedLogId_ = -1;
    int firstMatchedRow_ = -1;
    std::atomic<int> selectedIndex_{-1};
    CWindowRegistration registration_{this};
};
