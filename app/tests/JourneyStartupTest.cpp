// The program started on a fresh home: its folders and settings are made, a photo named
// on the command line is listed once the log database has been read, and closing with
// a listed photo asks first.

#include <gtest/gtest.h>

#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "foundation/XpRegistry.h"
#include "shell/XfRegistryAccess.h"
#include "shell/XfStrings.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyStartupTest", WxTestEnvironment::WxChecks::LeaveToWx));

TEST(JourneyStartup, FreshHomeListsTheCommandLinePhotoAndAsksBeforeClosing)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    const std::string photo = (program.Home() / "IMG_0001.JPG").string();
    ASSERT_TRUE(journey::WriteFile(photo, journey::JpegPhoto("2024:05:06 10:00:30")));

    JourneyHarness::Options options;
    options.online = false;
    options.startupFiles = {XpString(XpStringA(photo.c_str()))};
    ASSERT_TRUE(program.Start(options));
    ASSERT_NE(program.Dialog(), nullptr);

    EXPECT_TRUE(std::filesystem::is_directory(program.Documents() / "Trailmark" / "Log"));
    EXPECT_TRUE(std::filesystem::is_directory(program.Root() / "data" / "Vemo Corporation" /
                                              "Lumenade" / "Trailkit" / "DB"));
    XpRegistry* settings = XfOpenAppSubKey(L"Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetDword(L"MaxImageCount", 0), 20u);
    XpRegistry::Release(settings);

    IContentProvider* contents = program.Model()->GetContentManager();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return contents->GetCount() == 1; }));

    const XpString question = XfGetString(L"Messages/Normal/006Close");
    const size_t asked = program.Boxes().texts.size();
    program.Stop();
    ASSERT_EQ(program.Boxes().texts.size(), asked + 1);
    EXPECT_EQ(program.Boxes().texts.back(), question);
}

} // namespace
