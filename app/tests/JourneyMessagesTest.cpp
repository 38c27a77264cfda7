// What the program's boxes tell and how a person answers them: Escape on a question
// turns it down (the window and the logs stay as they were), and a log added from disk
// under a name the log folder already holds is told, like one from the logger.
// Keys and clicks go through the display server, so this program runs alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "app/tests/support/JourneySteps.h"
#include "app/tests/support/JourneyUser.h"
#include "model/IContentProvider.h"
#include "model/ILogDataProvider.h"
#include "shell/CWxMessageBoxPresenter.h"
#include "shell/XfStrings.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/DlgLogManage.h"
#include "ui/LogListCtrl.h"

namespace fs = std::filesystem;

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyMessagesTest", WxTestEnvironment::WxChecks::LeaveToWx));

class JourneyMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override { DlgFileOpenSave::SetProgramChooserForTest({}); }

    DlgLogManage* LogPanel() { return journey::LogPanel(program_); }
    ILogDataProvider* Logs() { return program_.Model()->GetLogManager(); }
    IContentProvider* Contents() { return program_.Model()->GetContentManager(); }
    void AddLogs(const std::vector<XpString>& files) { journey::AddLogs(program_, files); }
    void AddPhotos(const std::vector<XpString>& files) { journey::AddPhotos(program_, files); }

    bool Shown(const XpString& text)
    {
        for (const XpString& shown : program_.Boxes().texts)
            if (shown == text)
                return true;
        return false;
    }

    // The next question is the real box, and the user presses Escape in it.
    void EscapeTheNextQuestion(journey::ModalRuns& runs, int* asked)
    {
        program_.Boxes().answer = [&runs, asked](const MessageBoxRequest& request)
        {
            if (request.buttons != MessageBoxButtons::YesNo)
                return MessageBoxAnswer::Ok;
            ++*asked;
            journey::AnswerModal user(runs, [](wxDialog&) { journey::Press(WXK_ESCAPE); });
            return CWxMessageBoxPresenter().Present(request);
        };
    }

    void FocusMainWindow() { journey::FocusMainWindow(program_); }

    JourneyHarness program_;
};

// A photo matched with a log, not saved yet; the user closes the window and presses
// Escape on "Close anyway?": the window stays with the photo and its position.
TEST_F(JourneyMessages, EscapeOnTheCloseQuestionKeepsTheUnsavedPositions)
{
    ASSERT_TRUE(program_.Start());
    const fs::path log = program_.Home() / "walk.log";
    const fs::path photo = program_.Home() / "IMG_0001.JPG";
    ASSERT_TRUE(journey::WriteFile(log.string(), journey::TenMinuteWalk(10)));
    ASSERT_TRUE(journey::WriteFile(photo.string(), journey::JpegPhoto("2024:05:06 10:04:30")));
    ASSERT_NO_FATAL_FAILURE(AddLogs({journey::Wide(log)}));
    ASSERT_NO_FATAL_FAILURE(AddPhotos({journey::Wide(photo)}));
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program_.Dialog()->IsSaveEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(FocusMainWindow());

    journey::ModalRuns runs;
    int asked = 0;
    EscapeTheNextQuestion(runs, &asked);
    {
        journey::HangGuard guard("the close question was never answered");
        program_.Dialog()->Close();
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return runs.Innermost() == nullptr; }));
    }
    program_.Boxes().answer = nullptr;

    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(program_.Dialog()->IsShown());
    ASSERT_EQ(Contents()->GetCount(), 1);
    EXPECT_TRUE(Contents()->GetContentDataAt(0)->HasPositionToWrite());
}

// Two logs, the second selected with a click in the log list, Merge clicked, and
// Escape pressed on the merge question: both logs stay, their files untouched.
TEST_F(JourneyMessages, EscapeOnTheMergeQuestionKeepsBothLogs)
{
    ASSERT_TRUE(program_.Start());
    ASSERT_NO_FATAL_FAILURE(
        AddLogs(journey::WriteWalks(program_, {{"morning.log", 9}, {"noon.log", 12}})));
    ASSERT_NO_FATAL_FAILURE(FocusMainWindow());

    DlgLogManage* panel = LogPanel();
    LogListCtrl* list = panel->GetList();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return list->GetItemCount() == 2; }));
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, &row));
    const wxPoint onRow = list->GetBody()->ClientToScreen(row.GetPosition() + wxPoint(40, 4));
    wxUIActionSimulator mouse;
    mouse.MouseMove(onRow);
    mouse.MouseClick();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return panel->GetMergeButton()->IsEnabled(); }));

    journey::ModalRuns runs;
    int asked = 0;
    EscapeTheNextQuestion(runs, &asked);
    {
        journey::HangGuard guard("the merge question was never answered");
        journey::ClickOn(panel->GetMergeButton());
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return asked == 1; }));
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return runs.Innermost() == nullptr; }));
    }
    program_.Boxes().answer = nullptr;
    JourneyHarness::Pump(200);

    EXPECT_EQ(Logs()->GetCount(), 2);
    const fs::path logFolder = program_.Documents() / "Trailmark" / "Log";
    EXPECT_EQ(journey::ReadFile((logFolder / "morning.log").string()), journey::TenMinuteWalk(9));
    EXPECT_EQ(journey::ReadFile((logFolder / "noon.log").string()), journey::TenMinuteWalk(12));
}

// A log added with "Add logs" under a name the log folder already holds for another log
// is kept beside it, and the box says so, naming both files.
TEST_F(JourneyMessages, AddLogsTellsALogKeptBesideOneOfItsName)
{
    ASSERT_TRUE(program_.Start());
    const fs::path trip = program_.Home() / "trip";
    const fs::path walk = program_.Home() / "walk";
    fs::create_directories(trip);
    fs::create_directories(walk);
    ASSERT_TRUE(journey::WriteFile((trip / "20240601.log").string(), journey::TenMinuteWalk(9)));
    ASSERT_TRUE(journey::WriteFile((walk / "20240601.log").string(), journey::TenMinuteWalk(15)));
    ASSERT_NO_FATAL_FAILURE(AddLogs({journey::Wide(trip / "20240601.log")}));
    program_.Boxes().texts.clear();

    ASSERT_NO_FATAL_FAILURE(AddLogs({journey::Wide(walk / "20240601.log")}));
    const XpString kept = XfFormatString(L"Strings/LogImport/KeptBeside",
                                         XpString(L"20240601(1).log"), XpString(L"20240601.log"));
    const XpString message = XfFormatString(L"Messages/Normal/015LogsKeptBeside", kept);
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return Shown(message); }))
        << XpStringA(message).GetString();
    const fs::path logFolder = program_.Documents() / "Trailmark" / "Log";
    EXPECT_EQ(journey::ReadFile((logFolder / "20240601.log").string()), journey::TenMinuteWalk(9));
    EXPECT_EQ(journey::ReadFile((logFolder / "20240601(1).log").string()),
              journey::TenMinuteWalk(15));
}

} // namespace
