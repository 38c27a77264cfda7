/*
 * Shows the rows that GpsTagTable builds: InitColumns and InitRows lay out headers and captions,
 * then Fill overwrites the two value columns and notes which rows differ. GetCellTextColour looks
 * a row up in that note to choose red for the new value. SetChangedFlag has to come before Fill,
 * because Fill passes the flag into the build.
 */
#include "ui/GPSListCtrl.h"

#include <algorithm>

#include <wx/settings.h>

#include "shell/XfStrings.h"
#include "ui/GpsTagTable.h"

namespace
{

constexpr int kColumnWidths[3] = {160, 170, 170};

} // namespace

GPSListCtrl::GPSListCtrl(wxWindow* parent, wxWindowID id)
    : CHeaderListCtrl(parent, id, 20), missing_(XfGetString(XpString(L"GPSList/unknown")))
{
}

void GPSListCtrl::InitColumns()
{
    for (int column = 0; column < 3; ++column)
    {
        XpString key;
        key.Format(L"%s/%s/%d", L"GPSList", L"column", column);
        // Widths are given at 96 dots per inch and follow the screen's.
        InsertColumn(column, XfGetString(key), kAlignLeft, FromDIP(kColumnWidths[column]));
    }
}

void GPSListCtrl::InitRows()
{
    for (int row = 0; row < GpsTagTable::kRowCount; ++row)
    {
        XpString key;
        key.Format(L"GPSList/Item/%d", row);
        InsertItem(row, XfGetString(key));
        // Both value columns start with the text for an unknown value, so the table reads sensibly
        // before the first Fill.
        SetItemText(row, 1, missing_);
        SetItemText(row, 2, missing_);
    }
}

void GPSListCtrl::Fill(const XpGPSInfo* fileRecord, const GPSLogPoint* point)
{
    fileRecord_ = fileRecord;
    point_ = point;
    changedRows_.clear();
    const GpsTagTable::Rows rows = GpsTagTable::Build(fileRecord, point, setByHand_);
    // The second bound leaves the loop idle while InitRows has not yet inserted rows.
    for (int row = 0; row < GpsTagTable::kRowCount && row < GetItemCount(); ++row)
    {
        SetItemText(row, 1, rows[row].fileText);
        SetItemText(row, 2, rows[row].newText);
        if (rows[row].changed)
            changedRows_.push_back(row);
    }
    RefreshAll();
}

bool GPSListCtrl::IsRowChanged(int row) const
{
    return std::find(changedRows_.begin(), changedRows_.end(), row) != changedRows_.end();
}

wxColour GPSListCtrl::GetCellTextColour(int row, int column) const
{
    if (column == 2 && IsRowChanged(row))
        return wxColour(255, 0, 0);
    return *wxBLACK;
}
