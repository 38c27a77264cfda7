/*
 * Prepares one opaque image per look and paints the one that fits the button's state. The image
 * setters only mark the images dirty; BuildImages loads and composites them when painting, sizing
 * or GetStateImage next needs them. Looks and LookBitmaps are virtual, so a derived class can keep
 * its images elsewhere while the painting here stays the same.
 */
#include "shell/KfPixmapButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include "media/XpPixelOps.h"
#include "shell/KfClassicDraw.h"
#include "shell/KfColorRef.h"
#include "shell/KfWxPixmap.h"
#include "shell/XpPixmapDrawToDC.h"

KfPixmapButton::KfPixmapButton()
{
    Init();
}

KfPixmapButton::KfPixmapButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size)
{
    Init();
    Create(parent, id, pos, size);
}

// Runs before Create in both constructors, so source_ can be called from the start; calling an
// empty std::function would throw.
void KfPixmapButton::Init()
{
    source_ = [](int id) { return XpPixmapFromResource(id); };
}

bool KfPixmapButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS))
        return false;
    Bind(wxEVT_PAINT, &KfPixmapButton::OnPaint, this);
    // The focus frame is part of the painting, so a focus change needs a repaint. Skip leaves the
    // event to the default handling as well.
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type,
             [this](wxFocusEvent& event)
             {
                 event.Skip();
                 Refresh();
             });
    input_.Attach(this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &KfPixmapButton::OnSysColour, this);
    // Carries out what was asked for before the window existed. The handle is there now, so
    // SizeToImage does its work instead of setting the flag again.
    if (sizePending_)
    {
        sizePending_ = false;
        SizeToImage();
    }
    if (!toolTipText_.IsEmpty())
        SetToolTip(wxString(toolTipText_.GetString()));
    return true;
}

void KfPixmapButton::SetImageStrip(unsigned stripId)
{
    stripId_ = stripId;
    imagesDirty_ = true;
}

void KfPixmapButton::SetImages(unsigned normal, unsigned pushed, unsigned disabled, unsigned hot)
{
    imageIds_[kNormal] = normal;
    imageIds_[kPushed] = pushed;
    imageIds_[kDisabled] = disabled;
    imageIds_[kHot] = hot;
    // A zero strip id makes BuildImages use the four single ids; a nonzero one takes precedence
    // over them.
    stripId_ = 0;
    imagesDirty_ = true;
}

void KfPixmapButton::SizeToImage()
{
    if (GetHandle() == nullptr)
    {
        sizePending_ = true;
        return;
    }
    BuildImages();
    const XpPixmap24& normal = Looks()[kNormal];
    // Without a normal image the window keeps its size.
    if (normal.IsEmpty())
        return;
    const wxSize size(normal.GetWidth(), normal.GetHeight());
    // The minimum is set too, so that a sizer does not shrink the button below its picture.
    SetMinSize(size);
    SetSize(size);
}

void KfPixmapButton::SetToolTipId(unsigned id)
{
    toolTipId_ = id;
}

void KfPixmapButton::SetToolTipText(const XpString& text)
{
    toolTipText_ = text;
    if (GetHandle() != nullptr)
        SetToolTip(text.IsEmpty() ? wxString() : wxString(text.GetString()));
}

void KfPixmapButton::SetLatched(bool latched)
{
    latched_ = latched;
    if (GetHandle() != nullptr)
        Refresh();
}

void KfPixmapButton::SetImageBackground(int colorRef)
{
    background_ = colorRef;
    // The background is blended into the images, so a new colour needs a rebuild and not just a
    // repaint.
    imagesDirty_ = true;
    if (GetHandle() != nullptr)
        Refresh();
}

bool KfPixmapButton::SetCheck(int check)
{
    // check_ starts at -1, so a first SetCheck(0) counts as a change.
    if (check == check_)
        return false;
    check_ = check;
    if (GetHandle() != nullptr)
        Refresh();
    return true;
}

int KfPixmapButton::GetLook() const
{
    return ChooseLook(IsEnabled(), latched_, input_.IsPushed(), input_.IsHover());
}

const XpPixmap24& KfPixmapButton::GetStateImage(int look)
{
    BuildImages();
    // A look outside kNormal .. kHot gives the normal image. Don't keep the reference across a
    // rebuild, which replaces the images.
    return Looks()[look >= kNormal && look <= kHot ? look : kNormal];
}

int KfPixmapButton::ChooseLook(bool enabled, bool latched, bool pushed, bool hover)
{
    if (!enabled)
        return kDisabled;
    if (latched || pushed)
        return kPushed;
    return hover ? kHot : kNormal;
}

