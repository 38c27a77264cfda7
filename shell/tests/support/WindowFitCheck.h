#pragma once
// A layout check for window tests: every shown text label, button and check box of a
// window (children of children too) is at least as large as its best size, so its text is
// not cut, and lies inside its parent's client area. Header only, so that the dialog tests
// of other folders use it as well.
#include <gtest/gtest.h>

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace windowfit
{

inline std::string Describe(wxWindow* window)
{
    return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " id " +
           std::to_string(window->GetId()) + " \"" + window->GetLabel().utf8_string() + "\"";
}

inline bool HasText(wxWindow* window)
{
    return dynamic_cast<wxStaticText*>(window) != nullptr ||
           dynamic_cast<wxButton*>(window) != nullptr ||
           dynamic_cast<wxCheckBox*>(window) != nullptr ||
           dynamic_cast<wxRadioButton*>(window) != nullptr;
}

// Texts that shorten themselves with an ellipsis are meant to be narrower than their text.
inline bool Ellipsizes(wxWindow* window)
{
    return dynamic_cast<wxStaticText*>(window) != nullptr &&
           (window->GetWindowStyle() &
            (wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END)) != 0;
}

inline void ExpectTextsFit(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        if (HasText(child) && !child->GetLabel().empty())
        {
            const wxSize size = child->GetSize();
            const wxSize best = child->GetBestSize();
            if (!Ellipsizes(child))
            {
                EXPECT_GE(size.x, best.x) << Describe(child);
                EXPECT_GE(size.y, best.y) << Describe(child);
            }
            const wxRect rect = child->GetRect();
            const wxSize area = window->GetClientSize();
            EXPECT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.GetRight() < area.x &&
                        rect.GetBottom() < area.y)
                << Describe(child) << " at " << rect.x << "," << rect.y << " " << rect.width << "x"
                << rect.height << " outside " << area.x << "x" << area.y;
        }
        ExpectTextsFit(child);
    }
}

} // namespace windowfit
