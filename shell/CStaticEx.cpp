/*
 * Draws a label in one of two ways, chosen by ownerDraw_. Owner-drawn, it uses its own text,
 * format flags and background colour; otherwise it shows the window text, wrapped, on the parent's
 * colour. SetText updates both texts, while SetLabel alone changes just the window text.
 */
#include "shell/CStaticEx.h"

#include <wx/dcclient.h>

#include "shell/KfColorRef.h"
#include "shell/KfDrawText.h"

CStaticEx::CStaticEx() : format_(KfDrawText::kNoPrefix), background_(KfColorRef::ButtonFace()) {}

CStaticEx::CStaticEx(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                     const wxSize& size)
    : CStaticEx()
{
    Create(parent, id, label, pos, size);
}

bool CStaticEx::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE))
        return false;
    // text_ is not filled here, so an owner-drawn label shows nothing until SetText is called.
    SetLabel(label);
    Bind(wxEVT_PAINT, &CStaticEx::OnPaint, this);
    return true;
}

void CStaticEx::SetText(const wchar_t* text)
{
    text_ = text != nullptr ? wxString(text) : wxString();
    SetLabel(text_);
    Refresh();
}

void CStaticEx::SetOwnerDraw(bool ownerDraw)
{
    ownerDraw_ = ownerDraw;
    Refresh();
}

wxSize CStaticEx::DoGetBestSize() const
{
    const wxSize text = GetTextExtent(ownerDraw_ ? text_ : GetLabel());
    // Adds two spare pixels each way: a text of 40 by 13 asks for 42 by 15.
    return wxSize(text.x + 2, text.y + 2);
}

void CStaticEx::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const wxRect client(GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (ownerDraw_)
    {
        dc.SetBrush(wxBrush(KfColorRef::ToWx(background_)));
        dc.DrawRectangle(client);
        KfDrawText::Draw(dc, text_, client, format_);
        return;
    }
    wxWindow* parent = GetParent();
    // Taking the parent's colour lets the plain label blend into it.
    dc.SetBrush(wxBrush(parent != nullptr ? parent->GetBackgroundColour() : GetBackgroundColour()));
    dc.DrawRectangle(client);
    // format_ has no effect in this look.
    KfDrawText::Draw(dc, GetLabel(), client, KfDrawText::kWordBreak);
}
