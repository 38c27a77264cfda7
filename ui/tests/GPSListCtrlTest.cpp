/*
 * Fills a list control in a test frame from a file's GPS record and a log point, and checks the
 * texts of both value columns and the rows marked as differing.
 */
#include "ui/GPSListCtrl.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "media/XpGPSInfo.h"
#include "model/GPSLogPoint.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>GPSList</key><dict>
  <key>unknown</key><string>---</string>
  <key>column</key><dict><key>0</key><string>Tag</string><key>1</key><string>File</string><key>2</key><string>New</string></dict>
  <key>Item</key><dict><key>0</key><string>Version</string><key>12</key><string>Datum</string></dict>
</dict>
</dict></plist>)";

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), text.GetLength());
}

TEST(GPSListCtrlTest, FillShowsBothColumnsAndMarksOnlyDifferingRows)
{
    if (!uitest::WxReady())
        GTEST_SKIP() << "no display";
    uitest::ScopedStrings strings(kStrings);
    uitest::TestFrame frame;
    // The frame is the parent window and deletes the list with itself, so the test does not.
    auto* list = new GPSListCtrl(frame.Get(), wxID_ANY);
    list->InitColumns();
    list->InitRows();
    ASSERT_EQ(list->GetItemCount(), 20);
    EXPECT_EQ(W(list->GetColumnCaption(2)), L"New");
    EXPECT_EQ(W(list->GetItemText(12, 0)), L"Datum");
    EXPECT_EQ(W(list->GetItemText(12, 2)), L"---");

    XpGPSInfo info;
    info.GPSVersionID.Set(2, 2, 0, 0);
    info.GPSMapDatum.Set("TOKYO");
    GPSLogPoint point;
    point.kind = GPSLogPoint::kDerived;
    list->Fill(&info, &point);
    EXPECT_EQ(W(list->GetItemText(0, 1)), L"2.2.0.0");
    EXPECT_EQ(W(list->GetItemText(0, 2)), L"2.2.0.0");
    EXPECT_FALSE(list->IsRowChanged(0));
    EXPECT_EQ(W(list->GetItemText(12, 1)), L"TOKYO");
    EXPECT_EQ(W(list->GetItemText(12, 2)), L"WGS-84");
    EXPECT_TRUE(list->IsRowChanged(12));
    EXPECT_FALSE(list->IsRowChanged(17)); // both missing

    // The next fill forgets the earlier marks.
    list->Fill(nullptr, &point);
    EXPECT_EQ(W(list->GetItemText(12, 1)), L"---");
    EXPECT_TRUE(list->IsRowChanged(0));
    // A default point has no new values, so with no file record both columns read --- and the
    // marks of rows 0 and 12 must go.
    GPSLogPoint none;
    list->Fill(nullptr, &none);
    for (int row = 0; row < 20; ++row)
        EXPECT_FALSE(list->IsRowChanged(row)) << row;
}

} // namespace