bool KfPixmapButton::MakeStateImage(const XpPixmapBase& source, int top, int height, int background,
                                    XpPixmap24& image)
{
    // Released first, so that a rejected band leaves an empty image and not the previous picture;
    // callers test for that with IsEmpty.
    image.Release();
    const int width = source.GetWidth();
    if (source.IsEmpty() || height <= 0 || top < 0 || top + height > source.GetHeight() ||
        image.Create(width, height) != XP_S_OK)
        return false;
    if (source.GetPixelBytes() == 4)
    {
        // The fill must come before the copy, which blends the source over what is already there.
        XpPixmapFill(image, KfColorRef::Red(background), KfColorRef::Green(background),
                     KfColorRef::Blue(background), 255);
        XpPixmapCopyRect(image, 0, 0, width, height, static_cast<const XpPixmap32&>(source), 0,
                         top);
        return true;
    }
    // Other depths are copied as they are, and the background plays no part.
    XpPixmapCopyUnscaled(image, 0, 0, width, height, source, 0, top);
    return true;
}

void KfPixmapButton::CutStrip(const XpPixmapBase& strip, int background, XpPixmap24 (&images)[4])
{
    // A strip 70 rows high gives bands of 17 starting at 0, 17, 34 and 51, with two rows left
    // over. Under four rows the band is 0, and MakeStateImage refuses every look.
    const int band = strip.GetHeight() / 4;
    for (int look = 0; look < 4; ++look)
        MakeStateImage(strip, look * band, band, background, images[look]);
}

void KfPixmapButton::PaintOnFace(wxDC& dc, const XpPixmapBase* picture)
{
    // The same colour clears the DC and goes under the picture, so transparent pixels merge with
    // the surroundings.
    const int face = KfColorRef::ButtonFace();
    dc.SetBackground(wxBrush(KfColorRef::ToWx(face)));
    dc.Clear();
    XpPixmap24 blended;
    if (picture != nullptr && MakeStateImage(*picture, 0, picture->GetHeight(), face, blended))
        dc.DrawBitmap(KfWxPixmap::ToBitmap(blended), 0, 0, false);
}

int KfPixmapButton::Background() const
{
    return background_ == KfColorRef::kSystem ? KfColorRef::ButtonFace() : background_;
}

void KfPixmapButton::BuildImages()
{
    if (!imagesDirty_)
        return;
    // Emptied first, because a picture that fails to load would otherwise leave the old look
    // showing.
    for (XpPixmap24& image : images_)
        image.Release();
    if (stripId_ != 0)
    {
        if (std::unique_ptr<XpPixmapBase> strip = source_(int(stripId_)))
            CutStrip(*strip, Background(), images_);
    }
    else
    {
        for (int look = 0; look < 4; ++look)
            if (std::unique_ptr<XpPixmapBase> picture = source_(int(imageIds_[look])))
                MakeStateImage(*picture, 0, picture->GetHeight(), Background(), images_[look]);
    }
    for (int look = 0; look < 4; ++look)
        bitmaps_[look] = images_[look].IsEmpty() ? wxBitmap() : KfWxPixmap::ToBitmap(images_[look]);
    // Cleared even if loading failed, so a missing picture is not loaded again at each paint, only
    // after the next change.
    imagesDirty_ = false;
}

wxSize KfPixmapButton::DoGetBestSize() const
{
    // Being const, this builds nothing: until the images exist the best size is 24 by 24.
    const XpPixmap24& normal = Looks()[kNormal];
    return normal.IsEmpty() ? wxSize(24, 24) : wxSize(normal.GetWidth(), normal.GetHeight());
}

void KfPixmapButton::Paint(wxDC& dc)
{
    // Must come before LookBitmaps, since a rebuild may replace the array it points to.
    BuildImages();
    const wxBitmap& bitmap = LookBitmaps()[GetLook()];
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, false);
    // The images have no focused state: a keyboard user sees the focus as a dotted frame.
    if (HasFocus())
        KfClassicDraw::FocusRect(dc, wxRect(GetClientSize()).Deflate(1));
}

void KfPixmapButton::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    Paint(dc);
}

void KfPixmapButton::OnSysColour(wxSysColourChangedEvent& event)
{
    // A colour chosen by the owner does not depend on the system colours, so those images stay
    // valid.
    if (background_ == KfColorRef::kSystem)
    {
        imagesDirty_ = true;
        Refresh();
    }
    event.Skip();
}

bool KfPixmapButton::Enable(bool enable)
{
    const bool changed = wxControl::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}
