#pragma once
// The horizontal splitter bar between the map pane above and the log pane below. The
// user drags it vertically within limits that keep both panes at least as tall as their
// templates; on release the parent is sent WM_APP+43 with the movement in pixels (new
// top minus old top, negative upwards). UI thread only.
#include <wx/window.h>

#include "shell/MessageIds.h"

class CSpliterWnd : public wxWindow
{
public:
    static constexpr int kMovedMessage = kMsgSplitterMoved;
    static constexpr int kLogPlaceholderId = 1148;

    explicit CSpliterWnd(int watchedControlId);
    CSpliterWnd(int watchedControlId, wxWindow* parent, wxWindowID id,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    bool IsDragging() const { return dragging_; }
    int GetMinimumTop() const { return minimumTop_; }
    int GetMaximumBottom() const { return maximumBottom_; }

    // The lowest bottom edge allowed: the log placeholder's bottom (0 without one) less
    // the log pane's template height.
    static int MaximumBottom(bool hasLogPlaceholder, int logPlaceholderBottom);
    // The top must stay below the map placeholder's template top plus height.
    static int MinimumTop();
    // Whether the splitter may move to the candidate rectangle (bottom exclusive).
    static bool Accepts(int minimumTop, int maximumBottom, const wxRect& candidate);
    // Only a drag with the left button alone moves the splitter.
    static bool IsPlainLeftDrag(const wxMouseState& state);

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnPaint(wxPaintEvent& event);

    int dragStartTop_ = 0;
    int watchedControlId_;
    int maximumBottom_ = 0;
    int minimumTop_ = 0;
    bool dragging_ = false;
};
