#pragma once
// An open theme: the drawing of one class of controls ("BUTTON", "TRACKBAR") for one
// window, done by the platform's native renderer. Parts and states keep the numbers the
// controls pass (push button part 1; trackbar track 1 and thumbs 3, 4, 5, 7, 8).
#include <string>

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

class KfThemeData
{
public:
    KfThemeData(wxWindow* window, std::wstring classList);
    KfThemeData(const KfThemeData&) = delete;
    KfThemeData& operator=(const KfThemeData&) = delete;

    // Null when the renderer has no drawing for the class list.
    static KfThemeData* Open(wxWindow* window, const wchar_t* classList);

    wxWindow* GetWindow() const { return window_; }
    const std::wstring& GetClassList() const { return classList_; }
    // Native button faces have rounded corners: what lies under them shows through.
    bool IsBackgroundPartiallyTransparent(int part, int state) const;
    void DrawBackground(wxDC& dc, int part, int state, const wxRect& rect) const;
    // The parent's background colour under the rectangle.
    static void DrawParentBackground(wxWindow* window, wxDC& dc, const wxRect& rect);

private:
    bool IsButton() const;
    void DrawButton(wxDC& dc, int state, const wxRect& rect) const;
    void DrawTrackbar(wxDC& dc, int part, int state, const wxRect& rect) const;

    wxWindow* window_;
    std::wstring classList_;
};
