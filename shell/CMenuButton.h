#pragma once
// The program's drop-down button: a push button with a caption, an optional picture and
// a drop-down arrow. A press opens a popup menu under the button; the chosen item's
// command goes to the parent as wxEVT_MENU. The button itself never sends a click. In
// mode 1 (the content pane's delete button) the items are enabled from a state mask.
#include <memory>
#include <vector>

#include <wx/control.h>
#include <wx/menu.h>

#include "media/XpPixmap.h"
#include "shell/CMenuButtonLook.h"
#include "shell/UxThemeHelper.h"

class CMenuButton : public wxControl
{
public:
    static constexpr unsigned kEnabled = 0x0;
    static constexpr unsigned kGrayed = 0x1;

    CMenuButton();
    CMenuButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CMenuButton() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void AddMenuItem(const wxString& text, const int& id);
    void SetMode(int mode) { mode_ = mode; }
    void SetItemStateMask(int mask) { stateMask_ = mask; }
    // The program's bitmap of the id as the picture; false (no picture) when there is
    // none. The last two arguments are not used.
    bool LoadImage(unsigned id, int width = 0, int height = 0);
    // The owner's report of the cursor (screen coordinates).
    void TrackCursor(const wxPoint& screenPoint);
    unsigned GetMenuItemFlags(unsigned id) const { return MenuItemFlags(mode_, stateMask_, id); }
    int GetVisualState() const { return look_.Get(); }
    // The menu's top-left corner: the button's bottom-left, in the parent's coordinates.
    wxPoint MenuOrigin() const;

    bool Enable(bool enable = true) override;

    // Mode 1: 1161 needs bit 0x1000 of the mask, 1162 0x100, 1163 0x10, 1164 0x1; any
    // other id, and every id in other modes, is enabled.
    static unsigned MenuItemFlags(int mode, int mask, unsigned id);
    // Where the picture goes in a button of the size.
    static wxPoint ImagePosition(const wxSize& client, int imageHeight);

protected:
    wxSize DoGetBestSize() const override;
    bool AcceptsFocus() const override { return true; }
    // Shows the menu and returns once it is closed.
    virtual void RunMenu(wxMenu& menu, const wxPoint& where);

private:
    void SetVisualState(bool changed);
    void DrawFace(wxDC& dc, const wxRect& client);
    void DrawImage(XpPixmap24& face, const wxRect& client);
    void DrawLabel(wxDC& dc, const wxRect& client);
    void DrawArrow(wxDC& dc, const wxRect& client);

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    bool hasImage_ = false;
    std::vector<wxString> itemTexts_;
    std::vector<int> itemIds_;
    CMenuButtonLook look_;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    std::unique_ptr<KfThemeData> theme_;
    UxThemeHelper themeAccess_;
    int stateMask_ = 1;
    int mode_ = 0;
    std::unique_ptr<XpPixmapBase> image_;
    int faceColour_ = -1;
};
