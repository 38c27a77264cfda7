#pragma once
// A horizontal slider whose thumb jumps to a click on the channel, shows a hot thumb
// under the mouse and paints itself themed (classic without a theme). It tells its
// parent of every move with the ordinary scroll events, whose types follow the trackbar
// codes: wxEVT_SCROLL_LINEUP (0) .. wxEVT_SCROLL_THUMBRELEASE (4, "thumb position"),
// wxEVT_SCROLL_THUMBTRACK (5) .. wxEVT_SCROLL_CHANGED (8, "end of scrolling").
#include <wx/control.h>

#include "shell/KfThemeBinder.h"

class KfDirectSliderCtrl : public wxControl
{
public:
    // Trackbar codes of the notifications.
    static constexpr int kLineUp = 0;
    static constexpr int kLineDown = 1;
    static constexpr int kPageUp = 2;
    static constexpr int kPageDown = 3;
    static constexpr int kThumbPosition = 4;
    static constexpr int kThumbTrack = 5;
    static constexpr int kTop = 6;
    static constexpr int kBottom = 7;
    static constexpr int kEndTrack = 8;

    // Style bits that choose the thumb's shape.
    static constexpr int kStyleVertical = 0x2;
    static constexpr int kStyleTop = 0x4;
    static constexpr int kStyleBoth = 0x8;

    KfDirectSliderCtrl() = default;
    KfDirectSliderCtrl(wxWindow* parent, wxWindowID id, int value, int minimum, int maximum,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, int value, int minimum, int maximum,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetRange(int minimum, int maximum);
    int GetMin() const { return minimum_; }
    int GetMax() const { return maximum_; }
    int GetValue() const { return position_; }
    // Moves the thumb (kept inside the range) and repaints; no notification.
    void SetTrackPos(int position);
    // The owner's way to move the thumb.
    virtual void SetPos(int position) { SetTrackPos(position); }
    void SetLineSize(int size) { lineSize_ = size; }
    void SetPageSize(int size) { pageSize_ = size; }
    // Repaints in the look of the new state.
    bool Enable(bool enable = true) override;

    wxRect GetThumbRect() const;
    wxRect GetChannelRect() const;
    bool IsThumbHot() const { return thumbHover_; }
    const KfThemeBinder& GetTheme() const { return theme_; }

    // Theme part of the thumb for the style bits: 3 both sides, 7/8 vertical (left or
    // right), 5/4 horizontal (top or bottom).
    static int ThumbPart(int style);
    // Theme state of the thumb: 5 disabled, 3 pressed, 2 hot, 1 normal.
    static int ThumbState(bool enabled, bool captured, bool hover);

protected:
    wxSize DoGetBestSize() const override { return wxSize(150, 30); }
    bool AcceptsFocus() const override { return true; }

    // Sends the scroll event of the code to the parent, then lets the slider itself see
    // it, as a reflected notification.
    void Notify(int code, int position);
    virtual void OnReflectedScroll(int /*code*/) {}
    virtual void Paint(wxDC& dc);
    virtual bool DrawsFocusCue() const { return true; }
    virtual void HandleSetFocus(wxFocusEvent& event);
    virtual void HandleWheel(wxMouseEvent& event);
    // The trackbar's own handling of a press: drag the thumb, or page towards the press.
    void DefaultLeftDown(const wxPoint& point);

private:
    void PaintThemed(wxDC& dc);
    void PaintClassic(wxDC& dc);
    void Step(int code, int position);

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnThemeChanged(wxSysColourChangedEvent& event);

    KfThemeBinder theme_;
    bool thumbHover_ = false;
    int style_ = 0;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int lineSize_ = 1;
    int pageSize_ = 0;
    enum class Drag
    {
        kNone,
        kThumb,
        kPage
    };
    Drag drag_ = Drag::kNone;
    int grabOffset_ = 0;
    bool keyStepping_ = false;
};
