#pragma once
// The themed drawing of one control, bound when the control is made. The native
// renderer stands in for the visual-styles library; when that is switched off (or a
// class has no themed drawing) the binder holds no theme and its control draws in the
// classic way. Buffered transition animation does not exist here, so the animation
// operations always give their fallbacks. One per control, UI thread only.
#include <cstdint>
#include <memory>
#include <string>

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

#include "shell/KfThemeData.h"

class KfThemeBinder
{
public:
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kFalse = 1;
    static constexpr int32_t kNotImplemented = int32_t(0x80004001);

    KfThemeBinder();
    ~KfThemeBinder();
    KfThemeBinder(const KfThemeBinder&) = delete;
    KfThemeBinder& operator=(const KfThemeBinder&) = delete;

    // Whether themed drawing can be had at all (off when the native renderer is switched off).
    bool HasLibrary() const { return library_; }
    // Opens the theme of the class list for the window, closing the open one first, and
    // remembers both for ReopenTheme; null (nothing remembered) without the library.
    const KfThemeData* OpenTheme(wxWindow* window, const wchar_t* classList);
    int32_t CloseTheme();
    // After a system theme change: the remembered class list is opened again.
    void ReopenTheme();
    bool IsThemeOpen() const { return theme_ != nullptr; }
    bool IsAnimationAvailable() const { return false; }

    int32_t DrawBackground(wxDC& dc, int part, int state, const wxRect& rect);
    // kFalse when the window has no parent to draw.
    int32_t DrawParentBackground(wxWindow* window, wxDC& dc, const wxRect& rect);
    // Push-button part; non-zero without the library.
    int32_t IsBackgroundPartiallyTransparent(int state);
    // Push-button caption text in the colour of the state (4 disabled).
    int32_t DrawText(wxDC& dc, int state, const wxString& text, unsigned format, wxRect* rect);
    int32_t GetTextExtent(wxDC& dc, int state, const wxString& text, unsigned format,
                          const wxRect& bounds, wxRect* extent);
    int32_t GetTransitionDuration(int fromState, int toState, unsigned* duration);

    // Test seam: binders made afterwards find no library, as on a system without it. Stays
    // process-wide: the binders are made inside the themed controls' constructors.
    static void SetLibraryPresent(bool present);

private:
    bool Load();

    bool library_ = false;
    std::unique_ptr<KfThemeData> theme_;
    wxWindow* window_ = nullptr;
    std::wstring classList_;
};
