/*
 * Runs a push button that opens a popup menu when pressed, and paints it by hand. Mouse, focus and
 * enable events each go to look_, and its answer decides through SetVisualState whether the window
 * is repainted. OnPaint then reads look_ back to choose the face. The menu items and the picture
 * have to be given beforehand; the press handler builds a fresh menu from them and does not return
 * until that menu is closed.
 */
#include "shell/CMenuButton.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "media/XpPixelOps.h"
#include "shell/KfClassicDraw.h"
#include "shell/KfColorRef.h"
#include "shell/KfDrawText.h"
#include "shell/KfWxPixmap.h"
#include "shell/XpPixmapDrawToDC.h"

namespace
{

const wxColour kDisabledText(0x8C, 0x8C, 0x8C);

} // namespace

CMenuButton::CMenuButton()
{
    // Paired with Unload in the destructor; the other constructor delegates here, so it loads too.
    themeAccess_.Load();
}

CMenuButton::CMenuButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size)
    : CMenuButton()
{
    Create(parent, id, label, pos, size);
}

CMenuButton::~CMenuButton()
{
    themeAccess_.Unload();
}

bool CMenuButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size)
{
    // OnPaint covers the whole client area, so erasing the background first would only flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS))
        return false;
    SetLabel(label);
    Bind(wxEVT_PAINT, &CMenuButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CMenuButton::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, not as a left-down; unbound, it
    // would open no menu.
    Bind(wxEVT_LEFT_DCLICK, &CMenuButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CMenuButton::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CMenuButton::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CMenuButton::OnLeave, this);
    Bind(wxEVT_SET_FOCUS, &CMenuButton::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CMenuButton::OnKillFocus, this);
    return true;
}

// The two vectors run in parallel: the same index gives an item's text and id.
void CMenuButton::AddMenuItem(const wxString& text, const int& id)
{
    itemTexts_.push_back(text);
    itemIds_.push_back(id);
}

bool CMenuButton::LoadImage(unsigned id, int /*width*/, int /*height*/)
{
    std::unique_ptr<XpPixmapBase> picture = XpPixmapFromResource(int(id));
    // A failed load leaves an earlier picture and its sizes in place.
    if (picture == nullptr || picture->IsEmpty())
        return false;
    imageWidth_ = picture->GetWidth();
    // The picture's bottom row is never drawn.
    imageHeight_ = picture->GetHeight() - 1;
    image_ = std::move(picture);
    hasImage_ = true;
    return true;
}

unsigned CMenuButton::MenuItemFlags(int mode, int mask, unsigned id)
{
    // Example for mode 1: mask 0x1001 enables 1161 and 1164 and grays 1162 and 1163. The initial
    // mask of 1 enables only 1164 of the four.
    if (mode != 1)
        return kEnabled;
    switch (id)
    {
    case 1161:
        return (mask & 0x1000) != 0 ? kEnabled : kGrayed;
    case 1162:
        return (mask & 0x100) != 0 ? kEnabled : kGrayed;
    case 1163:
        return (mask & 0x10) != 0 ? kEnabled : kGrayed;
    case 1164:
        return (mask & 0x1) != 0 ? kEnabled : kGrayed;
    default:
        return kEnabled;
    }
}

wxPoint CMenuButton::ImagePosition(const wxSize& client, int imageHeight)
{
    // An 80 by 30 button with a picture 20 high gives (10, 5). A picture taller than the button
    // gets a negative top.
    return wxPoint(client.x / 8, (client.y - imageHeight) / 2);
}

wxPoint CMenuButton::MenuOrigin() const
{
    return GetPosition() + wxPoint(0, GetSize().y);
}

wxSize CMenuButton::DoGetBestSize() const
{
    const wxSize text = GetTextExtent(GetLabel());
    // Text of 60 by 15 with a 16 by 16 picture gives 124 by 28; without a picture both image sizes
    // are 0.
    return wxSize(text.x + 48 + imageWidth_, std::max(text.y, imageHeight_) + 12);
}

void CMenuButton::TrackCursor(const wxPoint& screenPoint)
{
    const bool outside = !GetScreenRect().Contains(screenPoint);
    SetVisualState(look_.TrackCursor(outside));
}

bool CMenuButton::Enable(bool enable)
{
    const bool changed = wxControl::Enable(enable);
    // The look is set even when the base class reports no change, so enabling a hot, enabled
    // button makes it normal.
    SetVisualState(look_.Enable(enable));
    return changed;
}

void CMenuButton::SetVisualState(bool changed)
{
    // The look may change before Create; it is kept and appears with the first paint.
    if (changed && GetHandle() != nullptr)
        Refresh();
}

void CMenuButton::RunMenu(wxMenu& menu, const wxPoint& where)
{
    // The popup belongs to the parent because MenuOrigin is in its coordinates and its handlers
    // receive the command.
    if (wxWindow* parent = GetParent())
        parent->PopupMenu(&menu, where);
}

void CMenuButton::OnLeftDown(wxMouseEvent& /*event*/)
{
    // Focus comes first: its event sets the defaulted look, which would otherwise replace the
    // pressed one.
    SetFocus();
    SetVisualState(look_.LeftDown());
    // Without items the button stays pressed until OnLeftUp or another event changes its look.
    if (itemIds_.empty())
        return;
    wxMenu menu;
    for (size_t i = 0; i < itemIds_.size(); ++i)
    {
        menu.Append(itemIds_[i], itemTexts_[i]);
        menu.Enable(itemIds_[i], GetMenuItemFlags(unsigned(itemIds_[i])) == kEnabled);
    }
    RunMenu(menu, MenuOrigin());
    // The menu may have moved the focus, so it is taken back before the look becomes defaulted.
    SetFocus();
    SetVisualState(look_.MenuClosed());
}

void CMenuButton::OnLeftUp(wxMouseEvent& /*event*/)
{
    SetVisualState(look_.LeftUp());
}

void CMenuButton::OnMotion(wxMouseEvent& /*event*/)
{
    SetVisualState(look_.MouseMove());
}

void CMenuButton::OnLeave(wxMouseEvent& /*event*/)
{
    SetVisualState(look_.MouseLeave());
}

void CMenuButton::OnSetFocus(wxFocusEvent& event)
{
    SetVisualState(look_.SetFocus());
    event.Skip();
}

void CMenuButton::OnKillFocus(wxFocusEvent& event)
{
    SetVisualState(look_.KillFocus());
    event.Skip();
}

// Drawn off screen: the face, then the picture blended into its pixels, then focus cue,
// caption and arrow.
void CMenuButton::OnPaint(wxPaintEvent& /*event*/)
{
    // Made even when there is nothing to draw, since a paint handler must create it to validate
    // the window.
    wxPaintDC dc(this);
    const wxRect client(GetClientSize());
    if (client.IsEmpty())
        return;
    wxBitmap canvas(client.width, client.height, 24);
    {
        // The inner scope releases the canvas from the DC before it is converted to an image.
        wxMemoryDC memory(canvas);
        DrawFace(memory, client);
    }
    XpPixmap24 face;
    // If the conversion fails, the face is shown without its picture.
    if (hasImage_ && KfWxPixmap::FromImage(canvas.ConvertToImage(), face))
    {
        DrawImage(face, client);
        canvas = KfWxPixmap::ToBitmap(face);
    }
    {
        wxMemoryDC memory(canvas);
        memory.SetFont(GetFont());
        if (HasFocus() && look_.Get() != CMenuButtonLook::kDisabled)
        {
            const bool themedDefault =
                theme_ != nullptr && look_.Get() == CMenuButtonLook::kDefaulted;
            KfClassicDraw::FocusRect(memory, wxRect(client).Deflate(themedDefault ? 4 : 3));
        }
        DrawLabel(memory, client);
        DrawArrow(memory, client);
    }
    dc.DrawBitmap(canvas, 0, 0, false);
}

// A theme opened earlier stays in use when themes are later switched off.
void CMenuButton::DrawFace(wxDC& dc, const wxRect& client)
{
    const int state = look_.Get();
    // Reopened at each paint while themes are active; a null result leads to the classic face
    // below.
    if (themeAccess_.IsAppThemed() && themeAccess_.IsThemeActive())
        theme_ = themeAccess_.OpenThemeData(this, L"Button");
    if (theme_ != nullptr)
    {
        // The canvas starts undefined, so the parent's background must fill what the theme leaves
        // transparent.
        if (themeAccess_.IsThemeBackgroundPartiallyTransparent(theme_.get(), 1, state))
            KfThemeData::DrawParentBackground(this, dc, client);
        // The look's value is passed on as the theme state unchanged, so renumbering
        // CMenuButtonLook's constants would change the themed face.
        theme_->DrawBackground(dc, 1, state, client);
        return;
    }
    unsigned style = 0;
    if (state == CMenuButtonLook::kHot)
        style |= KfClassicDraw::kHot;
    else if (state == CMenuButtonLook::kPressed)
        style |= KfClassicDraw::kPushed;
    KfClassicDraw::PushButton(dc, client, style);
}

void CMenuButton::DrawImage(XpPixmap24& face, const wxRect& client)
{
    // The four-byte check is what makes the cast to XpPixmap32 below valid.
    if (image_ == nullptr || image_->GetPixelBytes() != 4 || imageHeight_ <= 0)
        return;
    const auto& picture = static_cast<const XpPixmap32&>(*image_);
    const wxPoint at = ImagePosition(client.GetSize(), imageHeight_);
    if (IsEnabled())
    {
        XpPixmapCopyRect(face, at.x, at.y, imageWidth_, imageHeight_, picture, 0, 0);
        return;
    }
    // The disabled picture is half the picture over the face colour found on the face.
    if (face.GetWidth() > 5 && face.GetHeight() > 5)
    {
        const uint8_t* pixel = face.GetRowAt(5) + 5 * 3;
        // The bytes lie blue, green, red, while the colour keeps red lowest: C8 D0 D4 becomes
        // 0xC8D0D4.
        faceColour_ = int(pixel[2]) | int(pixel[1]) << 8 | int(pixel[0]) << 16;
    }
    // The last colour found is reused when the face is too small to sample; -1 means none was
    // found yet.
    const int colour = faceColour_ >= 0 ? faceColour_ : KfColorRef::ButtonFace();
    XpPixmap24 dimmed;
    if (dimmed.Create(imageWidth_, imageHeight_) != XP_S_OK)
        return;
    XpPixmapFill(dimmed, KfColorRef::Red(colour), KfColorRef::Green(colour),
                 KfColorRef::Blue(colour), 255);
    XpPixmapBlendRect(dimmed, 0, 0, imageWidth_, imageHeight_, picture, 0, 0, 128);
    XpPixmapCopyUnscaled(face, at.x, at.y, imageWidth_, imageHeight_, dimmed, 0, 0);
}

void CMenuButton::DrawLabel(wxDC& dc, const wxRect& client)
{
    const wxString text = GetLabel();
    if (text.empty())
        return;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)
                                     : kDisabledText);
    // The 16 pixels kept for the arrow move the caption's centre 8 to the left.
    const wxRect box(client.x, client.y, client.width - 16, client.height);
    KfDrawText::Draw(dc, text, box,
                     KfDrawText::kSingleLine | KfDrawText::kCenter | KfDrawText::kVCenter);
}

// A downward triangle with its tip at the centre of the square at the right end.
void CMenuButton::DrawArrow(wxDC& dc, const wxRect& client)
{
    const int side = client.height;
    // A client of 100 by 24 puts the tip at (88, 12).
    const wxPoint centre(client.width - side + side / 2, side / 2);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_WINDOWTEXT
                                                            : wxSYS_COLOUR_GRAYTEXT)));
    dc.DrawPoint(centre);
    // DrawLine leaves out its end point, hence the extra 1: the rows above the tip are 3, 5 and 7
    // pixels wide.
    for (int step = 1; step <= 3; ++step)
        dc.DrawLine(centre.x - step, centre.y - step, centre.x + step + 1, centre.y - step);
}
