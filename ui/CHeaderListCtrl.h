#pragma once
// The report list behind the program's three lists: a header over a body of fixed-height
// rows that the lists paint themselves (GTK's list control can neither owner-draw rows nor
// colour single cells). Rows carry their cell texts, an int of item data and the
// selected/focused state bits, and are addressed by position like the lists expect.
//
// Header captions are aligned with one process-wide alignment chosen at insertion (the
// log list switches it to left before its columns go in), while the cells always read
// their columns as left-aligned. UI thread only.

#include <cstdint>
#include <vector>

#include <wx/panel.h>

#include "foundation/XpString.h"

class wxHeaderCtrlSimple;
class wxHeaderCtrlEvent;
class wxVScrolledWindow;

class CHeaderListCtrl : public wxPanel
{
public:
    // Header alignment values (the two low bits of a column format).
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignRight = 1;
    static constexpr int kAlignCenter = 2;
    // Item state bits.
    static constexpr unsigned kStateFocused = 0x1;
    static constexpr unsigned kStateSelected = 0x2;

    CHeaderListCtrl(wxWindow* parent, wxWindowID id, int rowHeight);
    ~CHeaderListCtrl() override;

    // The alignment forced on every header item inserted from now on, by any list.
    static void SetHeaderAlignment(int alignment);
    static int GetHeaderAlignment();

    // Columns. format's alignment bits are replaced by the process-wide alignment for the
    // header; GetColumnFormat reports them as left. Returns the index or -1.
    int InsertColumn(int column, const XpString& caption, int format, int width);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width);
    int GetColumnFormat(int column) const;
    int GetHeaderItemAlignment(int column) const;
    XpString GetColumnCaption(int column) const;
    void SetColumnsResizable(bool resizable);

    // Rows. InsertItem returns the new row's position or -1.
    int InsertItem(int row, const XpString& text);
    bool DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    bool SetItemText(int row, int column, const XpString& text);
    XpString GetItemText(int row, int column) const;
    bool SetItemData(int row, intptr_t data);
    intptr_t GetItemData(int row) const;
    bool SetItemState(int row, unsigned state, unsigned mask);
    unsigned GetItemState(int row, unsigned mask) const;
    // The first row after start (-1: from the beginning) with the selected bit, or -1.
    int GetNextSelectedItem(int start = -1) const;
    // The first row whose item data equals the value, or -1.
    int FindItemData(intptr_t data) const;

    void EnsureVisible(int row);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    int GetRowHeight() const { return rowHeight_; }
    // The row's rectangle in the body's client coordinates (false for a bad row).
    bool GetItemRect(int row, wxRect* rect) const;
    // The row at a point of the body, or -1.
    int HitTest(const wxPoint& bodyPoint) const;
    void RefreshRow(int row);
    void RefreshRowArea(int row, const wxRect& area);
    void RefreshAll();
    bool BodyHasFocus() const;
    wxWindow* GetBody() const;

protected:
    // Paints one row; the default draws the cell texts on the selection colours.
    virtual void DrawRow(wxDC& dc, int row, const wxRect& rect);
    // Text colour of one cell for the default painting.
    virtual wxColour GetCellTextColour(int row, int column) const;

    // Input hooks of the body. The defaults give the list plain single selection.
    virtual void OnBodyLeftDown(const wxPoint& point);
    virtual void OnBodyLeftUp(const wxPoint& point);
    virtual void OnBodyRightDown(const wxPoint& point);
    virtual void OnBodyKeyDown(int keyCode, int modifiers, bool& handled);
    virtual void OnBodyKeyUp(int keyCode);
    virtual void OnBodySetFocus();
    virtual void OnBodyKillFocus();
    virtual void OnColumnResizeEnd();

    // Called after rows were inserted or deleted or a row's state changed.
    virtual void OnRowsChanged() {}

    // Selects one row alone (-1: none), focused as well.
    void SelectOnly(int row);

private:
    class Body;
    struct Column
    {
        XpString caption;
        int width = 0;
        int headerAlignment = kAlignCenter;
    };
    struct Row
    {
        std::vector<XpString> texts;
        intptr_t data = 0;
        unsigned state = 0;
    };

    // Rows inserted or deleted reach the scrolled body once per burst: a list filled or
    // emptied row by row (thousands of pictures) would otherwise rescale its scroll bar
    // and repaint for every row.
    void RowCountChanged();
    void SyncRowCount() const;
    void RebuildHeader();
    void OnHeaderResizing(wxHeaderCtrlEvent& event);
    void OnHeaderEndResize(wxHeaderCtrlEvent& event);
    bool IsRow(int row) const { return row >= 0 && row < GetItemCount(); }

    static int insertAlignment_;
    int rowHeight_;
    bool resizable_ = true;
    mutable bool rowCountPending_ = false;
    wxHeaderCtrlSimple* header_ = nullptr;
    Body* body_ = nullptr;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
};
