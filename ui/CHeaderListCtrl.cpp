/*
 * Keeps the columns and rows of a report list in two vectors and shows them through a header
 * control above a virtual scrolled body that asks for rows as it paints. Mouse, key and focus
 * events of the body go to virtual hooks, whose defaults move a single selection. A column change
 * goes into the vector first, and the header is then rebuilt from it. A change in the number of
 * rows is only flagged; the body learns the new count in a deferred call, or at once when
 * scrolling needs it. In between, the body's count can differ from the vector's, so row numbers
 * are checked against the vector.
 */
#include "ui/CHeaderListCtrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/headerctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/vscroll.h>

#include "shell/WxText.h"

// Shared by all lists. Each column copies the value when it is inserted, so a later change leaves
// existing columns alone.
int CHeaderListCtrl::insertAlignment_ = CHeaderListCtrl::kAlignCenter;

namespace
{

// Only the two low bits count: 6 (binary 110) gives 2, centre. The value 3 names no alignment and
// falls to left.
wxAlignment ToWxAlignment(int alignment)
{
    switch (alignment & 3)
    {
    case CHeaderListCtrl::kAlignRight:
        return wxALIGN_RIGHT;
    case CHeaderListCtrl::kAlignCenter:
        return wxALIGN_CENTRE;
    default:
        return wxALIGN_LEFT;
    }
}

} // namespace

// The scrolled rows; everything it knows it asks its list for.
class CHeaderListCtrl::Body : public wxVScrolledWindow
{
public:
    // wxWANTS_CHARS lets the arrow keys reach the key handler below instead of moving the focus
    // between controls.
    explicit Body(CHeaderListCtrl* owner)
        : wxVScrolledWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxWANTS_CHARS | wxALWAYS_SHOW_SB),
          owner_(owner)
    {
        // wxAutoBufferedPaintDC requires this style. The toolkit then erases nothing itself, so
        // OnPaint has to clear the whole area.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &Body::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN,
             [this](wxMouseEvent& e)
             {
                 SetFocus();
                 owner_->OnBodyLeftDown(e.GetPosition());
                 e.Skip();
             });
        Bind(wxEVT_LEFT_UP,
             [this](wxMouseEvent& e)
             {
                 owner_->OnBodyLeftUp(e.GetPosition());
                 e.Skip();
             });
        Bind(wxEVT_RIGHT_DOWN,
             [this](wxMouseEvent& e)
             {
                 SetFocus();
                 owner_->OnBodyRightDown(e.GetPosition());
                 e.Skip();
             });
        // A key that the hook handled stops here. Any other is skipped, so the toolkit goes on
        // with it.
        Bind(wxEVT_KEY_DOWN,
             [this](wxKeyEvent& e)
             {
                 bool handled = false;
                 owner_->OnBodyKeyDown(e.GetKeyCode(), e.GetModifiers(), handled);
                 if (!handled)
                     e.Skip();
             });
        Bind(wxEVT_KEY_UP,
             [this](wxKeyEvent& e)
             {
                 owner_->OnBodyKeyUp(e.GetKeyCode());
                 e.Skip();
             });
        Bind(wxEVT_SET_FOCUS,
             [this](wxFocusEvent& e)
             {
                 owner_->OnBodySetFocus();
                 e.Skip();
             });
        Bind(wxEVT_KILL_FOCUS,
             [this](wxFocusEvent& e)
             {
                 owner_->OnBodyKillFocus();
                 e.Skip();
             });
    }

    // One height for all rows; GetItemRect and HitTest depend on it, as they multiply and divide
    // by it.
    wxCoord OnGetRowHeight(size_t) const override { return owner_->rowHeight_; }

private:
    // The end is cut to the list's own count because the body may not know of deleted rows yet:
    // with 10 rows known to the body and 7 left in the list, painting stops after row 6.
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
        dc.Clear();
        const int first = static_cast<int>(GetVisibleRowsBegin());
        const int end = std::min(static_cast<int>(GetVisibleRowsEnd()), owner_->GetItemCount());
        for (int row = first; row < end; ++row)
        {
            wxRect rect;
            if (owner_->GetItemRect(row, &rect))
                owner_->DrawRow(dc, row, rect);
        }
    }

    CHeaderListCtrl* owner_;
};

