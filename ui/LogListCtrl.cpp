/*
 * Shows the provider's logs as rows with a marker, a title and two times, and keeps the row
 * selection in step with the model's selected log. Notifications from the model are copied, handed
 * to the UI thread and applied there by UpdateRow, SelectReported or Rebuild. Input goes the other
 * way: the mouse and key handlers read the log id stored as the selected row's item data and give
 * it to OnSelectionChanged, which loads the log and posts the selection. Both directions share
 * selectedLogId_, which tells a new selection from one already known.
 */
#include "ui/LogListCtrl.h"

#include <cstdlib>

#include <algorithm>

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/dcscreen.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/thread.h>

#include "foundation/XpDateTime.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "model/CApplicationModel.h"
#include "model/CCommand_SelectLog.h"
#include "model/IEventHandler.h"
#include "model/ILogContent.h"
#include "model/ILogDataProvider.h"
#include "model/LogHeader.h"
#include "model/ShellMessages.h"
#include "shell/AppMessageEvent.h"
#include "shell/CWindowRegistry.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/MessageIds.h"

namespace
{

constexpr int kErrorFileMissing = 26;
constexpr int kErrorBrokenFile = 29;
constexpr int kMaxTitle = 259;
constexpr int kTimeColumnWidth = 120;
// Cells draw their text this far in, and keep a little room on the right.
constexpr int kCellPadding = 5;
constexpr int kCellSlack = 6;
// Serves as a value and as a mask. With this mask, a value of kStateSelected alone also clears the
// focus bit, which is how a row changes from the active to the inactive look.
constexpr unsigned kSelectedFocused =
    CHeaderListCtrl::kStateSelected | CHeaderListCtrl::kStateFocused;

// The default way to tell the model of a selection, used when no selectionPoster_ is set. Without
// an application model the request is dropped; otherwise the handler is given ownership of the new
// command.
void PostThroughModel(ILogDataProvider* provider, int logId)
{
    CApplicationModel* model = CApplicationModel::GetInstance();
    if (model == nullptr)
        return;
    model->GetEventHandler()->Post(
        std::unique_ptr<IFCommand>(CCommand_SelectLog::Create(provider, logId)), true);
}

// The marker of a log with matched pictures: a small map pin.
void DrawMarker(wxDC& dc, int x, int y)
{
    // The pin fits a 16-pixel box whose top left is x, y: the circle spans 1 to 11 downwards and
    // the tip ends at 15. DrawRow centres the marker with the same 16.
    dc.SetPen(wxPen(wxColour(150, 20, 20)));
    dc.SetBrush(wxBrush(wxColour(220, 40, 40)));
    dc.DrawCircle(x + 8, y + 6, 5);
    const wxPoint tip[3] = {wxPoint(x + 4, y + 8), wxPoint(x + 12, y + 8), wxPoint(x + 8, y + 15)};
    dc.DrawPolygon(3, tip);
    // The white hole is drawn last, since the triangle starts at y + 8 and would cover its lower
    // edge.
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawCircle(x + 8, y + 6, 2);
}

} // namespace

LogListCtrl::LogListCtrl(wxWindow* parent, wxWindowID id) : CHeaderListCtrl(parent, id, 20)
{
    Bind(EVT_APP_MESSAGE, &LogListCtrl::OnAppMessage, this);
}

LogListCtrl::~LogListCtrl()
{
    // Leave the provider's listeners, so no model thread reaches a list that is gone.
    if (provider_ != nullptr)
        provider_->RemoveLogContentEvent(this);
}

void LogListCtrl::SetColumns()
{
    SetHeaderAlignment(kAlignLeft);
    InsertColumn(0, XpString(), kAlignCenter, 20);
    InsertColumn(1, XfGetString(XpString(L"Strings/LogListHeader/1")), kAlignLeft, 130);
    const int timeWidth = TimeColumnWidth();
    InsertColumn(2, XfGetString(XpString(L"Strings/LogListHeader/3")), kAlignLeft, timeWidth);
    InsertColumn(3, XfGetString(XpString(L"Strings/LogListHeader/4")), kAlignLeft, timeWidth);
}

