// The keyboard focus as a person moves it through the main window: Shift+Tab walks the
// same stops as Tab the other way round, the map page among them, and the log list shows
// that it has the focus without the map leaving the view the user had. Real keys go to
// the window with the keyboard focus, so this program runs alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <wx/webview.h>

#include "app/CContentFormView.h"
#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "app/tests/support/JourneySteps.h"
#include "app/tests/support/JourneyUser.h"
#include "model/CApplicationModel.h"
#include "model/CCommand_SelectLog.h"
#include "model/IEventHandler.h"
#include "model/ILogDataProvider.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/DlgLogManage.h"
#include "ui/JpegListCtrl.h"
#include "ui/LogListCtrl.h"

namespace fs = std::filesystem;

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyFocusTest", WxTestEnvironment::WxChecks::LeaveToWx));

class JourneyFocus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override { DlgFileOpenSave::SetProgramChooserForTest({}); }

    // The program with two logs added, morning and noon, its window at the front.
    void StartWithTwoLogs()
    {
        const std::vector<XpString> logs =
            journey::WriteWalks(program_, {{"morning.log", 9}, {"noon.log", 12}});
        ASSERT_TRUE(program_.Start());
        ASSERT_NO_FATAL_FAILURE(journey::AddLogs(program_, logs));
    }
    void FocusOn(wxWindow* window)
    {
        window->SetFocus();
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() == window; }));
    }
    // Presses the key and waits for the focus to move.
    wxWindow* MoveFocusWith(int key, int modifiers)
    {
        wxWindow* before = wxWindow::FindFocus();
        journey::Press(key, modifiers);
        if (!JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() != before; }))
            return nullptr;
        return wxWindow::FindFocus();
    }
    // The map page is a stop of the round once it has loaded and is on show; on a busy
    // machine that comes after the logs are listed.
    bool MapPageOnShow()
    {
        if (program_.MapPane()->GetPageState() != kMapPageLoaded)
            return false;
        std::function<bool(wxWindow*)> shownPage = [&](wxWindow* window)
        {
            if (dynamic_cast<wxWebView*>(window) != nullptr && window->IsShownOnScreen() &&
                window->IsEnabled())
                return true;
            for (wxWindow* child : window->GetChildren())
                if (shownPage(child))
                    return true;
            return false;
        };
        return shownPage(program_.MapPane());
    }
    CContentFormView* ContentPane()
    {
        return dynamic_cast<CContentFormView*>(
            program_.Dialog()->GetPane(DlgMurexMain::kContentPane));
    }

    JourneyHarness program_;
};

// With logs listed (the first one picked, so a log button of the map is on), the
// user goes round the window backwards with Shift+Tab from the help button: every stop
// comes in the reverse order of Tab, the map page included, back to the help button.
TEST_F(JourneyFocus, ShiftTabWalksTheRoundBackwardsThroughTheMapPage)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTwoLogs());
    const fs::path photo = program_.Home() / "IMG_0001.JPG";
    ASSERT_TRUE(journey::WriteFile(photo.string(), journey::JpegPhoto("2024:05:06 09:02:30")));
    ASSERT_NO_FATAL_FAILURE(journey::AddPhotos(program_, {journey::Wide(photo)}));
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program_.Dialog()->IsSaveEnabled(); }));
    // The first log picked, as on the map: the map's next-log button comes on.
    ILogDataProvider* logs = program_.Model()->GetLogManager();
    int first = -1;
    logs->GetLogAt(0, &first, false, nullptr);
    logs->SelectLog(first);
    ASSERT_TRUE(
        JourneyHarness::PumpUntil([&] { return program_.MapPane()->HasEnabledNavControl(); }));
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return MapPageOnShow(); }));
    ASSERT_NO_FATAL_FAILURE(journey::FocusMainWindow(program_));

    DlgMurexMain* dialog = program_.Dialog();
    wxWindow* help = dialog->FindWindow(wxID_HELP);
    ASSERT_NO_FATAL_FAILURE(FocusOn(help));
    // The round forwards, as Tab makes it.
    std::vector<wxWindow*> forwards;
    for (wxWindow* focus = MoveFocusWith(WXK_TAB, wxMOD_NONE); focus != nullptr && focus != help;
         focus = MoveFocusWith(WXK_TAB, wxMOD_NONE))
    {
        forwards.push_back(focus);
        ASSERT_LT(forwards.size(), 30u) << "Tab never came back to the help button";
    }
    const bool mapPageOnTheRound =
        std::any_of(forwards.begin(), forwards.end(),
                    [](wxWindow* w) { return dynamic_cast<wxWebView*>(w) != nullptr; });
    ASSERT_TRUE(mapPageOnTheRound) << "Tab does not reach the map page";

    // And backwards.
    ASSERT_EQ(wxWindow::FindFocus(), help);
    std::vector<wxWindow*> backwards;
    for (wxWindow* focus = MoveFocusWith(WXK_TAB, wxMOD_SHIFT); focus != nullptr && focus != help;
         focus = MoveFocusWith(WXK_TAB, wxMOD_SHIFT))
    {
        backwards.push_back(focus);
        ASSERT_LT(backwards.size(), 30u) << "Shift+Tab never came back to the help button";
    }
    std::vector<wxWindow*> expected(forwards.rbegin(), forwards.rend());
    ASSERT_EQ(backwards.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(backwards[i], expected[i])
            << "stop " << i << ": " << typeid(*backwards[i]).name() << " " << backwards[i]->GetId()
            << " in place of " << typeid(*expected[i]).name() << " " << expected[i]->GetId();
}

