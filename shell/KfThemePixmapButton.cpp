/*
 * Paints a push button in layers on an off-screen bitmap and copies it to the window in one go.
 * OnPaint gathers the state and calls DrawFace, which draws the background, lets DrawImage blend
 * the picture into the pixels, and hands the picture's rectangle to DrawLabel so that the caption
 * can keep clear of it. The static helpers hold the geometry and state rules and touch no members.
 * Mouse and key state come from the attached input object, and the theme binder decides between
 * themed and classic drawing.
 */
#include "shell/KfThemePixmapButton.h"

#include <memory>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "media/XpPixelOps.h"
#include "shell/KfClassicDraw.h"
#include "shell/KfDrawText.h"
#include "shell/KfWxPixmap.h"
#include "shell/XpPixmapDrawToDC.h"

KfThemePixmapButton::KfThemePixmapButton(wxWindow* parent, wxWindowID id, const wxString& label,
                                         const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, label, pos, size);
}

KfThemePixmapButton::~KfThemePixmapButton()
{
    ReleaseImage();
}

bool KfThemePixmapButton::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxPoint& pos, const wxSize& size)
{
    // With this style the background is not erased before the paint event, so the finished face
    // replaces the old one without flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS))
        return false;
    SetLabel(label);
    theme_.OpenTheme(this, L"BUTTON");
    Bind(wxEVT_PAINT, &KfThemePixmapButton::OnPaint, this);
    // The face shows the focus: it is drawn again when the focus comes or goes.
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type,
             [this](wxFocusEvent& event)
             {
                 // Skipped so that the default focus handling still runs after this handler.
                 event.Skip();
                 Refresh();
             });
    input_.Attach(this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &KfThemePixmapButton::OnThemeChanged, this);
    return true;
}

void KfThemePixmapButton::ReleaseImage()
{
    if (imageOwned_)
        delete image_;
    image_ = nullptr;
    imageOwned_ = false;
}

void KfThemePixmapButton::LoadBitmap(unsigned id)
{
    // The old picture goes before the lookup, so an unknown id leaves the button without one.
    ReleaseImage();
    std::unique_ptr<XpPixmapBase> picture = XpPixmapFromResource(int(id));
    if (picture != nullptr)
    {
        image_ = picture.release();
        imageOwned_ = true;
    }
    // A picture may be set on a default-constructed button before Create; there is no window to
    // repaint then.
    if (GetHandle() != nullptr)
        Refresh();
}

void KfThemePixmapButton::SetPixmap(bool owned, XpPixmapBase* image)
{
    // Passing the current picture again just changes who owns it. Without this test an owned
    // picture would be deleted and its dangling pointer stored again.
    if (image != image_)
        ReleaseImage();
    image_ = image;
    imageOwned_ = owned;
    if (GetHandle() != nullptr)
        Refresh();
}

// The order of the tests is the priority: a disabled button looks disabled even while pushed, and
// a focused one under the mouse gives 2, not 5. State 6 needs both animation and phase, which
// DrawFace passes as false.
int KfThemePixmapButton::ThemeState(bool disabled, bool selected, bool focus, bool hover,
                                    bool animation, bool phase)
{
    if (disabled)
        return 4;
    if (selected)
        return 3;
    if (hover)
        return 2;
    if (focus)
        return animation && phase ? 6 : 5;
    return 1;
}

// With margins of 10 a 100 x 40 client leaves (10, 10) sized 80 x 20. Margins larger than the
// client give a negative size, which is not clamped.
wxRect KfThemePixmapButton::ContentArea(const wxRect& client, const Margins& margins)
{
    return wxRect(client.x + margins.left, client.y + margins.top,
                  client.width - margins.left - margins.right,
                  client.height - margins.top - margins.bottom);
}

// A 16 x 16 picture at kLeft in the content (10, 10) sized 80 x 20 lands at (10, 12), and at (11,
// 13) with an offset of (1, 1). An unknown placement centres it; a picture larger than the content
// sticks out of it.
wxRect KfThemePixmapButton::ImageRect(const wxRect& content, int placement, const wxSize& image,
                                      const wxPoint& offset)
{
    const int centreX = content.x + (content.width - image.x) / 2;
    const int centreY = content.y + (content.height - image.y) / 2;
    wxPoint at(centreX, centreY);
    if (placement == kLeft)
        at = wxPoint(content.x, centreY);
    else if (placement == kRight)
        at = wxPoint(content.x + content.width - image.x, centreY);
    else if (placement == kTop)
        at = wxPoint(centreX, content.y);
    else if (placement == kBottom)
        at = wxPoint(centreX, content.y + content.height - image.y);
    return wxRect(at + offset, image);
}

