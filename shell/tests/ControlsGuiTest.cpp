// The custom controls in real windows: clicks, drags, wheel and focus as the user gives
// them (as window events), and what the controls then tell their parents.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "media/XpPixelOps.h"
#include "shell/AppMessageEvent.h"
#include "shell/CLayerWindow.h"
#include "shell/CMenuButton.h"
#include "shell/CSliderCtrlEx.h"
#include "shell/CSpliterWnd.h"
#include "shell/CStaticEx.h"
#include "shell/KfPixmapButton.h"
#include "shell/KfSliderGeometry.h"
#include "shell/KfThemeBinder.h"
#include "shell/KfThemePixmapButton.h"
#include "shell/LayoutMetrics.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

// The initializer runs before main, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object, so nothing here deletes it; the pointer merely gives
// the call a place to stand at namespace scope.
const testing::Environment* const kWx = testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_ControlsGuiTest", WxTestEnvironment::WxChecks::FailTheTest));

// Returns whether the condition came true while events were being handled. Callers must check the
// result, since a false return is how a missing event shows up.
template <typename Condition> bool PumpUntil(Condition condition)
{
    return WxTestEnvironment::PumpUntil(condition);
}

// Lets what is queued now run (window creation, destruction, pending events).
void Pump()
{
    WxTestEnvironment::Pump(20, 0);
}

// Paints the window through the real paint path, once it is on the screen.
void Repaint(wxWindow* window)
{
    // The handler holds this local by reference, so it must be unbound before the function
    // returns.
    bool painted = false;
    auto seen = [&painted](wxPaintEvent& event)
    {
        painted = true;
        // Handlers bound later run first in wxWidgets. Without Skip the control's own paint
        // handler would not run, and the test would prove nothing about its drawing.
        event.Skip();
    };
    window->Bind(wxEVT_PAINT, seen);
    // Refresh just marks the window as needing paint; the paint event comes from the event loop,
    // hence the pumping that follows.
    window->Refresh();
    EXPECT_TRUE(PumpUntil([&painted] { return painted; })) << "never painted";
    // Unbind finds a functor by the object it was bound with, so this has to be the same named
    // lambda, not an equal copy written again.
    window->Unbind(wxEVT_PAINT, seen);
}

// The button and key state carried inside a mouse event, as opposed to the event type. A motion
// event with left set is a drag; without it, it is hovering.
struct Mouse
{
    bool left = false;
    bool shift = false;
};

// Handles the event synchronously, so a test can check the control's state on the next line
// without pumping. Coordinates are relative to the window itself and may lie outside it, as they
// do for a window that has captured the mouse. The real pointer does not move.
void SendMouse(wxWindow* window, wxEventType type, int x, int y, Mouse state = {})
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.SetLeftDown(state.left);
    event.SetShiftDown(state.shift);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    window->GetEventHandler()->ProcessEvent(event);
}

void Press(wxWindow* window, int x, int y)
{
    // A real left-down event already reports the button as held, so the state has left set; the
    // matching release leaves it unset.
    SendMouse(window, wxEVT_LEFT_DOWN, x, y, {true});
}

void Release(wxWindow* window, int x, int y)
{
    SendMouse(window, wxEVT_LEFT_UP, x, y);
}

// One scroll report as the panel received it. The position is copied because the event is gone
// once its handler returns.
struct Scroll
{
    wxEventType type;
    int position;
};

