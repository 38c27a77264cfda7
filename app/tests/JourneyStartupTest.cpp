// The program started on a fresh home: its folders and settings are made, a photo named
// on the command line is listed once the log database has been read, and closing with
// only that photo, which has no position to lose, asks nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "foundation/XpRegistry.h"
#include "shell/XfRegistryAccess.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyStartupTest", WxTestEnvironment::WxChecks::LeaveToWx));

TEST(JourneyStartup, FreshHomeListsTheCommandLinePhotoAndClosesWithoutAQuestion)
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

    // No log gives the photo a position: "positions are not saved" would be untrue.
    const size_t asked = program.Boxes().texts.size();
    EXPECT_TRUE(program.Dialog()->Close());
    EXPECT_FALSE(program.Dialog()->IsShown());
    EXPECT_EQ(program.Boxes().texts.size(), asked);
}

// The main window closes while a modal run is going on inside the main loop; once that
// run has ended, the main loop ends too (the program does not stay without a window).
TEST(JourneyStartup, ClosingTheMainWindowDuringAModalRunEndsTheMainLoopAfterIt)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    ASSERT_TRUE(program.Start());
    int result = 0;
    wxTimer start;
    start.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   wxDialog dialog(program.Dialog(), wxID_ANY, "modal");
                   dialog.CallAfter(
                       [&]
                       {
                           program.Dialog()->Close(true);
                           dialog.CallAfter([&] { dialog.EndModal(wxID_OK); });
                       });
                   result = dialog.ShowModal();
               });
    start.StartOnce(10);
    // Only ends a hung run, which cannot be unwound from here.
    wxTimer deadline;
    deadline.Bind(wxEVT_TIMER,
                  [](wxTimerEvent&)
                  {
                      fprintf(stderr, "hung: the main loop did not end\n");
                      std::_Exit(1);
                  });
    deadline.StartOnce(60000);
    program.Dialog()->RunMainLoop();
    deadline.Stop();
    EXPECT_EQ(result, wxID_OK);
    EXPECT_FALSE(program.Dialog()->IsShown());
}

} // namespace
