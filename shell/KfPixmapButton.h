#pragma once
// A picture-only push button: one of four prepared images (normal, pushed, disabled,
// hot) fills it. The images come from the program's bitmaps, one per look or one strip
// with the four looks stacked from top to bottom; transparent pixels show the background
// colour (the system's button face unless the owner chose one). A click reaches the
// parent as the button's ordinary wxEVT_BUTTON.
#include <functional>
#include <memory>

#include <wx/bitmap.h>
#include <wx/control.h>

#include "foundation/XpString.h"
#include "media/XpPixmap.h"
#include "shell/KfButtonInput.h"

class KfPixmapButton : public wxControl
{
public:
    static constexpr int kNormal = 0;
    static constexpr int kPushed = 1;
    static constexpr int kDisabled = 2;
    static constexpr int kHot = 3;

    // Where the bitmaps of the ids come from (the program's own by default).
    using BitmapSource = std::function<std::unique_ptr<XpPixmapBase>(int id)>;

    KfPixmapButton();
    KfPixmapButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    virtual void SetImageStrip(unsigned stripId);
    virtual void SetImages(unsigned normal, unsigned pushed, unsigned disabled, unsigned hot);
    // Resizes the window to the normal image, or, before the window exists, once it does.
    virtual void SizeToImage();
    // Without a literal text the tooltip is the string of the id (or of the control id);
    // this program keeps its texts by name, so only a literal text shows.
    virtual void SetToolTipId(unsigned id);
    virtual void SetToolTipText(const XpString& text);

    // When latched, the pushed image shows whenever the button is enabled.
    void SetLatched(bool latched);
    // 0x00BBGGRR, or -1 for the system's button face.
    void SetImageBackground(int colorRef);
    // The stored check value; false (and no repaint) when it is unchanged.
    virtual bool SetCheck(int check);
    void SetBitmapSource(BitmapSource source) { source_ = std::move(source); }
    // Repaints in the look of the new state.
    bool Enable(bool enable = true) override;

    // The look the button paints now (kNormal .. kHot).
    int GetLook() const;
    // The state image of a look, built if needed.
    const XpPixmap24& GetStateImage(int look);

    // Disabled wins, then latched or pushed, then hot.
    static int ChooseLook(bool enabled, bool latched, bool pushed, bool hover);
    // The band of the source starting at row top and height rows high, composited onto the
    // background colour by its alpha when it has one; false when it cannot be made.
    static bool MakeStateImage(const XpPixmapBase& source, int top, int height, int background,
                               XpPixmap24& image);
    // The four looks as equal bands of the strip (the rows left over stay unused).
    static void CutStrip(const XpPixmapBase& strip, int background, XpPixmap24 (&images)[4]);
    // Clears the DC to the system's button face and draws the picture (when there is one)
    // at (0, 0), blended over the face by its alpha: the look of the simpler picture
    // buttons.
    static void PaintOnFace(wxDC& dc, const XpPixmapBase* picture);

protected:
    virtual void Paint(wxDC& dc);
    virtual void BuildImages();
    // The four looks (and their bitmaps) that painting and sizing use; a button with
    // several sets of looks gives its current set.
    virtual const XpPixmap24* Looks() const { return images_; }
    virtual const wxBitmap* LookBitmaps() const { return bitmaps_; }
    bool ImagesDirty() const { return imagesDirty_; }
    void SetImagesBuilt() { imagesDirty_ = false; }
    unsigned GetStripId() const { return stripId_; }
    std::unique_ptr<XpPixmapBase> LoadPicture(unsigned id) const { return source_(int(id)); }
    int Background() const;
    wxSize DoGetBestSize() const override;
    bool AcceptsFocus() const override { return true; }

private:
    void Init();

    void OnPaint(wxPaintEvent& event);
    void OnSysColour(wxSysColourChangedEvent& event);

    bool latched_ = false;
    bool imagesDirty_ = true;
    bool sizePending_ = false;
    int background_ = -1;
    XpPixmap24 images_[4];
    wxBitmap bitmaps_[4];
    unsigned stripId_ = 0;
    unsigned imageIds_[4] = {0, 0, 0, 0};
    int check_ = -1;
    unsigned toolTipId_ = 0;
    XpString toolTipText_;
    KfButtonInput input_;
    BitmapSource source_;
};