// A shown frame with a panel that records what its children tell it.
class ControlsGui : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves frame_ null. TearDown still runs after a skipped SetUp, which is
        // why it tests the pointer.
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
        frame_ = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(640, 560));
        panel_ = new wxPanel(frame_, wxID_ANY);
        // Button and scroll events are command events, which climb from a child to its parent, so
        // one handler on the panel hears the controls placed on it.
        panel_->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent& event) { clicks_.push_back(event.GetId()); });
        panel_->Bind(EVT_APP_MESSAGE,
                     [this](AppMessageEvent& event) {
                         messages_.push_back({event.GetMessage(), int(event.GetLParam())});
                     });
        // Bind takes one event type at a time. The types share one list, so scrolls_ also keeps
        // the order in which reports of different types arrived.
        for (const wxEventTypeTag<wxScrollEvent>& type :
             {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
              wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_THUMBTRACK,
              wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_CHANGED})
            panel_->Bind(type,
                         [this](wxScrollEvent& event) {
                             scrolls_.push_back({event.GetEventType(), event.GetPosition()});
                         });
        frame_->Show();
        Pump();
    }
    void TearDown() override
    {
        // The theme switch and the layout metrics are static settings that outlive a test. Putting
        // them back here keeps a test that changed them from affecting the next one, even if it
        // stopped at a failed assertion.
        KfThemeBinder::SetLibraryPresent(true);
        LayoutMetrics::Reset();
        if (frame_ != nullptr)
        {
            // Destroying a frame is deferred until the event loop is idle, so the pump is what
            // really deletes it. The panel and the controls go with it, which is why tests do not
            // delete the controls they create.
            frame_->Destroy();
            Pump();
        }
    }

    struct Message
    {
        int message;
        int lParam;
    };

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<int> clicks_;
    std::vector<Message> messages_;
    std::vector<Scroll> scrolls_;
};

// Only the first byte (blue) of a pixel of a state image.
int CornerBlue(const XpPixmap24& image)
{
    return image.GetRowAt(0)[0];
}

// Uses two-step creation: the images and the size are chosen while no window exists, and the 24 x
// 24 picture size must win over the 60 x 60 given to Create.
TEST_F(ControlsGui, PixmapButtonSizedBeforeItsWindowExistsTakesTheImageSize)
{
    auto* button = new KfPixmapButton();
    button->SetImages(136, 135, 134, 137);
    button->SizeToImage();
    ASSERT_TRUE(button->Create(panel_, 1004, wxPoint(10, 10), wxSize(60, 60)));
    EXPECT_EQ(button->GetSize(), wxSize(24, 24));

    // A press and release on the button is one click; one released outside is none.
    Press(button, 5, 5);
    EXPECT_EQ(button->GetLook(), KfPixmapButton::kPushed);
    Release(button, 5, 5);
    Press(button, 5, 5);
    // The point (40, 40) is outside the 24 x 24 button. Dragging there with the button held drops
    // the pushed look, and the release there adds no click, so one id is recorded for two presses.
    SendMouse(button, wxEVT_MOTION, 40, 40, {true});
    EXPECT_EQ(button->GetLook(), KfPixmapButton::kNormal);
    Release(button, 40, 40);
    EXPECT_EQ(clicks_, std::vector<int>{1004});

    SendMouse(button, wxEVT_MOTION, 5, 5);
    EXPECT_EQ(button->GetLook(), KfPixmapButton::kHot);
    SendMouse(button, wxEVT_LEAVE_WINDOW, 40, 40);
    EXPECT_EQ(button->GetLook(), KfPixmapButton::kNormal);
    // Latching gives the pushed look with no mouse involved, and disabling then overrides it.
    button->SetLatched(true);
    EXPECT_EQ(button->GetLook(), KfPixmapButton::kPushed);
    button->Disable();
    EXPECT_EQ(button->GetLook(), KfPixmapButton::kDisabled);
    Repaint(button);
}

TEST_F(ControlsGui, PixmapButtonCornersShowTheChosenBackground)
{
    auto* button = new KfPixmapButton(panel_, 1004);
    button->SetImages(136, 135, 134, 137);
    // The top-left pixel of the picture is fully transparent, so its blue byte is that of the
    // background: the system's button face until another colour is set.
    EXPECT_EQ(CornerBlue(button->GetStateImage(KfPixmapButton::kNormal)),
              wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE).Blue());
    button->SetImageBackground(0xFF0000); // blue
    EXPECT_EQ(CornerBlue(button->GetStateImage(KfPixmapButton::kHot)), 255);
    // The return value says whether the check state changed, so repeating the same value gives
    // false.
    EXPECT_TRUE(button->SetCheck(1));
    EXPECT_FALSE(button->SetCheck(1));
}

