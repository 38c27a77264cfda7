/*
 * Passes a control's drawing on to its open theme and answers with codes that tell the caller
 * whether anything was drawn. The library flag is read once, at construction, and gates the
 * operations; the themed background also needs an open theme, while caption text and the parent's
 * background do not. The window and class list outlive CloseTheme, which is how ReopenTheme can
 * build the theme again.
 */
#include "shell/KfThemeBinder.h"

#include <wx/settings.h>

#include "shell/KfDrawText.h"

namespace
{

bool g_libraryPresent = true;

} // namespace

KfThemeBinder::KfThemeBinder()
{
    Load();
}

KfThemeBinder::~KfThemeBinder()
{
    CloseTheme();
}

void KfThemeBinder::SetLibraryPresent(bool present)
{
    g_libraryPresent = present;
}

bool KfThemeBinder::Load()
{
    library_ = g_libraryPresent;
    return library_;
}

const KfThemeData* KfThemeBinder::OpenTheme(wxWindow* window, const wchar_t* classList)
{
    if (!library_)
        return nullptr;
    CloseTheme();
    theme_.reset(KfThemeData::Open(window, classList));
    window_ = window;
    // Kept even when Open gave null, so ReopenTheme tries the same list again. A null list is
    // stored as empty, which ReopenTheme does not open.
    classList_ = classList != nullptr ? classList : L"";
    return theme_.get();
}

int32_t KfThemeBinder::CloseTheme()
{
    if (!library_)
        return kNotImplemented;
    theme_.reset();
    return kOk;
}

void KfThemeBinder::ReopenTheme()
{
    if (!library_)
        return;
    CloseTheme();
    if (!classList_.empty())
        theme_.reset(KfThemeData::Open(window_, classList_.c_str()));
}

int32_t KfThemeBinder::DrawBackground(wxDC& dc, int part, int state, const wxRect& rect)
{
    if (!library_ || theme_ == nullptr)
        return kNotImplemented;
    theme_->DrawBackground(dc, part, state, rect);
    return kOk;
}

int32_t KfThemeBinder::DrawParentBackground(wxWindow* window, wxDC& dc, const wxRect& rect)
{
    if (!library_)
        return kNotImplemented;
    if (window == nullptr || window->GetParent() == nullptr)
        return kFalse;
    KfThemeData::DrawParentBackground(window, dc, rect);
    return kOk;
}

// Without a theme the answer is kNotImplemented, which is non-zero as well, so a caller that tests
// for non-zero has to ask IsThemeOpen first.
int32_t KfThemeBinder::IsBackgroundPartiallyTransparent(int state)
{
    if (!library_ || theme_ == nullptr)
        return kNotImplemented;
    return theme_->IsBackgroundPartiallyTransparent(1, state) ? 1 : 0;
}

int32_t KfThemeBinder::DrawText(wxDC& dc, int state, const wxString& text, unsigned format,
                                wxRect* rect)
{
    if (!library_ || rect == nullptr)
        return kNotImplemented;
    // The colour stays set on the caller's DC after the call; rect goes in as the layout box and
    // comes back as the rectangle Draw returned.
    dc.SetTextForeground(
        wxSystemSettings::GetColour(state == 4 ? wxSYS_COLOUR_GRAYTEXT : wxSYS_COLOUR_BTNTEXT));
    *rect = KfDrawText::Draw(dc, text, *rect, format);
    return kOk;
}

int32_t KfThemeBinder::GetTextExtent(wxDC& dc, int /*state*/, const wxString& text, unsigned format,
                                     const wxRect& bounds, wxRect* extent)
{
    if (!library_ || extent == nullptr)
        return kNotImplemented;
    *extent = KfDrawText::Draw(dc, text, bounds, format | KfDrawText::kCalcRect);
    return kOk;
}

int32_t KfThemeBinder::GetTransitionDuration(int /*fromState*/, int /*toState*/,
                                             unsigned* /*duration*/)
{
    return kNotImplemented;
}