// Continuing that example, the picture at (10, 12) with a gap of 10 moves the left edge to 36, so
// the box is 54 wide and keeps its full height of 20. An empty picture rectangle, or kCentre,
// leaves the whole content area.
wxRect KfThemePixmapButton::CaptionBox(const wxRect& content, const wxRect& image, int placement,
                                       int gap)
{
    if (image.IsEmpty())
        return content;
    int left = content.x;
    int top = content.y;
    int right = content.x + content.width;
    int bottom = content.y + content.height;
    if (placement == kLeft)
        left = image.x + image.width + gap;
    else if (placement == kRight)
        right = image.x - gap;
    else if (placement == kTop)
        top = image.y + image.height + gap;
    else if (placement == kBottom)
        bottom = image.y - gap;
    return wxRect(left, top, right - left, bottom - top);
}

unsigned KfThemePixmapButton::LabelFormat(int horizontalAlignment)
{
    unsigned format = KfDrawText::kEditControl | KfDrawText::kWordBreak;
    if (horizontalAlignment == 1)
        format |= KfDrawText::kRight;
    else if (horizontalAlignment == 2)
        format |= KfDrawText::kCenter;
    return format;
}

// In a box of 54 x 20 a caption measured as 30 x 14 moves 24 to the right when right-aligned and
// 12 when centred; vertically it moves 3 for centred and 6 for bottom. Other alignment values
// leave that axis at 0.
wxPoint KfThemePixmapButton::LabelShift(const wxRect& box, const wxRect& measured,
                                        int horizontalAlignment, int verticalAlignment)
{
    wxPoint shift(0, 0);
    if (horizontalAlignment == 1)
        shift.x = box.width - measured.width;
    else if (horizontalAlignment == 2)
        shift.x = (box.width - measured.width) / 2;
    if (verticalAlignment == 2)
        shift.y = (box.height - measured.height) / 2;
    else if (verticalAlignment == 4)
        shift.y = box.height - measured.height;
    return shift;
}

void KfThemePixmapButton::ComposeImage(XpPixmap24& face, const XpPixmapBase& image,
                                       const wxPoint& at, uint8_t alpha)
{
    // Four bytes per pixel is taken as proof that the picture is an XpPixmap32, which the cast
    // relies on. Note that XpPixmapDrawAt takes height before width, unlike the blend call.
    if (image.GetPixelBytes() == 4)
        XpPixmapBlendRect(face, at.x, at.y, image.GetWidth(), image.GetHeight(),
                          static_cast<const XpPixmap32&>(image), 0, 0, alpha);
    else
        XpPixmapDrawAt(image.GetHeight(), image.GetWidth(), alpha, image, face, at.x, at.y);
}

// With the default margins and gap, a 16 x 16 picture at kLeft and a caption 30 wide give 20 + 16
// + 10 + 30 = 76 by 36. At kCentre the caption adds nothing, as it is not drawn.
wxSize KfThemePixmapButton::DoGetBestSize() const
{
    wxSize size(margins_.left + margins_.right, margins_.top + margins_.bottom);
    if (image_ != nullptr)
        size += wxSize(image_->GetWidth(), image_->GetHeight());
    if (placement_ != kCentre && !GetLabel().empty())
        size.x += gap_ + GetTextExtent(GetLabel()).x;
    return size;
}

void KfThemePixmapButton::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    const wxRect rect(GetClientSize());
    // A window shrunk to nothing would ask for a bitmap of zero size. The paint DC is made before
    // this test because a paint handler has to create one even when it draws nothing.
    if (rect.IsEmpty())
        return;
    DrawFace(dc, rect, !IsEnabled(), IsSelected(), HasFocus(), input_.IsHover());
}