TEST_F(ControlsGui, ThemedButtonCountsADoubleClickAsTwoClicksAndPaintsBothWays)
{
    auto* button = new KfThemePixmapButton(panel_, 1133, "Next", wxPoint(10, 10), wxSize(120, 40));
    button->LoadBitmap(147);
    ASSERT_NE(button->GetPixmap(), nullptr);
    button->SetImagePlacement(KfThemePixmapButton::kLeft);
    Press(button, 10, 10);
    Release(button, 10, 10);
    // The system sends the second press of a double click as a double-click event instead of a
    // left-down. A button that ignored it would lose every second click of a fast user.
    SendMouse(button, wxEVT_LEFT_DCLICK, 10, 10, {true});
    Release(button, 10, 10);
    EXPECT_EQ(clicks_, (std::vector<int>{1133, 1133}));
    Repaint(button);

    // A picture the owner keeps is not the button's to delete.
    XpPixmap32 kept;
    ASSERT_EQ(kept.Create(20, 20), XP_S_OK);
    // Switched off before the second button is made and painted, so that one draws without the
    // theme library, while the first has already been painted with it.
    KfThemeBinder::SetLibraryPresent(false);
    auto* classic =
        new KfThemePixmapButton(panel_, 1093, "Classic", wxPoint(10, 60), wxSize(120, 40));
    classic->SetPixmap(false, &kept);
    classic->Disable();
    Repaint(classic);
    classic->Destroy();
    Pump();
    EXPECT_EQ(kept.GetWidth(), 20);
    // An id with no picture clears the current one instead of leaving picture 147 in place.
    button->LoadBitmap(1);
    EXPECT_EQ(button->GetPixmap(), nullptr);

    // Handing the button the picture it already owns keeps it alive (deleted once, with
    // the button).
    auto* owned = new XpPixmap32();
    ASSERT_EQ(owned->Create(4, 4), XP_S_OK);
    button->SetPixmap(true, owned);
    button->SetPixmap(true, owned);
    EXPECT_EQ(button->GetPixmap()->GetWidth(), 4);
    Repaint(button);
}

// Adds a slider with range -300 to 300, starting at 0, to the recording panel.
class SliderGui : public ControlsGui
{
protected:
    void SetUp() override
    {
        ControlsGui::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone. Without this check the
        // slider would be created on a null panel.
        if (IsSkipped())
            return;
        slider_ = new CSliderCtrlEx(panel_, 1158, 0, -300, 300, wxPoint(10, 100), wxSize(216, 30));
        Pump();
    }
    // Read afresh for each event, because a press counts only at the height of the thumb; one
    // pixel above it is ignored.
    int ThumbMiddleY() const
    {
        const wxRect thumb = slider_->GetThumbRect();
        return thumb.y + thumb.height / 2;
    }

    CSliderCtrlEx* slider_ = nullptr;
};

TEST_F(SliderGui, ClickBeyondAnEndSetsThatEndAndReportsIt)
{
    struct Case
    {
        int x;
        int position;
    };
    // The slider is 216 wide, so x = 2 and x = 214 fall just outside the two ends of the thumb's
    // travel.
    for (const Case c : {Case{2, -300}, Case{214, 300}})
    {
        scrolls_.clear();
        // Starting from the middle makes both cases a real change of position.
        slider_->SetPos(0);
        Press(slider_, c.x, ThumbMiddleY());
        // Stops before the indexing below if reports are missing. The order matters: the thumb
        // release comes first and the changed report second, both with the end position.
        ASSERT_GE(scrolls_.size(), 2u) << c.x;
        EXPECT_EQ(scrolls_[0].type, wxEVT_SCROLL_THUMBRELEASE) << c.x;
        EXPECT_EQ(scrolls_[0].position, c.position) << c.x;
        EXPECT_EQ(scrolls_[1].type, wxEVT_SCROLL_CHANGED) << c.x;
        EXPECT_EQ(scrolls_[1].position, c.position) << c.x;
        EXPECT_EQ(slider_->GetValue(), c.position) << c.x;
        Release(slider_, c.x, ThumbMiddleY());
    }
}

