/*
 * Turns part and state numbers into calls of wxRendererNative. Open admits just two class names,
 * and the stored upper-case name then decides in DrawBackground whether the push-button or the
 * trackbar drawing runs. Both translate the state into renderer flags, each with its own
 * numbering. The parent's background is static because it needs no theme, just a window.
 */
#include "shell/KfThemeData.h"

#include <algorithm>
#include <cwctype>

#include <wx/brush.h>
#include <wx/pen.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace
{

std::wstring Upper(const wchar_t* text)
{
    std::wstring result = text != nullptr ? text : L"";
    std::transform(result.begin(), result.end(), result.begin(),
                   [](wchar_t c) { return wchar_t(std::towupper(c)); });
    return result;
}

} // namespace

KfThemeData::KfThemeData(wxWindow* window, std::wstring classList)
    : window_(window), classList_(std::move(classList))
{
}

KfThemeData* KfThemeData::Open(wxWindow* window, const wchar_t* classList)
{
    // Upper-casing makes the match ignore case, but the whole string must match: "Button" opens a
    // theme, a list such as "Button;Edit" gives null. The caller owns the returned object.
    const std::wstring name = Upper(classList);
    if (name != L"BUTTON" && name != L"TRACKBAR")
        return nullptr;
    return new KfThemeData(window, name);
}

bool KfThemeData::IsButton() const
{
    return classList_ == L"BUTTON";
}

bool KfThemeData::IsBackgroundPartiallyTransparent(int /*part*/, int /*state*/) const
{
    return IsButton();
}

void KfThemeData::DrawBackground(wxDC& dc, int part, int state, const wxRect& rect) const
{
    if (IsButton())
        DrawButton(dc, state, rect);
    else
        DrawTrackbar(dc, part, state, rect);
}

void KfThemeData::DrawParentBackground(wxWindow* window, wxDC& dc, const wxRect& rect)
{
    wxWindow* parent = window != nullptr ? window->GetParent() : nullptr;
    // Just a flat fill with the parent's colour; whatever the parent paints itself is not
    // reproduced. Without a parent the system's button face colour is used.
    const wxColour colour = parent != nullptr ? parent->GetBackgroundColour()
                                              : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}

// Push-button states: 1 normal, 2 hot, 3 pressed, 4 disabled, 5 defaulted, 6 defaulted
// while animating.
void KfThemeData::DrawButton(wxDC& dc, int state, const wxRect& rect) const
{
    // States 5 and 6 look the same here, and state 1 or an unknown number leaves the flags at 0,
    // the normal face.
    int flags = 0;
    if (state == 2)
        flags |= wxCONTROL_CURRENT;
    else if (state == 3)
        flags |= wxCONTROL_PRESSED;
    else if (state == 4)
        flags |= wxCONTROL_DISABLED;
    else if (state == 5 || state == 6)
        flags |= wxCONTROL_ISDEFAULT;
    wxRendererNative::Get().DrawPushButton(window_, dc, rect, flags);
}

// Track part 1 is a groove; the thumb parts are small push buttons with trackbar thumb
// states: 1 normal, 2 hot, 3 pressed, 5 disabled.
void KfThemeData::DrawTrackbar(wxDC& dc, int part, int state, const wxRect& rect) const
{
    if (part == 1)
    {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT)));
        dc.DrawRoundedRectangle(rect, 1.5);
        return;
    }
    // Disabled is 5 here but 4 for push buttons, so the two mappings cannot be shared; state 4
    // falls through to the normal look.
    int flags = 0;
    if (state == 2)
        flags |= wxCONTROL_CURRENT;
    else if (state == 3)
        flags |= wxCONTROL_PRESSED;
    else if (state == 5)
        flags |= wxCONTROL_DISABLED;
    wxRendererNative::Get().DrawPushButton(window_, dc, rect, flags);
}