// The face is made off screen (the picture is blended into its pixels) and then copied.
void KfThemePixmapButton::DrawFace(wxDC& dc, const wxRect& rect, bool disabled, bool selected,
                                   bool focus, bool hover)
{
    // All drawing uses coordinates from (0, 0); the position of rect matters just for the final
    // copy.
    const wxRect local(rect.GetSize());
    wxBitmap canvas(local.width, local.height, 24);
    {
        // The inner scope ends the memory DC, which frees the canvas from it before the bitmap is
        // converted to an image.
        wxMemoryDC memory(canvas);
        if (theme_.IsThemeOpen())
        {
            const int state = ThemeState(disabled, selected, focus, hover, false, false);
            // The theme is known to be open here, so non-zero really means transparent. The
            // parent's colour must go down first, since the button face leaves its corners
            // uncovered.
            if (theme_.IsBackgroundPartiallyTransparent(state) != 0)
                theme_.DrawParentBackground(this, memory, local);
            theme_.DrawBackground(memory, 1, state, local);
        }
        else
        {
            unsigned style = 0;
            if (disabled)
                style = KfClassicDraw::kInactive;
            else if (selected)
                style = KfClassicDraw::kPushed;
            KfClassicDraw::PushButton(memory, local, style);
        }
    }
    XpPixmap24 face;
    wxRect image;
    // If the conversion fails, the canvas keeps its plain face and image stays empty, so the
    // caption gets the whole content area.
    if (KfWxPixmap::FromImage(canvas.ConvertToImage(), face))
    {
        image = DrawImage(face, local, disabled, selected);
        canvas = KfWxPixmap::ToBitmap(face);
    }
    {
        // A new DC is needed because canvas may now be a different bitmap. The focus rectangle
        // comes last so that neither picture nor caption covers it.
        wxMemoryDC memory(canvas);
        memory.SetFont(GetFont());
        DrawLabel(memory, local, image, disabled, selected, hover);
        if (focus)
            KfClassicDraw::FocusRect(memory, wxRect(local).Deflate(3));
    }
    dc.DrawBitmap(canvas, rect.GetPosition(), false);
}

wxRect KfThemePixmapButton::DrawImage(XpPixmap24& face, const wxRect& rect, bool disabled,
                                      bool selected)
{
    if (image_ == nullptr || image_->IsEmpty())
        return wxRect();
    const wxRect content = ContentArea(rect, margins_);
    const wxRect where =
        ImageRect(content, placement_, wxSize(image_->GetWidth(), image_->GetHeight()),
                  selected ? pressedOffset_ : wxPoint(0, 0));
    // The disabled look comes from blending the picture at disabledAlpha_ over the face; 255 adds
    // no fading.
    ComposeImage(face, *image_, where.GetPosition(), disabled ? disabledAlpha_ : uint8_t(255));
    return where;
}

void KfThemePixmapButton::DrawLabel(wxDC& dc, const wxRect& rect, const wxRect& image,
                                    bool disabled, bool selected, bool hover)
{
    const wxString text = GetLabel();
    if (placement_ == kCentre || text.empty())
        return;
    const wxRect box = CaptionBox(ContentArea(rect, margins_), image, placement_, gap_);
    const unsigned format = LabelFormat(horizontalAlignment_);
    int state = 1;
    if (disabled)
        state = 4;
    else if (selected)
        state = 3;
    else if (hover)
        state = 2;
    // Two passes: the first only measures the wrapped caption, the second draws it in the measured
    // block after that has been shifted to its place in the box.
    wxRect measured = DrawLabelText(dc, text, box, format | KfDrawText::kCalcRect, state);
    measured.Offset(LabelShift(box, measured, horizontalAlignment_, verticalAlignment_));
    if (selected)
        measured.Offset(pressedOffset_);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawLabelText(dc, text, measured, format | KfDrawText::kNoClip, state);
}

wxRect KfThemePixmapButton::DrawLabelText(wxDC& dc, const wxString& text, const wxRect& box,
                                          unsigned format, int state)
{
    // Starts as the box so that the caller still gets a usable rectangle if the theme call
    // declines; DrawText also reads its layout box from it.
    wxRect result = box;
    if (theme_.IsThemeOpen())
    {
        if ((format & KfDrawText::kCalcRect) != 0)
            theme_.GetTextExtent(dc, state, text, format, box, &result);
        else
            theme_.DrawText(dc, state, text, format, &result);
        return result;
    }
    dc.SetTextForeground(
        wxSystemSettings::GetColour(state == 4 ? wxSYS_COLOUR_GRAYTEXT : wxSYS_COLOUR_BTNTEXT));
    return KfDrawText::Draw(dc, text, box, format);
}

void KfThemePixmapButton::OnThemeChanged(wxSysColourChangedEvent& event)
{
    // The open theme is replaced before the repaint is requested, and the event is skipped so that
    // other handlers see the colour change too.
    theme_.ReopenTheme();
    Refresh();
    event.Skip();
}

bool KfThemePixmapButton::Enable(bool enable)
{
    // The base class returns false when the state was already the requested one, which saves a
    // needless repaint.
    const bool changed = wxControl::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}
