#pragma once
// The time panel of the map pane: shifts the capture time of every listed picture by up
// to five minutes either way, in one-second steps, with a slider and a spin button. The
// content manager rematches with every change it is told about; during a drag changes are
// thinned, and not passed on at all while the map shows more markers than MaxImageCount.
// The window is built in code (a slider, a spin and four texts).
//
// Window messages of the pane: kEventEnableControls (posted when adding files ended).

#include <cstdint>
#include <functional>

#include <wx/dialog.h>

#include "foundation/XpString.h"
#include "ui/FinetuneThrottle.h"

class CSliderCtrlEx;
class ITimeFinetuneMonitor;
class XpRegistry;
class wxSpinButton;
class wxStaticText;
class wxScrollEvent;
class wxSpinEvent;

wxDECLARE_EVENT(EVT_TIME_FINETUNE_ENABLE, wxCommandEvent);

class CDlgTimeFinetune : public wxDialog
{
public:
    enum ControlId : int
    {
        kIdMinusLabel = 1050,
        kIdZeroLabel = 1051,
        kIdPlusLabel = 1052,
        kIdOffsetText = 1110,
        kIdSpin = 1111,
        kIdSlider = 1158,
    };
    static constexpr int kLimitSeconds = 300;

    explicit CDlgTimeFinetune(wxWindow* parent);

    void SetMonitor(ITimeFinetuneMonitor* monitor) { monitor_ = monitor; }
    // Back to offset 0 with the controls disabled (the content list became empty).
    void Reset();
    // Thread-safe: the pane posts it when adding files ended.
    void PostEnableControls();

    // The 44-byte placement record in the pane's "WindowPlacement" key.
    bool LoadPlacement(XpRegistry* key);
    void SavePlacement(XpRegistry* key);

    // "+1:30" for 90, "-1:30" for -90, "0:00" for 0.
    static XpString FormatOffset(int seconds);
    // "5:00" -> 300.
    static int ParseLimit(const XpString& text);

    int GetOffset() const { return offset_; }
    // Seams: the marker limit (MaxImageCount) and the number of markers on the map
    // (-1 when unknown), and the clock of the thinning.
    void SetMarkerLimit(uint32_t limit) { markerLimit_ = limit; }
    void SetMarkerCounter(std::function<int()> counter) { markerCounter_ = std::move(counter); }
    void SetClock(FinetuneThrottle::Clock clock) { throttle_ = FinetuneThrottle(std::move(clock)); }

    // The scroll handling of the slider, arrow keys and spin steps (trackbar codes).
    void HandleScroll(int code, int position, bool fromSlider);
    // One spin step: +1 (up) or -1 (down).
    void StepSpin(int delta);

private:
    void BuildControls();
    void ShowOffset(int seconds);
    void SyncControls(int value, bool fromSlider);
    void NotifyOffset(int value, bool final);
    bool LiveUpdateAllowed() const;
    void EnableControls(bool enable);
    static int CountMarkersOnMap();

    void OnSliderScroll(wxScrollEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnShow(wxShowEvent& event);
    void OnClose(wxCloseEvent& event);

    ITimeFinetuneMonitor* monitor_ = nullptr;
    CSliderCtrlEx* slider_ = nullptr;
    wxSpinButton* spin_ = nullptr;
    wxStaticText* offsetText_ = nullptr;
    int offset_ = 0;
    uint32_t markerLimit_ = 0;
    std::function<int()> markerCounter_ = CountMarkersOnMap;
    FinetuneThrottle throttle_;
};
