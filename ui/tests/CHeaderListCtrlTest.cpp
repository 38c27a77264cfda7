/*
 * Checks the list control's header alignment, its row bookkeeping, and its hit testing and
 * scrolling. Each test builds a list on the fixture's frame, fills it and queries it by row and
 * column index. Row data can be checked at once, but geometry is read after the event queue has
 * been pumped, because the scrolled body takes up row changes later. Header alignment is
 * process-wide state, so the test that changes it also puts it back.
 */
#include "ui/CHeaderListCtrl.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "ui/tests/support/UiTestSupport.h"

namespace
{

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), text.GetLength());
}

class CHeaderListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        frame_ = std::make_unique<uitest::TestFrame>();
    }
    CHeaderListCtrl* NewList()
    {
        // The frame is the parent and deletes the list with its other children, so tests use the
        // bare pointer and never free it.
        auto* list = new CHeaderListCtrl(frame_->Get(), wxID_ANY, 20);
        list->SetSize(300, 20 * 5 + 40);
        return list;
    }
    std::unique_ptr<uitest::TestFrame> frame_;
};

TEST_F(CHeaderListCtrlTest, HeaderAlignmentIsChosenForTheWholeProcessAtInsertion)
{
    CHeaderListCtrl* first = NewList();
    first->InsertColumn(0, XpString(L"a"), CHeaderListCtrl::kAlignLeft, 50);
    // Before any list chose an alignment, every header item is centred.
    EXPECT_EQ(first->GetHeaderItemAlignment(0), CHeaderListCtrl::kAlignCenter);

    CHeaderListCtrl::SetHeaderAlignment(CHeaderListCtrl::kAlignLeft);
    CHeaderListCtrl* second = NewList();
    second->InsertColumn(0, XpString(L"b"), CHeaderListCtrl::kAlignCenter, 50);
    // The column's own kAlignRight is ignored: the header takes the process-wide value in force at
    // insertion. Item 0 of the same list was inserted earlier and stays centred.
    first->InsertColumn(1, XpString(L"c"), CHeaderListCtrl::kAlignRight, 50);
    EXPECT_EQ(second->GetHeaderItemAlignment(0), CHeaderListCtrl::kAlignLeft);
    EXPECT_EQ(first->GetHeaderItemAlignment(1), CHeaderListCtrl::kAlignLeft);
    EXPECT_EQ(first->GetHeaderItemAlignment(0), CHeaderListCtrl::kAlignCenter);
    // Cells always read their columns as left-aligned.
    for (int column = 0; column < 2; ++column)
        EXPECT_EQ(first->GetColumnFormat(column), CHeaderListCtrl::kAlignLeft);
    // Restores the centred default for later tests in the same process; the checks above are
    // EXPECTs, so a failed one still gets here.
    CHeaderListCtrl::SetHeaderAlignment(CHeaderListCtrl::kAlignCenter);
}

TEST_F(CHeaderListCtrlTest, RowsKeepTextsDataAndStateByPosition)
{
    CHeaderListCtrl* list = NewList();
    list->InsertColumn(0, XpString(L"a"), 0, 80);
    list->InsertColumn(1, XpString(L"b"), 0, 80);
    EXPECT_EQ(list->InsertItem(0, XpString(L"first")), 0);
    EXPECT_EQ(list->InsertItem(5, XpString(L"last")), 1); // past the end appends
    EXPECT_EQ(list->InsertItem(1, XpString(L"middle")), 1);
    EXPECT_EQ(list->InsertItem(-1, XpString(L"x")), -1);
    // The order is now first, middle, last, with data 100, 101 and 102.
    for (int row = 0; row < 3; ++row)
        list->SetItemData(row, 100 + row);
    EXPECT_TRUE(list->SetItemText(2, 1, XpString(L"cell")));
    EXPECT_FALSE(list->SetItemText(3, 0, XpString(L"no row")));
    EXPECT_FALSE(list->SetItemText(0, 2, XpString(L"no column")));
    list->SetItemState(2, CHeaderListCtrl::kStateSelected, CHeaderListCtrl::kStateSelected);

    // Everything after row 0 moves up by one: "last" goes from row 2 to row 1 and must take its
    // cell text, its data 102 and its selection along.
    EXPECT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(W(list->GetItemText(0, 0)), L"middle");
    EXPECT_EQ(W(list->GetItemText(1, 1)), L"cell");
    EXPECT_EQ(list->FindItemData(102), 1);
    EXPECT_EQ(list->FindItemData(100), -1);
    EXPECT_EQ(list->GetNextSelectedItem(), 1);
    // The search begins after the given row, so the selected row 1 is not found again.
    EXPECT_EQ(list->GetNextSelectedItem(1), -1);
    EXPECT_FALSE(list->DeleteItem(2));
}

TEST_F(CHeaderListCtrlTest, HitTestAndScrollingFollowTheTopRow)
{
    CHeaderListCtrl* list = NewList();
    list->InsertColumn(0, XpString(L"a"), 0, 80);
    for (int row = 0; row < 50; ++row)
        list->InsertItem(row, XpString(L"row"));
    uitest::Pump();
    ASSERT_GT(list->GetCountPerPage(), 0);
    // Rows are 20 pixels high and y counts from the first row, not from the header: 25 / 20 gives
    // row 1.
    EXPECT_EQ(list->HitTest(wxPoint(5, 25)), 1);
    list->EnsureVisible(40);
    uitest::Pump();
    const int top = list->GetTopIndex();
    // Row 40 is visible when top <= 40 < top + rows per page; the exact top row depends on the
    // page size and is left open.
    EXPECT_LE(top, 40);
    EXPECT_GT(top + list->GetCountPerPage(), 40);
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(40, &rect));
    // The row's own rectangle gives the point, since its y depends on the scroll position; 2
    // pixels down is inside the row.
    EXPECT_EQ(list->HitTest(wxPoint(5, rect.y + 2)), 40);
    list->DeleteAllItems();
    EXPECT_EQ(list->HitTest(wxPoint(5, 5)), -1);
}

// Rows added or removed in a burst reach the scrolled body once, after the burst; a
// scroll asked for inside the burst still finds every row.
TEST_F(CHeaderListCtrlTest, ABurstOfRowsCanBeScrolledToAtOnce)
{
    CHeaderListCtrl* list = NewList();
    list->InsertColumn(0, XpString(L"a"), 0, 80);
    uitest::Pump();
    for (int row = 0; row < 60; ++row)
        list->InsertItem(row, XpString(L"row"));
    list->EnsureVisible(55);
    uitest::Pump();
    ASSERT_GT(list->GetCountPerPage(), 0);
    int top = list->GetTopIndex();
    EXPECT_LE(top, 55);
    EXPECT_GT(top + list->GetCountPerPage(), 55);

    // Deleting from the end keeps the remaining indexes valid; rows 59 to 20 go and 20 rows stay.
    for (int row = 59; row >= 20; --row)
        list->DeleteItem(row);
    list->EnsureVisible(2);
    uitest::Pump();
    top = list->GetTopIndex();
    EXPECT_LE(top, 2);
    EXPECT_EQ(list->GetItemCount(), 20);
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(2, &rect));
    EXPECT_EQ(list->HitTest(wxPoint(5, rect.y + 2)), 2);
}

} // namespace