// The thumb jumps under the cursor with no report of its own; the user then drags it,
// and while dragging the owner's moves do not count.
TEST_F(SliderGui, ClickOnTheChannelMovesTheThumbThereAndDragsIt)
{
    const int x = 150;
    // Worked out from the slider's own channel and thumb, since their sizes may differ between
    // themes; a fixed number would tie the test to one of them.
    const int expected = KfSliderGeometry::ClickPosition(x, slider_->GetChannelRect(),
                                                         slider_->GetThumbRect().width, -300, 300)
                             .position;
    Press(slider_, x, ThumbMiddleY());
    EXPECT_EQ(slider_->GetValue(), expected);
    EXPECT_TRUE(scrolls_.empty());

    // Moving 30 pixels right with the button held continues the same press as a drag, and this is
    // the first thing the parent hears of it.
    SendMouse(slider_, wxEVT_MOTION, x + 30, ThumbMiddleY(), {true});
    ASSERT_FALSE(scrolls_.empty());
    EXPECT_EQ(scrolls_.back().type, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_TRUE(slider_->IsTracking());
    const int dragged = slider_->GetValue();
    EXPECT_GT(dragged, expected);
    // Ignored during tracking, so the dragged value stays; the same call after the release takes
    // effect.
    slider_->SetPos(-100);
    EXPECT_EQ(slider_->GetValue(), dragged);

    Release(slider_, x + 30, ThumbMiddleY());
    EXPECT_EQ(scrolls_.back().type, wxEVT_SCROLL_CHANGED);
    EXPECT_FALSE(slider_->IsTracking());
    slider_->SetPos(-100);
    EXPECT_EQ(slider_->GetValue(), -100);
}

TEST_F(SliderGui, ClickAboveTheThumbAndTheWheelDoNothing)
{
    slider_->SetPos(10);
    // One row above the thumb, at an x that would otherwise move it. No capture afterwards shows
    // that no drag was started.
    Press(slider_, 150, slider_->GetThumbRect().y - 1);
    EXPECT_EQ(slider_->GetValue(), 10);
    EXPECT_FALSE(slider_->HasCapture());

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // Rotation equal to delta is one full notch of the wheel.
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.SetEventObject(slider_);
    slider_->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(slider_->GetValue(), 10);
    EXPECT_TRUE(scrolls_.empty());

    // The plain slider underneath does move with the wheel.
    auto* plain =
        new KfNonFocusSliderCtrl(panel_, 1, 10, -300, 300, wxPoint(10, 150), wxSize(216, 30));
    // The same notch goes to the base class control, which shows that the event itself is able to
    // move a slider and that the derived class is what ignores it.
    wheel.SetEventObject(plain);
    plain->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_NE(plain->GetValue(), 10);
}

TEST_F(SliderGui, HoveringTheThumbMakesItHot)
{
    const wxRect thumb = slider_->GetThumbRect();
    // Two pixels inside the thumb's left edge and with no button held, so this is hovering, not a
    // drag.
    SendMouse(slider_, wxEVT_MOTION, thumb.x + 2, ThumbMiddleY());
    EXPECT_TRUE(slider_->IsThumbHot());
    Repaint(slider_);
    SendMouse(slider_, wxEVT_LEAVE_WINDOW, 0, 0);
    EXPECT_FALSE(slider_->IsThumbHot());
}

// Builds the panes around a splitter at top 200, height 10, with small round metrics so that the
// limits can be worked out by hand.
class SplitterGui : public ControlsGui
{
protected:
    void SetUp() override
    {
        ControlsGui::SetUp();
        if (IsSkipped())
            return;
        // Template top 10 plus height 100 gives the minimum top 110. The other 100 is kept free
        // above the lower edge of window 1148, which is at 300 + 150 = 450.
        LayoutMetrics::Set(17, 100);
        LayoutMetrics::Set(20, 10);
        LayoutMetrics::Set(22, 100);
        new wxWindow(panel_, 1147, wxPoint(0, 0), wxSize(10, 10));
        new wxWindow(panel_, 1148, wxPoint(0, 300), wxSize(400, 150));
        splitter_ = new CSpliterWnd(1147, panel_, 1171, wxPoint(0, 200), wxSize(400, 10));
        Pump();
    }
    // A drag from the splitter's top row by dy, one step per motion event.
    void Drag(int dy, bool shift = false)
    {
        // Pressing at row 0 makes the y of the motion event equal to the distance dragged.
        Press(splitter_, 5, 0);
        SendMouse(splitter_, wxEVT_MOTION, 5, dy, {true, shift});
        // Coordinates are relative to the splitter. After an accepted move it lies under the
        // pointer again, so the release is back at row 0 and not at dy.
        Release(splitter_, 5, 0);
    }

    CSpliterWnd* splitter_ = nullptr;
};

TEST_F(SplitterGui, DragUpReportsANegativeMovement)
{
    // From top 200 this gives 170. The sign has to survive the trip through the message parameter,
    // because it tells the parent the direction.
    Drag(-30);
    EXPECT_EQ(splitter_->GetPosition().y, 170);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].message, CSpliterWnd::kMovedMessage);
    EXPECT_EQ(messages_[0].lParam, -30);
    EXPECT_FALSE(splitter_->IsDragging());
}

