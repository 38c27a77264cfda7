/*
 * Checks the rectangles, takes the visible area from the device context, lets XpPixmapPrepareDraw
 * plan the drawing and copies the planned pixels to the screen through a temporary image. ImageOf
 * serves both outcomes of the plan: resampled pixels, or an unscaled part of the source.
 */
#include "shell/XpPixmapDrawToDC.h"

#include <cstring>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include "media/XpPixmapDraw.h"
#include "shell/ProgramBitmaps.h"

namespace
{

// The w x h pixels of the pixmap at (left, top) as an RGB image without alpha, so the
// blit copies them unchanged.
wxImage ImageOf(const XpPixmapBase& pixmap, int left, int top, int w, int h)
{
    // The false leaves the pixels uninitialised, which is fine as the loops write every one of
    // them.
    wxImage image(w, h, false);
    unsigned char* out = image.GetData();
    const int step = pixmap.GetPixelBytes();
    for (int y = 0; y < h; ++y)
    {
        // Each row is looked up anew, so nothing is assumed about how rows follow one another in
        // memory.
        const uint8_t* in = pixmap.GetRowAt(top + y) + int64_t(left) * step;
        for (int x = 0; x < w; ++x, in += step, out += 3)
        {
            // The pixmap stores blue first and wxImage wants red first, so the outer bytes change
            // places; with four bytes per pixel the fourth is skipped.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return image;
}

} // namespace

void XpPixmapDrawToDC(const XpPixmapBase& pixmap, int dw, wxDC& dc, int x, int y, int dh, int sx,
                      int sy, int sw, int sh, int shrinkQuality, int enlargeQuality)
{
    if (pixmap.IsEmpty() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // The 1:1 path reads the source directly: the source rectangle must lie inside it.
    if (sx < 0 || sy < 0 || int64_t(sx) + sw > pixmap.GetWidth() ||
        int64_t(sy) + sh > pixmap.GetHeight())
        return;
    wxRect clip;
    dc.GetClippingBox(clip);
    // An empty box is taken to mean that no clipping is set, so the whole surface counts as
    // visible.
    if (clip.IsEmpty())
        clip = wxRect(wxPoint(0, 0), dc.GetSize());
    XpPixmapDrawPlan plan;
    // GetRight and GetBottom name the last pixel inside, while the plan takes the edge after it: x
    // 10 and width 20 give 29, passed as 30.
    XpPixmapPrepareDraw(pixmap, {clip.x, clip.y, clip.GetRight() + 1, clip.GetBottom() + 1}, x, y,
                        dw, dh, sx, sy, sw, sh, shrinkQuality, enlargeQuality, &plan);
    if (!plan.draw)
        return;
    const int w = plan.dest.Width();
    const int h = plan.dest.Height();
    // The temporary pixmap holds just the visible destination pixels, so it is read from its
    // corner; otherwise the plan says where the visible part begins in the source.
    const wxImage image = plan.temp != nullptr ? ImageOf(*plan.temp, 0, 0, w, h)
                                               : ImageOf(pixmap, plan.sourceX, plan.sourceY, w, h);
    dc.DrawBitmap(wxBitmap(image), plan.dest.left, plan.dest.top, false);
}

std::unique_ptr<XpPixmapBase> XpPixmapFromResource(int id)
{
    return ProgramBitmaps::Load(id);
}
