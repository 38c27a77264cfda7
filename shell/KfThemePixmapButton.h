#pragma once
// A push button that draws its own face (themed, or classic without a theme), an
// optional picture and its caption in an arrangement the owner chooses: the picture
// left, right, above or below the caption, or alone in the centre. A click reaches the
// parent as the button's ordinary wxEVT_BUTTON.
#include <cstdint>

#include <wx/control.h>

#include "media/XpPixmap.h"
#include "shell/KfButtonInput.h"
#include "shell/KfThemeBinder.h"

class KfThemePixmapButton : public wxControl
{
public:
    enum Placement
    {
        kLeft = 0,
        kRight = 1,
        kCentre = 2,
        kTop = 3,
        kBottom = 4
    };

    KfThemePixmapButton() = default;
    KfThemePixmapButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~KfThemePixmapButton() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // Replaces the picture with the program's bitmap of the id; no picture when the
    // program has no such bitmap.
    void LoadBitmap(unsigned id);
    // Replaces the picture; the button deletes it later only when it is owned.
    void SetPixmap(bool owned, XpPixmapBase* image);
    const XpPixmapBase* GetPixmap() const { return image_; }

    void SetImagePlacement(int placement) { placement_ = placement; }
    void SetMargins(int left, int top, int right, int bottom)
    {
        margins_ = {left, top, right, bottom};
    }
    void SetGap(int gap) { gap_ = gap; }
    // Caption block: 2 centred, 4 bottom, other values top.
    void SetVerticalAlignment(int alignment) { verticalAlignment_ = alignment; }
    // Caption: 0 left, 1 right, 2 centred.
    void SetHorizontalAlignment(int alignment) { horizontalAlignment_ = alignment; }
    void SetPressedOffset(const wxPoint& offset) { pressedOffset_ = offset; }
    void SetDisabledAlpha(uint8_t alpha) { disabledAlpha_ = alpha; }
    // Repaints in the look of the new state.
    bool Enable(bool enable = true) override;

    struct Margins
    {
        int left = 10;
        int top = 10;
        int right = 10;
        int bottom = 10;
    };

    // Push-button theme state: 4 disabled, 3 selected, 2 hot, 5 (6 while the default
    // button pulses) focused, 1 otherwise.
    static int ThemeState(bool disabled, bool selected, bool focus, bool hover, bool animation,
                          bool phase);
    static wxRect ContentArea(const wxRect& client, const Margins& margins);
    static wxRect ImageRect(const wxRect& content, int placement, const wxSize& image,
                            const wxPoint& offset);
    // The caption box: the content area without the picture's side and the gap.
    static wxRect CaptionBox(const wxRect& content, const wxRect& image, int placement, int gap);
    static unsigned LabelFormat(int horizontalAlignment);
    // Where the measured caption block goes inside its box.
    static wxPoint LabelShift(const wxRect& box, const wxRect& measured, int horizontalAlignment,
                              int verticalAlignment);
    // Draws the picture onto the face at the point, at the constant alpha.
    static void ComposeImage(XpPixmap24& face, const XpPixmapBase& image, const wxPoint& at,
                             uint8_t alpha);

protected:
    wxSize DoGetBestSize() const override;
    bool AcceptsFocus() const override { return true; }
    virtual void DrawFace(wxDC& dc, const wxRect& rect, bool disabled, bool selected, bool focus,
                          bool hover);
    virtual wxRect DrawImage(XpPixmap24& face, const wxRect& rect, bool disabled, bool selected);
    virtual void DrawLabel(wxDC& dc, const wxRect& rect, const wxRect& image, bool disabled,
                           bool selected, bool hover);

private:
    void ReleaseImage();
    bool IsSelected() const { return input_.IsPushed(); }
    wxRect DrawLabelText(wxDC& dc, const wxString& text, const wxRect& box, unsigned format,
                         int state);

    void OnPaint(wxPaintEvent& event);
    void OnThemeChanged(wxSysColourChangedEvent& event);

    KfThemeBinder theme_;
    XpPixmapBase* image_ = nullptr;
    bool imageOwned_ = false;
    uint8_t disabledAlpha_ = 128;
    wxPoint pressedOffset_{1, 1};
    int placement_ = kCentre;
    Margins margins_;
    int gap_ = 10;
    int verticalAlignment_ = 2;
    int horizontalAlignment_ = 0;
    KfButtonInput input_;
};