TEST_F(SplitterGui, DragWithShiftOrPastTheLimitsDoesNotMove)
{
    Drag(-30, true);
    EXPECT_EQ(splitter_->GetPosition().y, 200);
    // Minimum top 110 is refused, 111 accepted; the bottom may reach 450 - 100 = 350.
    Drag(-90);
    EXPECT_EQ(splitter_->GetPosition().y, 200);
    // Now 200 - 89 = 111 is one past the refused minimum. The next drag of 230 would put the
    // bottom at 111 + 230 + 10 = 351 and is refused; 229 ends exactly at 350.
    Drag(-89);
    EXPECT_EQ(splitter_->GetPosition().y, 111);
    Drag(230);
    EXPECT_EQ(splitter_->GetPosition().y, 111);
    Drag(229);
    EXPECT_EQ(splitter_->GetPosition().y, 340);
    // Five drags so far but two messages: a refused drag is not reported at all.
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].lParam, -89);
    EXPECT_EQ(messages_[1].lParam, 229);
    // A press and release without movement reports nothing.
    Drag(0);
    EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(ControlsGui, OverlayShowsAtOnceAndHidesAfterTheDelay)
{
    auto* overlay = new CLayerWindow(panel_, 1182, wxPoint(0, 0), wxSize(200, 40));
    overlay->Hide();
    // With a delay of 0 the overlay is shown within the call and the parent is told with 1. No
    // hide is scheduled by it.
    overlay->ShowText(L"Getting data", 0);
    EXPECT_TRUE(overlay->IsShown());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].message, CLayerWindow::kShownMessage);
    EXPECT_EQ(messages_[0].lParam, 1);

    // A null text with a delay asks for hiding later, so the overlay stays visible for now.
    overlay->ShowText(nullptr, 30);
    // A new text does not cancel the pending hide.
    overlay->ShowText(L"first\nsecond", 0);
    EXPECT_TRUE(overlay->IsHidePending());
    Repaint(overlay);
    EXPECT_TRUE(PumpUntil([overlay] { return !overlay->IsShown(); }));
    // The last of the three messages is the hide, sent with 0 when the delay has run out.
    ASSERT_EQ(messages_.size(), 3u);
    EXPECT_EQ(messages_[2].lParam, 0);
}

