/*
 * Gates theme drawing behind one flag. Load sets it from the binder's presence test; until then,
 * and after Unload, opening gives null, queries answer false and drawing does nothing, so callers
 * need their own fallback look.
 */
#include "shell/UxThemeHelper.h"

#include "shell/KfThemeBinder.h"

void UxThemeHelper::Load()
{
    // A successful load is kept until Unload; after a failed one, the next call asks again.
    if (loaded_)
        return;
    // The binder's presence test is the one switch for the whole program.
    KfThemeBinder probe;
    loaded_ = probe.HasLibrary();
}

std::unique_ptr<KfThemeData> UxThemeHelper::OpenThemeData(wxWindow* window,
                                                          const wchar_t* classList) const
{
    if (!loaded_)
        return nullptr;
    return std::unique_ptr<KfThemeData>(KfThemeData::Open(window, classList));
}

bool UxThemeHelper::IsThemeBackgroundPartiallyTransparent(const KfThemeData* theme, int part,
                                                          int state) const
{
    return loaded_ && theme != nullptr && theme->IsBackgroundPartiallyTransparent(part, state);
}

void UxThemeHelper::DrawThemeBackground(const KfThemeData* theme, wxDC& dc, int part, int state,
                                        const wxRect& rect, const wxRect& clip) const
{
    if (!loaded_ || theme == nullptr)
        return;
    // The clip limits what the theme paints, not where the part is laid out. Afterwards the dc has
    // no clipping region, so a caller that had set its own must set it again.
    dc.SetClippingRegion(clip);
    theme->DrawBackground(dc, part, state, rect);
    dc.DestroyClippingRegion();
}

void UxThemeHelper::DrawThemeParentBackground(wxWindow* window, wxDC& dc, const wxRect& rect) const
{
    if (loaded_)
        KfThemeData::DrawParentBackground(window, dc, rect);
}