// The user has picked a log and looks at the map; then Tab takes the focus into the log
// list: the list shows its focus on the picked log, and no log is picked again (which
// would move the map to the whole log).
TEST_F(JourneyFocus, TabIntoTheLogListShowsTheFocusAndLeavesTheMapWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTwoLogs());
    ASSERT_NO_FATAL_FAILURE(journey::FocusMainWindow(program_));

    DlgLogManage* panel = journey::LogPanel(program_);
    LogListCtrl* list = panel->GetList();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return list->GetItemCount() == 2; }));
    // The log the user picked, as a click picks it.
    ILogDataProvider* logs = program_.Model()->GetLogManager();
    int picked = -1;
    logs->GetLogAt(1, &picked, false, nullptr);
    logs->SelectLog(picked);
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return list->GetNextSelectedItem() == 1 && panel->GetMergeButton()->IsEnabled(); }));

    // Every selection the list asks of the model from now on.
    int asked = 0;
    list->SetSelectionPoster(
        [&asked](ILogDataProvider* provider, int logId)
        {
            ++asked;
            CApplicationModel::GetInstance()->GetEventHandler()->Post(
                std::unique_ptr<IFCommand>(CCommand_SelectLog::Create(provider, logId)), true);
        });
    int keysLetGo = 0;
    auto countKeyUp = [&keysLetGo](wxKeyEvent& event)
    {
        ++keysLetGo;
        event.Skip();
    };
    list->GetBody()->Bind(wxEVT_KEY_UP, countKeyUp);

    ASSERT_NO_FATAL_FAILURE(FocusOn(panel->GetDeleteButton()));
    // Tab goes down, the focus moves into the list, and the key comes up there.
    wxUIActionSimulator keyboard;
    keyboard.KeyDown(WXK_TAB);
    ASSERT_TRUE(
        JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() == list->GetBody(); }));
    keyboard.KeyUp(WXK_TAB);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return keysLetGo > 0; }));
    JourneyHarness::Pump(100);
    list->GetBody()->Unbind(wxEVT_KEY_UP, countKeyUp);

    EXPECT_EQ(asked, 0) << "the focus picked the log again";
    EXPECT_EQ(
        list->GetItemState(1, CHeaderListCtrl::kStateSelected | CHeaderListCtrl::kStateFocused),
        CHeaderListCtrl::kStateSelected | CHeaderListCtrl::kStateFocused)
        << "the picked log does not show the focus";

    // Up moves the pick, and only that asks the model.
    journey::Press(WXK_UP);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return asked == 1; }));
    EXPECT_EQ(list->GetNextSelectedItem(), 0);
    list->SetSelectionPoster({});
}

} // namespace