// The height is at least 1 because HitTest and GetCountPerPage divide by it.
CHeaderListCtrl::CHeaderListCtrl(wxWindow* parent, wxWindowID id, int rowHeight)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_THEME),
      rowHeight_(std::max(1, rowHeight))
{
    // Header and body are child windows, so the panel destroys them and the raw pointers need no
    // delete.
    header_ = new wxHeaderCtrlSimple(this, wxID_ANY);
    body_ = new Body(this);
    body_->SetRowCount(0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(header_, 0, wxEXPAND);
    sizer->Add(body_, 1, wxEXPAND);
    SetSizer(sizer);
    header_->Bind(wxEVT_HEADER_RESIZING, &CHeaderListCtrl::OnHeaderResizing, this);
    header_->Bind(wxEVT_HEADER_END_RESIZE, &CHeaderListCtrl::OnHeaderEndResize, this);
}

CHeaderListCtrl::~CHeaderListCtrl() = default;

void CHeaderListCtrl::SetHeaderAlignment(int alignment)
{
    insertAlignment_ = alignment & 3;
}

int CHeaderListCtrl::GetHeaderAlignment()
{
    return insertAlignment_;
}

int CHeaderListCtrl::InsertColumn(int column, const XpString& caption, int /*format*/, int width)
{
    // The caller's alignment is deliberately not used for the header: all lists share
    // the one chosen for the process.
    if (column < 0)
        return -1;
    // A position past the end appends: with 3 columns, 9 becomes 3.
    column = std::min(column, GetColumnCount());
    Column entry;
    entry.caption = caption;
    entry.width = std::max(0, width);
    entry.headerAlignment = insertAlignment_;
    columns_.insert(columns_.begin() + column, entry);
    // Keeps existing texts under their columns: an insertion at 1 turns a, b, c into a, empty, b,
    // c. Shorter rows need no change, as GetItemText reads a missing cell as empty.
    for (Row& row : rows_)
        if (static_cast<int>(row.texts.size()) > column)
            row.texts.insert(row.texts.begin() + column, XpString());
    RebuildHeader();
    return column;
}

int CHeaderListCtrl::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? columns_[column].width : 0;
}

// A negative width is stored as 0 and still counts as success; only a bad column returns false.
bool CHeaderListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    columns_[column].width = std::max(0, width);
    RebuildHeader();
    body_->Refresh(false);
    return true;
}

int CHeaderListCtrl::GetColumnFormat(int column) const
{
    // Cells always read their columns as left-aligned, whatever the header shows.
    return column >= 0 && column < GetColumnCount() ? kAlignLeft : -1;
}

int CHeaderListCtrl::GetHeaderItemAlignment(int column) const
{
    return column >= 0 && column < GetColumnCount() ? columns_[column].headerAlignment : -1;
}

XpString CHeaderListCtrl::GetColumnCaption(int column) const
{
    return column >= 0 && column < GetColumnCount() ? columns_[column].caption : XpString();
}

void CHeaderListCtrl::SetColumnsResizable(bool resizable)
{
    resizable_ = resizable;
    RebuildHeader();
}

// The header holds no state of its own: everything comes from columns_ and resizable_, so those
// must be updated before this call.
void CHeaderListCtrl::RebuildHeader()
{
    header_->DeleteAllColumns();
    for (const Column& column : columns_)
    {
        wxHeaderColumnSimple item(wxString(column.caption.GetString()), column.width,
                                  ToWxAlignment(column.headerAlignment),
                                  resizable_ ? wxCOL_RESIZABLE : 0);
        header_->AppendColumn(item);
    }
}

// Runs during the drag. The new width goes straight into columns_, which DrawRow reads, so the
// cells follow the divider. The header is left alone until the drag ends.
void CHeaderListCtrl::OnHeaderResizing(wxHeaderCtrlEvent& event)
{
    const int column = event.GetColumn();
    if (!resizable_ || column < 0 || column >= GetColumnCount())
    {
        event.Veto();
        return;
    }
    columns_[column].width = event.GetWidth();
    body_->Refresh(false);
}

// Stores the final width by the same path and rebuilds the header only if the event was not
// vetoed. The resize hook is called in both cases.
void CHeaderListCtrl::OnHeaderEndResize(wxHeaderCtrlEvent& event)
{
    OnHeaderResizing(event);
    if (event.IsAllowed())
        RebuildHeader();
    OnColumnResizeEnd();
}

int CHeaderListCtrl::InsertItem(int row, const XpString& text)
{
    if (row < 0)
        return -1;
    row = std::min(row, GetItemCount());
    Row entry;
    // At least one cell exists even before there are columns, because the text goes into cell 0.
    entry.texts.assign(std::max<size_t>(1, columns_.size()), XpString());
    entry.texts[0] = text;
    rows_.insert(rows_.begin() + row, std::move(entry));
    // The pending flag is set before the hook runs, so a hook that calls EnsureVisible gets the
    // body synchronised with the new count.
    RowCountChanged();
    OnRowsChanged();
    return row;
}

