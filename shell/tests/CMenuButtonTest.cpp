// The drop-down button's item enabling and the looks the mouse, focus and menu give it.

#include <gtest/gtest.h>

#include "shell/CMenuButton.h"
#include "shell/CMenuButtonLook.h"

namespace
{

TEST(CMenuButton, EnablesItemsFromTheStateMaskOnlyInMode1)
{
    struct Case
    {
        int mode;
        int mask;
        unsigned id;
        unsigned flags;
    };
    const unsigned on = CMenuButton::kEnabled;
    const unsigned off = CMenuButton::kGrayed;
    // In mode 1 the mask 0x1000 leaves 1161 enabled and grays 1162 to 1164, and 0x0111 does the
    // reverse. Item 1159 stays enabled even with an empty mask, and in mode 2 an empty mask grays
    // none of the listed items.
    const Case cases[] = {
        {1, 0x1000, 1161, on},  {1, 0x1000, 1162, off}, {1, 0x1000, 1163, off},
        {1, 0x1000, 1164, off}, {1, 0x0111, 1161, off}, {1, 0x0111, 1162, on},
        {1, 0x0111, 1163, on},  {1, 0x0111, 1164, on},  {1, 0, 1159, on},
        {2, 0, 1159, on},       {2, 0, 1160, on},       {2, 0, 1161, on},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMenuButton::MenuItemFlags(c.mode, c.mask, c.id), c.flags)
            << c.mode << " " << c.mask << " " << c.id;
}

TEST(CMenuButton, PutsThePictureAnEighthInAndCentredVertically)
{
    // Both divisions drop the fraction: 100 / 8 = 12.5 becomes 12, and (30 - 19) / 2 = 5.5 becomes
    // 5.
    EXPECT_EQ(CMenuButton::ImagePosition(wxSize(100, 30), 19), wxPoint(12, 5));
}

TEST(CMenuButtonLook, FollowsMouseMenuAndFocus)
{
    CMenuButtonLook look;
    EXPECT_EQ(look.Get(), CMenuButtonLook::kNormal);
    // The returned flag says whether the look changed, as the calls that leave it alone show
    // further down.
    EXPECT_TRUE(look.MouseMove());
    EXPECT_EQ(look.Get(), CMenuButtonLook::kHot);
    EXPECT_TRUE(look.LeftDown());
    EXPECT_EQ(look.Get(), CMenuButtonLook::kPressed);
    // Only a normal button turns hot under the mouse.
    EXPECT_FALSE(look.MouseMove());
    // Closing the menu leaves the button focused rather than normal; it takes the loss of focus
    // below to bring it back to normal.
    EXPECT_TRUE(look.MenuClosed());
    EXPECT_EQ(look.Get(), CMenuButtonLook::kDefaulted);
    // The focused button keeps its look when the cursor wanders off.
    EXPECT_FALSE(look.TrackCursor(true));
    EXPECT_EQ(look.Get(), CMenuButtonLook::kDefaulted);
    EXPECT_TRUE(look.KillFocus());
    EXPECT_EQ(look.Get(), CMenuButtonLook::kNormal);
}

TEST(CMenuButtonLook, TrackCursorResetsOnlyHotOrPressedLooksOutside)
{
    struct Case
    {
        int state;
        bool outside;
        int after;
    };
    const Case cases[] = {
        {CMenuButtonLook::kHot, true, CMenuButtonLook::kNormal},
        {CMenuButtonLook::kHot, false, CMenuButtonLook::kHot},
        {CMenuButtonLook::kPressed, true, CMenuButtonLook::kNormal},
        {CMenuButtonLook::kDisabled, true, CMenuButtonLook::kDisabled},
        {CMenuButtonLook::kDefaulted, true, CMenuButtonLook::kDefaulted},
    };
    for (const Case& c : cases)
    {
        CMenuButtonLook look;
        // Each start state is reached through the event that causes it, which works only from a
        // fresh look: a mouse move, for instance, turns nothing but a normal button hot.
        if (c.state == CMenuButtonLook::kHot)
            look.MouseMove();
        else if (c.state == CMenuButtonLook::kPressed)
            look.LeftDown();
        else if (c.state == CMenuButtonLook::kDisabled)
            look.Enable(false);
        else if (c.state == CMenuButtonLook::kDefaulted)
            look.SetFocus();
        look.TrackCursor(c.outside);
        EXPECT_EQ(look.Get(), c.after) << c.state << " " << c.outside;
    }
    CMenuButtonLook disabled;
    disabled.Enable(false);
    EXPECT_FALSE(disabled.MouseMove());
    // Enabling goes straight to normal, and the mouse move ignored while disabled is not made up
    // for.
    EXPECT_TRUE(disabled.Enable(true));
    EXPECT_EQ(disabled.Get(), CMenuButtonLook::kNormal);
}

} // namespace
