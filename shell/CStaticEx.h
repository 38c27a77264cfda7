#pragma once
// A label with its own text, text format flags and background colour, for captions that
// must be cut with an ellipsis and coloured. Until the owner makes it owner-drawn it
// shows its window text like a plain label.
#include <wx/control.h>

class CStaticEx : public wxControl
{
public:
    // A label: never a Tab stop.
    bool AcceptsFocus() const override { return false; }
    CStaticEx();
    CStaticEx(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // Stores the text and makes it the window text too.
    void SetText(const wchar_t* text);
    const wxString& GetText() const { return text_; }
    // Text format flags (KfDrawText); no repaint.
    void SetDrawFormat(unsigned format) { format_ = format; }
    unsigned GetDrawFormat() const { return format_; }
    // 0x00BBGGRR; no repaint.
    void SetBkColor(int colorRef) { background_ = colorRef; }
    int GetBkColor() const { return background_; }
    // The owner's switch to the control's own drawing (the owner-draw style).
    void SetOwnerDraw(bool ownerDraw);
    bool IsOwnerDraw() const { return ownerDraw_; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    wxString text_;
    unsigned format_;
    int background_;
    bool ownerDraw_ = false;
};
