#pragma once
// The detail dialog's table of GPS tags: what the picture file carries now beside what
// the program will write, the new value in red where the two differ.

#include <vector>

#include "ui/CHeaderListCtrl.h"

class GPSLogPoint;
class XpGPSInfo;

class GPSListCtrl : public CHeaderListCtrl
{
public:
    GPSListCtrl(wxWindow* parent, wxWindowID id);

    void InitColumns();
    // Once, before the first fill.
    void InitRows();
    void SetChangedFlag(bool setByHand) { setByHand_ = setByHand; }
    // Both records are borrowed while the dialog shows the content; fileRecord may be null.
    void Fill(const XpGPSInfo* fileRecord, const GPSLogPoint* point);
    bool IsRowChanged(int row) const;

protected:
    wxColour GetCellTextColour(int row, int column) const override;

private:
    const XpGPSInfo* fileRecord_ = nullptr;
    const GPSLogPoint* point_ = nullptr;
    bool setByHand_ = false;
    XpString missing_;
    std::vector<int> changedRows_;
};
