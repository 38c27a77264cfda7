/*
 * Measures the controls' current rectangles against the client area, so it must run before the
 * main dialog's layout methods move anything. Those methods later subtract the stored margins from
 * the new client size.
 */
#include "app/CaptureMainDialogLayout.h"

#include <cstdlib>

#include <wx/window.h>

#include "shell/LayoutMetrics.h"

namespace
{

constexpr int kSplitterHeight = 10;

bool RectOf(wxWindow* dialog, int id, wxRect* rect)
{
    wxWindow* control = dialog->FindWindow(id);
    if (control == nullptr)
        return false;
    *rect = control->GetRect();
    return true;
}

} // namespace

void CaptureMainDialogLayout(wxWindow* dialog)
{
    const wxSize client = dialog->GetClientSize();
    const int cx = client.x;
    const int cy = client.y;
    LayoutMetrics::Set(0, cx);
    LayoutMetrics::Set(1, cy);
    wxRect r;
    if (RectOf(dialog, wxID_HELP, &r))
    {
        // GetRight is the last pixel inside the control, hence the extra 1: in a client 800 wide,
        // a control at x 700 and 90 wide has right 789 and margin 10.
        LayoutMetrics::Set(2, cx - r.GetRight() - 1);
        LayoutMetrics::Set(3, r.y);
    }
    if (RectOf(dialog, 1166, &r))
    {
        LayoutMetrics::Set(4, r.y);
        LayoutMetrics::Set(5, r.x);
    }
    if (RectOf(dialog, 1006, &r))
    {
        LayoutMetrics::Set(6, r.x);
        LayoutMetrics::Set(7, cy - r.GetBottom() - 1);
    }
    if (RectOf(dialog, 1009, &r))
    {
        LayoutMetrics::Set(8, cx - r.GetRight() - 1);
        LayoutMetrics::Set(9, cy - r.GetBottom() - 1);
    }
    // Measured from the top edge, so no 1 comes off; LayoutFooter puts the line back at cy minus
    // this.
    if (RectOf(dialog, 1167, &r))
        LayoutMetrics::Set(10, cy - r.y);
    wxRect content;
    const bool hasContent = RectOf(dialog, 1147, &content);
    if (hasContent)
    {
        LayoutMetrics::Set(11, content.y);
        LayoutMetrics::Set(12, cx - content.GetRight() - 1);
        LayoutMetrics::Set(13, content.width);
        LayoutMetrics::Set(14, cy - content.GetBottom() - 1);
    }
    if (RectOf(dialog, 1148, &r))
    {
        // LayoutLogPane ends the log pane this far left of the content column.
        if (hasContent)
            LayoutMetrics::Set(15, std::abs(content.x - (r.GetRight() + 1)));
        LayoutMetrics::Set(16, r.x);
        LayoutMetrics::Set(17, r.height);
        // Splitter and map pane read their own left edges, equal to the log pane's.
        LayoutMetrics::Set(19, r.x);
        LayoutMetrics::Set(21, r.x);
    }
    LayoutMetrics::Set(18, kSplitterHeight);
    if (RectOf(dialog, 1146, &r))
    {
        LayoutMetrics::Set(20, r.y);
        LayoutMetrics::Set(22, r.height);
    }
}