bool CHeaderListCtrl::DeleteItem(int row)
{
    if (!IsRow(row))
        return false;
    rows_.erase(rows_.begin() + row);
    RowCountChanged();
    OnRowsChanged();
    return true;
}

void CHeaderListCtrl::DeleteAllItems()
{
    rows_.clear();
    RowCountChanged();
    OnRowsChanged();
}

// The first change of a burst posts the call and later ones find the flag set: 1000 insertions in
// one go give one update. A call still pending when the list is destroyed is dropped with it.
void CHeaderListCtrl::RowCountChanged()
{
    if (rowCountPending_)
        return;
    rowCountPending_ = true;
    CallAfter([this] { SyncRowCount(); });
}

// Runs from the posted call or earlier from EnsureVisible. Whichever comes second finds the flag
// cleared and does nothing.
void CHeaderListCtrl::SyncRowCount() const
{
    if (!rowCountPending_)
        return;
    rowCountPending_ = false;
    body_->SetRowCount(rows_.size());
    body_->Refresh(false);
}

// Column 0 is accepted even without columns, matching the cell InsertItem creates. Cells missing
// up to the column are added empty.
bool CHeaderListCtrl::SetItemText(int row, int column, const XpString& text)
{
    if (!IsRow(row) || column < 0 || column >= std::max(1, GetColumnCount()))
        return false;
    std::vector<XpString>& texts = rows_[row].texts;
    if (static_cast<int>(texts.size()) <= column)
        texts.resize(column + 1);
    texts[column] = text;
    RefreshRow(row);
    return true;
}

XpString CHeaderListCtrl::GetItemText(int row, int column) const
{
    if (!IsRow(row) || column < 0 || column >= static_cast<int>(rows_[row].texts.size()))
        return XpString();
    return rows_[row].texts[column];
}

bool CHeaderListCtrl::SetItemData(int row, intptr_t data)
{
    if (!IsRow(row))
        return false;
    rows_[row].data = data;
    return true;
}

// A bad row gives 0 too, so the result alone does not tell it from a row whose data is 0.
intptr_t CHeaderListCtrl::GetItemData(int row) const
{
    return IsRow(row) ? rows_[row].data : 0;
}

// Only bits in the mask change: state 3 with new state 0 and mask 2 becomes 1. If nothing changes
// there is no repaint and no hook call, but the result is still true.
bool CHeaderListCtrl::SetItemState(int row, unsigned state, unsigned mask)
{
    if (!IsRow(row))
        return false;
    unsigned& current = rows_[row].state;
    const unsigned next = (current & ~mask) | (state & mask);
    if (next != current)
    {
        current = next;
        RefreshRow(row);
        OnRowsChanged();
    }
    return true;
}

unsigned CHeaderListCtrl::GetItemState(int row, unsigned mask) const
{
    return IsRow(row) ? rows_[row].state & mask : 0;
}

// The search begins after start, so passing the last result back in walks through all selected
// rows.
int CHeaderListCtrl::GetNextSelectedItem(int start) const
{
    for (int row = std::max(0, start + 1); row < GetItemCount(); ++row)
        if (rows_[row].state & kStateSelected)
            return row;
    return -1;
}

int CHeaderListCtrl::FindItemData(intptr_t data) const
{
    for (int row = 0; row < GetItemCount(); ++row)
        if (rows_[row].data == data)
            return row;
    return -1;
}

void CHeaderListCtrl::EnsureVisible(int row)
{
    if (!IsRow(row))
        return;
    // Scrolling needs the body to know every row there is now.
    SyncRowCount();
    // A body lower than one row gives a page of 0, which would scroll past the row asked for;
    // hence at least 1. Below the page, the row becomes the last one in view: with top 10, page 5
    // and row 17, the new top is 13.
    const int top = GetTopIndex();
    const int page = std::max(1, GetCountPerPage());
    if (row < top)
        body_->ScrollToRow(row);
    else if (row >= top + page)
        body_->ScrollToRow(row - page + 1);
}

int CHeaderListCtrl::GetTopIndex() const
{
    return static_cast<int>(body_->GetVisibleRowsBegin());
}

// Counts whole rows only: 105 pixels at a height of 20 give 5.
int CHeaderListCtrl::GetCountPerPage() const
{
    return body_->GetClientSize().GetHeight() / rowHeight_;
}