TEST_F(ControlsGui, StaticShowsItsTextOwnerDrawnOrPlain)
{
    auto* label = new CStaticEx(panel_, 1179, "plain", wxPoint(0, 0), wxSize(80, 20));
    Repaint(label);
    // The same single-line format with ellipsis that the text layout tests use for the map pane's
    // footer.
    label->SetDrawFormat(0x48820);
    label->SetBkColor(0xFFFFFF);
    label->SetOwnerDraw(true);
    label->SetText(L"A rather long log name that will not fit");
    // The label keeps the whole text even though it is far wider than the 80-pixel control;
    // shortening belongs to the painting.
    EXPECT_EQ(label->GetLabel(), label->GetText());
    Repaint(label);
}

// Records the menu instead of showing it.
class RecordingMenuButton : public CMenuButton
{
public:
    using CMenuButton::CMenuButton;
    int menus = 0;
    std::vector<std::pair<int, bool>> items;
    wxPoint where;

protected:
    // Takes the place of the popup, which would otherwise hold the test until a user chose
    // something. The menu is lent for the call, so ids and enabled flags are copied out.
    void RunMenu(wxMenu& menu, const wxPoint& at) override
    {
        ++menus;
        where = at;
        for (wxMenuItem* item : menu.GetMenuItems())
            items.emplace_back(item->GetId(), item->IsEnabled());
        // Checked in here because the pressed look lasts while the menu is open; after the call it
        // is the defaulted look.
        EXPECT_EQ(GetVisualState(), CMenuButtonLook::kPressed);
    }
};

TEST_F(ControlsGui, MenuButtonWithoutItemsOnlyLooksPressed)
{
    auto* button =
        new RecordingMenuButton(panel_, 1145, "Correct", wxPoint(20, 30), wxSize(120, 30));
    // With nothing to list, the press neither opens a menu nor counts as a click.
    Press(button, 10, 10);
    EXPECT_EQ(button->menus, 0);
    EXPECT_EQ(button->GetVisualState(), CMenuButtonLook::kPressed);
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(ControlsGui, MenuButtonOpensItsMenuUnderItselfWithItemsFromTheMask)
{
    auto* button =
        new RecordingMenuButton(panel_, 1140, "Delete", wxPoint(20, 30), wxSize(120, 30));
    EXPECT_TRUE(button->LoadImage(149, 20, 20));
    EXPECT_FALSE(button->LoadImage(1, 20, 20));
    button->SetMode(1);
    for (int id : {1164, 1163, 1162, 1161})
        button->AddMenuItem(wxString::Format("item %d", id), id);
    // With this mask item 1161 alone is enabled. The others are still listed, greyed, in the order
    // they were added.
    button->SetItemStateMask(0x1000);
    Press(button, 10, 10);
    ASSERT_EQ(button->menus, 1);
    // The menu's corner is the button's lower left one in the panel: x 20, y 30 + 30 = 60.
    EXPECT_EQ(button->where, wxPoint(20, 60));
    const std::vector<std::pair<int, bool>> expected = {
        {1164, false}, {1163, false}, {1162, false}, {1161, true}};
    EXPECT_EQ(button->items, expected);
    EXPECT_EQ(button->GetVisualState(), CMenuButtonLook::kDefaulted);
    EXPECT_TRUE(clicks_.empty());

    button->Disable();
    EXPECT_EQ(button->GetVisualState(), CMenuButtonLook::kDisabled);
    Repaint(button);
}

} // namespace