// 120 pixels, or more where the user's date format and the font need it: the cells draw
// a date and time 5 pixels in and would cut it with an ellipsis otherwise.
int LogListCtrl::TimeColumnWidth()
{
    // Two-digit month, day and hour with wide digits: as wide as a date and time gets.
    const XpString sample = XpDateTime(2028, 12, 28, 20, 58, 58).Format(0, 2, false);
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int text = dc.GetTextExtent(wxString(sample.GetString(), size_t(sample.GetLength()))).x;
    // A sample 130 pixels wide gives 130 + 5 + 6 = 141; one of 100 gives 111, so the column stays
    // at 120.
    return std::max(kTimeColumnWidth, text + kCellPadding + kCellSlack);
}

// The log's own name comes first and the file title stands in for an empty one. Either is cut to
// 259 characters, so a name of 300 loses its last 41.
XpString LogListCtrl::TitleText(const LogHeader& header)
{
    XpString title = header.GetName();
    if (title.IsEmpty())
        title = XpPathGetFileTitle(header.GetPath());
    return title.GetLength() > kMaxTitle ? title.Left(kMaxTitle) : title;
}

// The bias is subtracted from the stored time, so a positive one shows an earlier time. UpdateRow
// and InsertRow both come here through SetRowTexts, which keeps the start and end of a log on the
// same bias.
XpString LogListCtrl::TimeText(double storedDays, int32_t biasMinutes)
{
    return XpDateTime(storedDays - LogHeader::BiasInDays(biasMinutes)).Format(0, 2, false);
}

namespace
{

const wxColour kAddedShading(242, 242, 242);

bool LooksAlike(const wxColour& a, const wxColour& b)
{
    constexpr int kLeastDifference = 36; // summed over the three channels
    // The limit itself counts as different: against the shading of 242, a grey of 231 differs by
    // 33 and looks alike, while 230 differs by 36 and does not.
    return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
               std::abs(a.Blue() - b.Blue()) <
           kLeastDifference;
}

// The inactive border colour marks a selection made elsewhere; GTK themes give it a
// light grey that cannot be told from a new log's shading or the window. Then the
// selection colour, faded into the window's, marks the row instead.
wxColour InactiveSelection()
{
    const wxColour border = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    if (!LooksAlike(border, kAddedShading) && !LooksAlike(border, window))
        return border;
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // Two parts mark to three parts window colour. A highlight channel of 0 on a white window
    // gives (0 + 765) / 5 = 153, and one of 120 gives (240 + 765) / 5 = 201.
    const auto blend = [](int mark, int ground) { return (mark * 2 + ground * 3) / 5; };
    return wxColour(static_cast<unsigned char>(blend(highlight.Red(), window.Red())),
                    static_cast<unsigned char>(blend(highlight.Green(), window.Green())),
                    static_cast<unsigned char>(blend(highlight.Blue(), window.Blue())));
}

} // namespace