// The top row starts at y 0, so with top 10 and height 20, row 12 lies at 40 and row 8 at -40, out
// of view. The width covers at least the body, so a selected row is filled to the right edge.
bool CHeaderListCtrl::GetItemRect(int row, wxRect* rect) const
{
    if (!IsRow(row) || rect == nullptr)
        return false;
    int width = 0;
    for (const Column& column : columns_)
        width += column.width;
    width = std::max(width, body_->GetClientSize().GetWidth());
    *rect = wxRect(0, (row - GetTopIndex()) * rowHeight_, width, rowHeight_);
    return true;
}

// Negative y is refused first because the division rounds towards zero: -5 / 20 is 0 and would hit
// the top row. The x position does not matter.
int CHeaderListCtrl::HitTest(const wxPoint& bodyPoint) const
{
    if (bodyPoint.y < 0)
        return -1;
    const int row = GetTopIndex() + bodyPoint.y / rowHeight_;
    return IsRow(row) ? row : -1;
}

void CHeaderListCtrl::RefreshRow(int row)
{
    if (IsRow(row))
        body_->RefreshRow(row);
}

// The area is in body coordinates and is cut to the row, so neighbouring rows are not repainted.
void CHeaderListCtrl::RefreshRowArea(int row, const wxRect& area)
{
    wxRect rect;
    if (GetItemRect(row, &rect))
        body_->RefreshRect(area.Intersect(rect), false);
}

void CHeaderListCtrl::RefreshAll()
{
    body_->Refresh(false);
}

bool CHeaderListCtrl::BodyHasFocus() const
{
    return body_->HasFocus();
}

wxWindow* CHeaderListCtrl::GetBody() const
{
    return body_;
}

void CHeaderListCtrl::DrawRow(wxDC& dc, int row, const wxRect& rect)
{
    const bool selected = GetItemState(row, kStateSelected) != 0;
    const wxColour background =
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(rect);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    int x = rect.x;
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        const wxRect cell(x, rect.y, columns_[column].width, rect.height);
        dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                      : GetCellTextColour(row, column));
        // Keeps a long text inside its cell. The clipper ends with each pass of the loop, which
        // frees the clipping before the next cell sets its own.
        wxDCClipper clip(dc, cell);
        dc.DrawLabel(WxText::ToWx(GetItemText(row, column)), cell.Deflate(4, 0),
                     wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        x += columns_[column].width;
    }
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    // Drawn last, over the row's bottom pixels. DrawLine leaves out its end point, hence the + 1.
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
}

wxColour CHeaderListCtrl::GetCellTextColour(int, int) const
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
}

// A click below the last row hits -1 and so clears the selection.
void CHeaderListCtrl::OnBodyLeftDown(const wxPoint& point)
{
    SelectOnly(HitTest(point));
}

void CHeaderListCtrl::OnBodyLeftUp(const wxPoint&) {}

void CHeaderListCtrl::OnBodyRightDown(const wxPoint& point)
{
    SelectOnly(HitTest(point));
}

// Moves from the first selected row and stays within the list: in a list of 5 with row 4 selected,
// Down gives min(5, 4) = 4. Without a selection both arrows go to row 0.
void CHeaderListCtrl::OnBodyKeyDown(int keyCode, int, bool& handled)
{
    const int current = GetNextSelectedItem();
    int target = -1;
    if (keyCode == WXK_UP)
        target = current > 0 ? current - 1 : 0;
    else if (keyCode == WXK_DOWN)
        target = current < 0 ? 0 : std::min(current + 1, GetItemCount() - 1);
    else if (keyCode == WXK_HOME)
        target = 0;
    else if (keyCode == WXK_END)
        target = GetItemCount() - 1;
    else
        return;
    // In an empty list handled stays false, so the key goes on to the toolkit.
    if (GetItemCount() == 0)
        return;
    SelectOnly(target);
    EnsureVisible(target);
    handled = true;
}

void CHeaderListCtrl::OnBodyKeyUp(int) {}

void CHeaderListCtrl::OnBodySetFocus() {}

void CHeaderListCtrl::OnBodyKillFocus() {}

void CHeaderListCtrl::OnColumnResizeEnd()
{
    body_->Refresh(true);
}

// The old selection is cleared before the new row is set. OnRowsChanged runs for each row whose
// state changes: going from row 2 to row 5 calls it twice, the first time with nothing selected.
void CHeaderListCtrl::SelectOnly(int row)
{
    for (int other = 0; other < GetItemCount(); ++other)
        if (other != row)
            SetItemState(other, 0, kStateSelected | kStateFocused);
    if (IsRow(row))
        SetItemState(row, kStateSelected | kStateFocused, kStateSelected | kStateFocused);
}
