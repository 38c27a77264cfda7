#pragma once
// The visual-styles access of the drop-down menu button: loaded by its owner, asked
// whether themes are on, and used to open and draw the button theme. Here the native
// renderer stands in for the library; KfThemeBinder::SetLibraryPresent switches both off.
#include <memory>

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "shell/KfThemeData.h"

class UxThemeHelper
{
public:
    UxThemeHelper() = default;
    UxThemeHelper(const UxThemeHelper&) = delete;
    UxThemeHelper& operator=(const UxThemeHelper&) = delete;

    void Load();
    void Unload() { loaded_ = false; }
    bool IsLoaded() const { return loaded_; }

    // False whenever the library is not held.
    bool IsAppThemed() const { return loaded_; }
    bool IsThemeActive() const { return loaded_; }
    // Null when the library is not held or has no drawing for the class.
    std::unique_ptr<KfThemeData> OpenThemeData(wxWindow* window, const wchar_t* classList) const;
    bool IsThemeBackgroundPartiallyTransparent(const KfThemeData* theme, int part, int state) const;
    void DrawThemeBackground(const KfThemeData* theme, wxDC& dc, int part, int state,
                             const wxRect& rect, const wxRect& clip) const;
    void DrawThemeParentBackground(wxWindow* window, wxDC& dc, const wxRect& rect) const;

private:
    bool loaded_ = false;
};
