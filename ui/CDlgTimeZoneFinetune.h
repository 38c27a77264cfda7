#pragma once
// The time-zone panel of the map pane: picks the bias of the logs the pictures matched,
// from the biases of the machine's time zones. Built in code (one drop-down list).

#include <wx/dialog.h>

class ITimeZoneFinetuneMonitor;
class XpRegistry;
class wxChoice;

class CDlgTimeZoneFinetune : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdZone = 1022
    };

    explicit CDlgTimeZoneFinetune(wxWindow* parent);

    void SetMonitor(ITimeZoneFinetuneMonitor* monitor) { monitor_ = monitor; }
    // The log list became empty: the next show selects the default bias again.
    void LoadDefaultBias();
    bool LoadPlacement(XpRegistry* key);
    void SavePlacement(XpRegistry* key);

    int GetCurrentBias() const { return bias_; }
    // The zone list's choice (CBN_SELCHANGE).
    void ChooseZone(int index);
    // Adds the zones the first time and selects the current bias (every show).
    void FillZoneCombo();

private:
    void OnShow(wxShowEvent& event);

    ITimeZoneFinetuneMonitor* monitor_ = nullptr;
    wxChoice* combo_ = nullptr;
    int bias_ = 0;
};