// Selection is tested first, so a selected row that was added in this run shows the selection
// colour and gets its grey shading back once it is deselected.
wxColour LogListCtrl::RowBackground(unsigned state, int8_t flags)
{
    if (state & kStateSelected)
    {
        return (state & kStateFocused) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
                                       : InactiveSelection();
    }
    if (flags & LogHeader::kFlagAddedThisRun)
        return kAddedShading;
    return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

bool LogListCtrl::SetRowTexts(int row, const LogHeader& header)
{
    if (!SetItemText(row, 1, TitleText(header)))
        return false;
    return SetItemText(row, 2, TimeText(header.startTime, header.bias)) &&
           SetItemText(row, 3, TimeText(header.endTime, header.bias));
}

// Returns false without leaving a row behind when there is no provider, no log or header at the
// position, or when a text cannot be set.
bool LogListCtrl::InsertRow(int position)
{
    if (provider_ == nullptr)
        return false;
    int id = -1;
    ILogContent* log = provider_->GetLogAt(position, &id, false, nullptr);
    if (log == nullptr || log->GetHeader() == nullptr)
        return false;
    const LogHeader header = *log->GetHeader();
    const int row = InsertItem(position, XpString());
    if (row < 0)
        return false;
    // DrawRow and SelectedRowData find the log by this id, so a row without it could be neither
    // painted nor selected correctly.
    SetItemData(row, id);
    // A row that cannot show its log is not kept, and the caller hears of it.
    if (!SetRowTexts(row, header))
    {
        DeleteItem(row);
        return false;
    }
    return true;
}

// The log is looked up by id, and the row at the position then takes over its id and texts. A
// position outside the list is ignored, which covers a queued update that runs after the list
// became shorter.
void LogListCtrl::UpdateRow(int position, int logId)
{
    if (provider_ == nullptr || position < 0 || position >= GetItemCount())
        return;
    ILogContent* log = provider_->GetLog(logId, nullptr, false, nullptr);
    if (log == nullptr || log->GetHeader() == nullptr)
        return;
    const LogHeader header = *log->GetHeader();
    SetItemData(position, log->GetId());
    SetRowTexts(position, header);
    // Puts the selection mark back when the row now holds the selected log. The -1 test keeps "no
    // selection" from matching a row whose data is -1.
    if (GetItemData(position) == selectedLogId_ && selectedLogId_ != -1)
        SetItemState(position, BodyHasFocus() ? kSelectedFocused : kStateSelected,
                     kSelectedFocused);
    RefreshRow(position);
}

// Fills the list anew from the provider, or leaves it empty without one. The selection does not
// survive: the old rows took their marks with them, so both selectedLogId_ and the provider are
// set to -1 to agree with that.
void LogListCtrl::Rebuild()
{
    DeleteAllItems();
    if (provider_ == nullptr)
        return;
    const int count = provider_->GetCount();
    for (int position = 0; position < count; ++position)
        InsertRow(position);
    selectedLogId_ = -1;
    provider_->SelectLog(-1);
}

int LogListCtrl::SelectedRowData() const
{
    const int row = GetNextSelectedItem();
    return row < 0 ? -1 : static_cast<int>(GetItemData(row));
}

// Loads the chosen log, reports a failed load, then posts the selection even if the load failed.
// An id of -1 skips the load and is posted as well, which tells the model that nothing is
// selected.
void LogListCtrl::OnSelectionChanged(int logId)
{
    SetMessageQueueBusy(true);
    if (logId != -1 && provider_ != nullptr)
    {
        bool loaded = true;
        ILogContent* log = provider_->GetLog(logId, nullptr, true, &loaded);
        if (!loaded)
        {
            const XpString path = log != nullptr && log->GetHeader() != nullptr
                                      ? log->GetHeader()->GetPath()
                                      : XpString();
            // A file that is present but did not load counts as broken, an absent one as missing.
            const int code =
                XpFileOperation::FileExists(path) ? kErrorBrokenFile : kErrorFileMissing;
            ShowErrorMessage(code, XpPathGetFileName(path), static_cast<wxWindow*>(this));
            // A message box that takes the keyboard focus makes OnBodyKillFocus reduce the row to
            // the inactive look; this restores the active one.
            const int row = GetNextSelectedItem();
            if (row >= 0)
                SetItemState(row, kSelectedFocused, kSelectedFocused);
        }
    }
    // Set before posting, so that a report of this same id coming back finds it in SelectReported
    // and leaves the row's focus mark alone.
    selectedLogId_ = logId;
    if (selectionPoster_)
        selectionPoster_(provider_, logId);
    else
        PostThroughModel(provider_, logId);
    SetMessageQueueBusy(false);
    ShowQueuedMessages();
}

// The rows belong to the UI thread, so other threads get the index that OnRowsChanged last stored,
// which may lag behind the list for a moment.
int LogListCtrl::GetSelectedIndex()
{
    if (wxThread::IsMain())
        return GetNextSelectedItem();
    return selectedIndex_.load();
}

void LogListCtrl::OnRowsChanged()
{
    selectedIndex_.store(GetNextSelectedItem());
}

// Applies a selection reported by the model and posts nothing back, so no loop arises. A report
// for a valid row counts only if its id differs from selectedLogId_; a deselection of a single row
// changes nothing.
void LogListCtrl::SelectReported(int position, int logId, bool selected)
{
    if (selected && position >= 0 && position < GetItemCount() && logId != selectedLogId_)
    {
        EnsureVisible(position);
        // Selected without the focus mark: a selection made elsewhere shows inactive.
        SelectOnly(-1);
        SetItemState(position, kStateSelected, kSelectedFocused);
        selectedLogId_ = logId;
    }
    // Position -1 means no row: the selected bit is cleared throughout the list, and the id that
    // came with the report is kept.
    if (position == -1)
    {
        for (int row = 0; row < GetItemCount(); ++row)
            SetItemState(row, 0, kStateSelected);
        selectedLogId_ = logId;
    }
}

void LogListCtrl::OnLogSelected(const LogRef* log, bool flag)
{
    if (log == nullptr)
        return;
    // The queued work may run after the caller's object is gone, so it captures a copy and not the
    // pointer. The other notifications do the same.
    const LogRef copy = *log;
    CWindowRegistry::RunOnUi(this,
                             [this, copy, flag] { SelectReported(copy.position, copy.id, flag); });
}

void LogListCtrl::OnLogMatched(const LogRef* log, bool)
{
    if (log == nullptr)
        return;
    const LogRef copy = *log;
    CWindowRegistry::RunOnUi(this, [this, copy] { UpdateRow(copy.position, copy.id); });
}

void LogListCtrl::OnLogDataChanged(const LogChange* change)
{
    if (change == nullptr)
        return;
    const LogChange copy = *change;
    CWindowRegistry::RunOnUi(this, [this, copy] { UpdateRow(copy.position, copy.id); });
}

// Changes of other kinds leave the rows as they are.
void LogListCtrl::ApplySetUpdate(int kind)
{
    if (kind != LogSetChange::kAdded && kind != LogSetChange::kDatabaseLoaded)
        return;
    Rebuild();
    if (provider_ != nullptr)
        provider_->SelectLog(-1);
    // The last row first, then the first log with matched pictures, so that one is in view.
    const int last = GetItemCount() - 1;
    CWindowRegistry::RunOnUi(this, [this, last] { EnsureVisible(last); });
    // The member is read when this work runs, whereas the last row was fixed when its work was
    // queued; a matching result applied in between is therefore used.
    CWindowRegistry::RunOnUi(this, [this] { EnsureVisible(firstMatchedRow_); });
}

void LogListCtrl::OnLogSetUpdate(const LogSetChange* change)
{
    if (change == nullptr)
        return;
    const int kind = change->kind;
    CWindowRegistry::RunOnUi(this, [this, kind] { ApplySetUpdate(kind); });
}

// Besides scrolling to the row, it keeps the position for the next ApplySetUpdate, which scrolls
// there again after rebuilding.
void LogListCtrl::OnLogMatchingEnd(int firstMatchedPosition, int)
{
    CWindowRegistry::RunOnUi(this,
                             [this, firstMatchedPosition]
                             {
                                 firstMatchedRow_ = firstMatchedPosition;
                                 EnsureVisible(firstMatchedPosition);
                             });
}

// The first message parameter is the row and the second the log id. Other messages are skipped so
// that further handlers can still receive them.
void LogListCtrl::OnAppMessage(AppMessageEvent& event)
{
    if (event.GetMessage() != kMsgUpdateLogRow)
    {
        event.Skip();
        return;
    }
    UpdateRow(static_cast<int>(event.GetWParam()), static_cast<int>(event.GetLParam()));
    event.SetResult(0);
}

void LogListCtrl::DrawRow(wxDC& dc, int row, const wxRect& rect)
{
    if (provider_ == nullptr)
        return;
    ILogContent* log =
        provider_->GetLog(static_cast<int>(GetItemData(row)), nullptr, false, nullptr);
    if (log == nullptr || log->GetHeader() == nullptr)
        return;
    const unsigned state = GetItemState(row, kSelectedFocused);
    // The highlight text colour needs both bits, matching RowBackground, which uses the strong
    // highlight for the same pair; the paler inactive selection keeps the normal window text.
    const bool highlighted = (state & kStateSelected) && (state & kStateFocused);
    const wxColour text = wxSystemSettings::GetColour(highlighted ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                  : wxSYS_COLOUR_WINDOWTEXT);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(RowBackground(state, log->GetHeader()->flags)));
    dc.DrawRectangle(rect);
    ILogContent* atRow = provider_->GetLogAt(row, nullptr, false, nullptr);
    // A 20-pixel column puts the marker 2 pixels in; the lower limit of 0 keeps it from starting
    // left of the row when the column is narrower than 16.
    if (atRow != nullptr && atRow->HasMatchedContents())
        DrawMarker(dc, rect.x + std::max(0, (GetColumnWidth(0) - 16) / 2),
                   rect.y + (rect.height - 16) / 2);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(text);
    int x = rect.x + GetColumnWidth(0);
    for (int column = 1; column < GetColumnCount(); ++column)
    {
        const wxRect cell(x, rect.y, GetColumnWidth(column), rect.height);
        // The text is shortened to the same width it is drawn in, cell width less padding, and the
        // limit of 0 covers a column dragged narrower than the padding.
        const wxString label =
            wxControl::Ellipsize(WxText::ToWx(GetItemText(row, column)), dc, wxELLIPSIZE_END,
                                 std::max(0, cell.width - kCellPadding));
        wxDCClipper clip(dc, cell);
        dc.DrawLabel(label,
                     wxRect(cell.x + kCellPadding, cell.y, std::max(0, cell.width - kCellPadding),
                            cell.height),
                     wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        x += cell.width;
    }
    if (row == FocusFrameRow())
        wxRendererNative::Get().DrawFocusRect(GetBody(), dc, wxRect(rect).Deflate(1), 0);
}

void LogListCtrl::OnBodyLeftDown(const wxPoint& point)
{
    // The old mark goes before the base class handles the click. If that then selects no row, the
    // button's release reads -1 and reports an empty selection.
    const int row = GetNextSelectedItem();
    if (row >= 0)
        SetItemState(row, 0, kSelectedFocused);
    CHeaderListCtrl::OnBodyLeftDown(point);
}

// Reports on release without comparing to selectedLogId_, so clicking the log that is already
// selected selects it again, unlike the keys.
void LogListCtrl::OnBodyLeftUp(const wxPoint&)
{
    OnSelectionChanged(SelectedRowData());
}

void LogListCtrl::OnBodyRightDown(const wxPoint& point)
{
    // The base class must act first, since the id is read from the row selected afterwards.
    CHeaderListCtrl::OnBodyRightDown(point);
    OnSelectionChanged(SelectedRowData());
}

// The keys that move the selection tell the model once they are let go, and only when
// the selection did move: the key that brought the focus here (Tab), or an arrow at the
// end of the list, must not select the log again, which would show it whole on the map
// in place of the view the user had.
void LogListCtrl::OnBodyKeyUp(int keyCode)
{
    if (keyCode != WXK_UP && keyCode != WXK_DOWN && keyCode != WXK_HOME && keyCode != WXK_END)
        return;
    // With no row selected nothing is sent, whereas a mouse release passes the -1 on.
    const int logId = SelectedRowData();
    if (logId != -1 && logId != selectedLogId_)
        OnSelectionChanged(logId);
}

// The list with the keyboard shows it: the selected row in the highlight colour, and a
// focus frame around the row the keys act on.
void LogListCtrl::OnBodySetFocus()
{
    const int row = GetNextSelectedItem();
    if (row >= 0)
        SetItemState(row, kSelectedFocused, kSelectedFocused);
    RefreshAll();
}

void LogListCtrl::OnBodyKillFocus()
{
    const int row = GetNextSelectedItem();
    if (row >= 0)
        SetItemState(row, kStateSelected, kSelectedFocused);
    // The whole list is repainted because the focus frame may sit on row 0 with no row selected,
    // where no state change would redraw it.
    RefreshAll();
}

// Gives -1, which matches no row, while the list lacks the focus or is empty. With the focus but
// no selection the frame goes to row 0, so the user still sees where the keyboard is.
int LogListCtrl::FocusFrameRow() const
{
    if (!BodyHasFocus() || GetItemCount() == 0)
        return -1;
    const int row = GetNextSelectedItem();
    return row >= 0 ? row : 0;
}
