// Themed drawing bound or missing: what the binder opens and answers in each case.

#include <gtest/gtest.h>

#include "shell/KfThemeBinder.h"
#include "shell/UxThemeHelper.h"

namespace
{

class KfThemeBinderTest : public testing::Test
{
protected:
    // The library flag is static and outlives each binder, so it is set back here even when a test
    // stops at a failed assertion. Otherwise a later test would start without the library.
    void TearDown() override { KfThemeBinder::SetLibraryPresent(true); }
};

TEST_F(KfThemeBinderTest, OpensRemembersAndReopensAKnownClass)
{
    KfThemeBinder binder;
    ASSERT_TRUE(binder.HasLibrary());
    const KfThemeData* theme = binder.OpenTheme(nullptr, L"Button");
    ASSERT_NE(theme, nullptr);
    // The class was asked for as "Button" but is answered in capitals.
    EXPECT_EQ(theme->GetClassList(), L"BUTTON");
    EXPECT_TRUE(binder.IsThemeOpen());
    EXPECT_EQ(binder.IsBackgroundPartiallyTransparent(1), 1);
    EXPECT_EQ(binder.CloseTheme(), KfThemeBinder::kOk);
    EXPECT_FALSE(binder.IsThemeOpen());
    // Reopening takes no arguments, so the binder has to keep the class from OpenTheme across
    // CloseTheme.
    binder.ReopenTheme();
    EXPECT_TRUE(binder.IsThemeOpen());
    EXPECT_FALSE(binder.IsAnimationAvailable());
    unsigned duration = 7;
    EXPECT_EQ(binder.GetTransitionDuration(1, 5, &duration), KfThemeBinder::kNotImplemented);

    // A class without themed drawing leaves the control classic.
    EXPECT_EQ(binder.OpenTheme(nullptr, L"LISTVIEW"), nullptr);
    EXPECT_FALSE(binder.IsThemeOpen());
}

TEST_F(KfThemeBinderTest, WithoutTheLibraryNothingOpensAndEveryOperationFallsBack)
{
    KfThemeBinder::SetLibraryPresent(false);
    KfThemeBinder binder;
    EXPECT_FALSE(binder.HasLibrary());
    EXPECT_EQ(binder.OpenTheme(nullptr, L"TRACKBAR"), nullptr);
    EXPECT_FALSE(binder.IsThemeOpen());
    EXPECT_EQ(binder.CloseTheme(), KfThemeBinder::kNotImplemented);
    // The theme part is reported as partially transparent even though no theme can be asked.
    EXPECT_NE(binder.IsBackgroundPartiallyTransparent(1), 0);
    // The failed OpenTheme above leaves nothing that a reopen could bring back.
    binder.ReopenTheme();
    EXPECT_FALSE(binder.IsThemeOpen());

    UxThemeHelper helper;
    helper.Load();
    EXPECT_FALSE(helper.IsAppThemed());
    EXPECT_EQ(helper.OpenThemeData(nullptr, L"Button"), nullptr);
}

} // namespace
