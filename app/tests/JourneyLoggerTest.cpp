// The GPS logger and the logs of older versions, as a user meets them: the logger is
// plugged in while the program runs, the program is started to import from a logger, and
// logs left in the old log folder are moved at start-up with the log database following
// them (or, when a move fails, still pointing at the log that stayed).

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include "app/CContentFormView.h"
#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "foundation/XpFileFault.h"
#include "foundation/tests/support/XpFakeVolumes.h"
#include "foundation/tests/support/XpTestFolder.h"
#include "model/DBManager.h"
#include "model/IContentProvider.h"
#include "model/ILogContent.h"
#include "model/ILogDataProvider.h"
#include "model/LogHeader.h"
#include "model/tests/support/Gate.h"
#include "shell/XfStrings.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"
#include "ui/CDlgImportContent.h"
#include "ui/CDlgNoLog.h"
#include "ui/DlgImport.h"
#include "ui/DlgLogManage.h"
#include "ui/DlgProgressImportLog.h"
#include "ui/DlgTimeZoneSetting.h"
#include "ui/LogListCtrl.h"

namespace fs = std::filesystem;

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyLoggerTest", WxTestEnvironment::WxChecks::LeaveToWx));

std::string WalkLog(int hour)
{
    journey::LogFix first;
    first.hour = hour;
    return journey::GpsLogText(journey::Walk(first, 6, 60, 0.001, 0.001));
}

XpString Wide(const fs::path& path)
{
    return XpString(XpStringA(path.c_str()));
}

// The logger as the program knows it by its USB ids, with two logs in its "GPS" folder.
// The logs are on the volume before it shows up in the mount table.
std::string PlugLogger(XpFakeVolumes& volumes)
{
    const fs::path root = volumes.Folder().NativePath("media/LOGGER");
    fs::create_directories(root / "GPS");
    EXPECT_TRUE(journey::WriteFile((root / "GPS" / "TRK0001.log").string(), WalkLog(9)));
    EXPECT_TRUE(journey::WriteFile((root / "GPS" / "TRK0002.log").string(), WalkLog(14)));
    XpFakeVolumeSpec logger;
    logger.name = "LOGGER";
    logger.Usb("3544", "0001", "Trailmark", "GPS logger");
    return volumes.Add(logger);
}

// The choice the user made in the import settings on an earlier run.
void SetDeleteLogs(const JourneyHarness& program, bool deleteLogs)
{
    ASSERT_TRUE(journey::WriteFile(
        program.UserHive().string(),
        std::string("TRAILMARK REGISTRY 1\n"
                    "[SOFTWARE\\Vemo Corporation\\Lumenade\\Trailmark\\2.1\\Settings]\n"
                    "\"DeleteLogs\"=dword:0000000") +
            (deleteLogs ? "1" : "0") + "\n"));
}

struct PromptCount
{
    int imports = 0;
    int noLogger = 0;
};

// The user confirms the logger import and turns down every other prompt.
void ConfirmLoggerImport(JourneyHarness& program, PromptCount* count)
{
    program.Prompts().answer = [count](wxDialog& prompt)
    {
        count->noLogger += dynamic_cast<CDlgNoLog*>(&prompt) != nullptr ? 1 : 0;
        if (dynamic_cast<DlgImport*>(&prompt) == nullptr)
            return int(wxID_CANCEL);
        ++count->imports;
        return int(wxID_OK);
    };
    // "Almost full, remove the logs?" is answered No: the logs stay unless the import
    // itself moved them.
    program.Boxes().answer = [](const MessageBoxRequest& request)
    {
        return request.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No
                                                           : MessageBoxAnswer::Ok;
    };
}

bool Shown(const JourneyHarness& program, const XpString& text)
{
    for (const XpString& shown : const_cast<JourneyHarness&>(program).Boxes().texts)
        if (shown == text)
            return true;
    return false;
}

// The end of an import: "The logs have been copied ...", or for a single log "The log has".
XpString Completion(const wchar_t* wordKey, int logs = 2)
{
    return XfFormatString(logs == 1 ? L"Messages/Normal/008CompleteOne"
                                    : L"Messages/Normal/008Complete",
                          XfGetString(wordKey));
}

std::string DatabaseText(const JourneyHarness& program)
{
    return journey::ReadFile(
        (program.Root() / "data" / "Vemo Corporation" / "Lumenade" / "Trailkit" / "DB" / "logdb")
            .string());
}

// The log pane's panel, where "Add logs" and "Merge" are.
DlgLogManage* LogPanel(JourneyHarness& program)
{
    for (wxWindow* child : program.Dialog()->GetPane(DlgMurexMain::kLogPane)->GetChildren())
        if (auto* panel = dynamic_cast<DlgLogManage*>(child))
            return panel;
    return nullptr;
}

// The program started with the import settings set to move the logs off the logger.
bool StartMovingLoggerLogs(JourneyHarness& program, PromptCount* prompts)
{
    SetDeleteLogs(program, true);
    ConfirmLoggerImport(program, prompts);
    return program.Start();
}

struct PlugCase
{
    bool deleteLogs;
    const wchar_t* word;
};

class JourneyLoggerPlugged : public ::testing::TestWithParam<PlugCase>
{
};

TEST_P(JourneyLoggerPlugged, LogsComeIntoTheListAndTheDatabaseAndStayOnTheLoggerAsChosen)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    XpFakeVolumes volumes;
    SetDeleteLogs(program, GetParam().deleteLogs);
    PromptCount prompts;
    ConfirmLoggerImport(program, &prompts);
    ASSERT_TRUE(program.Start());
    ILogDataProvider* logs = program.Model()->GetLogManager();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 0; }));

    const fs::path root = PlugLogger(volumes);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 2; }));
    ASSERT_TRUE(
        JourneyHarness::PumpUntil([&] { return Shown(program, Completion(GetParam().word)); }));

    const fs::path logFolder = program.Documents() / "Trailmark" / "Log";
    EXPECT_TRUE(fs::exists(logFolder / "TRK0001.log"));
    EXPECT_TRUE(fs::exists(logFolder / "TRK0002.log"));
    EXPECT_EQ(fs::exists(root / "GPS" / "TRK0001.log"), !GetParam().deleteLogs);
    EXPECT_EQ(fs::exists(root / "GPS" / "TRK0002.log"), !GetParam().deleteLogs);
    EXPECT_EQ(prompts.imports, 1);
    program.Stop();
    const std::string database = DatabaseText(program);
    EXPECT_NE(database.find((logFolder / "TRK0001.log").string()), std::string::npos) << database;
    EXPECT_NE(database.find((logFolder / "TRK0002.log").string()), std::string::npos) << database;
}

INSTANTIATE_TEST_SUITE_P(Choice, JourneyLoggerPlugged,
                         ::testing::Values(PlugCase{false, L"Strings/LogImport/Copied"},
                                           PlugCase{true, L"Strings/LogImport/Moved"}),
                         [](const ::testing::TestParamInfo<PlugCase>& info) {
                             return std::string(info.param.deleteLogs ? "DeleteFromLogger"
                                                                      : "KeepOnLogger");
                         });

TEST(JourneyLoggerPlugged, LogsAddedFromDiskAfterAMoveAreReportedAsCopied)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    XpFakeVolumes volumes;
    PromptCount prompts;
    ASSERT_TRUE(StartMovingLoggerLogs(program, &prompts));
    ILogDataProvider* logs = program.Model()->GetLogManager();
    PlugLogger(volumes);
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return Shown(program, Completion(L"Strings/LogImport/Moved")); }));
    ASSERT_EQ(logs->GetCount(), 2);

    // The emptied logger is still there; "Add logs" goes to the file dialog.
    const std::string walk = (program.Home() / "walk.log").string();
    ASSERT_TRUE(journey::WriteFile(walk, WalkLog(17)));
    DlgLogManage* panel = LogPanel(program);
    ASSERT_NE(panel, nullptr);
    panel->SetFileChooser([&](const XpString&)
                          { return std::vector<XpString>{XpString(XpStringA(walk.c_str()))}; });
    program.Boxes().texts.clear();
    panel->OnAddLogs();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 3; }));
    EXPECT_TRUE(JourneyHarness::PumpUntil(
        [&] { return Shown(program, Completion(L"Strings/LogImport/Copied", 1)); }));
    EXPECT_TRUE(fs::exists(walk));
}

// The user merges the two imported logs, fine-tunes the merged log's time zone, and the
// logger (still holding its first log) is imported from again: the merged log and its
// time zone stay, the logger's log is kept beside it under a free name, and the message
// names both files.
TEST(JourneyLoggerPlugged, ImportAfterAMergeKeepsTheMergedLogAndNamesBothFiles)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    XpFakeVolumes volumes;
    PromptCount prompts;
    ASSERT_TRUE(StartMovingLoggerLogs(program, &prompts));
    // The merge question is agreed to; "almost full, remove the logs?" turned down.
    program.Boxes().answer = [](const MessageBoxRequest& request)
    {
        if (request.buttons != MessageBoxButtons::YesNo)
            return MessageBoxAnswer::Ok;
        return request.text.Find(L"Merge") >= 0 ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
    };
    ILogDataProvider* logs = program.Model()->GetLogManager();
    std::string root = PlugLogger(volumes);
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return Shown(program, Completion(L"Strings/LogImport/Moved")); }));
    ASSERT_EQ(logs->GetCount(), 2);

    DlgLogManage* panel = LogPanel(program);
    ASSERT_NE(panel, nullptr);
    // The second log is picked (as on the map), then Merge is pressed.
    int secondId = -1;
    logs->GetLogAt(1, &secondId, false, nullptr);
    logs->SelectLog(secondId);
    ASSERT_TRUE(
        JourneyHarness::PumpUntil([&] { return panel->GetList()->GetNextSelectedItem() == 1; }));
    wxCommandEvent merge(wxEVT_BUTTON, DlgLogManage::kIdMerge);
    panel->GetMergeButton()->GetEventHandler()->ProcessEvent(merge);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 1; }));
    const fs::path logFolder = program.Documents() / "Trailmark" / "Log";
    const std::string merged = journey::ReadFile((logFolder / "TRK0001.log").string());
    ASSERT_GT(merged.size(), WalkLog(9).size());

    LogHeader tuned = *logs->GetLogAt(0, nullptr, false, nullptr)->GetHeader();
    tuned.bias -= 60;
    logs->SetLogData(0, &tuned, false);
    int mergedId = -1;
    logs->GetLogAt(0, &mergedId, false, nullptr);

    volumes.Remove(root);
    program.Boxes().texts.clear();
    root = PlugLogger(volumes);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 3; }));
    const XpString kept = XfFormatString(L"Strings/LogImport/KeptBeside",
                                         XpString(L"TRK0001(1).log"), XpString(L"TRK0001.log"));
    const XpString message = XfFormatString(L"Messages/Normal/015LogsKeptBeside", kept);
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return Shown(program, message); }))
        << XpStringA(message).GetString();

    EXPECT_EQ(journey::ReadFile((logFolder / "TRK0001.log").string()), merged);
    EXPECT_EQ(journey::ReadFile((logFolder / "TRK0001(1).log").string()), WalkLog(9));
    EXPECT_FALSE(fs::exists(fs::path(root) / "GPS" / "TRK0001.log"));
    int position = -1;
    ILogContent* mergedLog = logs->GetLog(mergedId, &position, false, nullptr);
    ASSERT_NE(mergedLog, nullptr);
    EXPECT_EQ(mergedLog->GetHeader()->bias, tuned.bias);
    EXPECT_EQ(XpString(mergedLog->GetHeader()->path), Wide(logFolder / "TRK0001.log"));
}

// A log whose middle holds a line that is no sentence: its first and last fixes read,
// so the import takes it, and the log list refuses it when it reads the points.
std::string LogWithABadLine(int hour)
{
    std::string text = WalkLog(hour);
    const std::size_t middle = text.find('\n', text.size() / 2) + 1;
    return text.insert(middle, "signal lost\r\n");
}

TEST(JourneyLogRefused, EveryRefusedLogIsNamedAndNoneStaysInTheLogFolder)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    const struct
    {
        std::vector<std::pair<std::string, std::string>> files;
        std::wstring text;
    } cases[] = {
        {{{"gaps.log", LogWithABadLine(9)}},
         L"The file gaps.log could not be read as a GPS log and was not imported."},
        // One refused when it is read, one already when it is looked at.
        {{{"gaps.log", LogWithABadLine(9)}, {"notes.log", "shopping list\n"}},
         L"These files could not be read as GPS logs and were not imported:\nnotes.log\n"
         L"gaps.log"},
    };
    for (const auto& c : cases)
    {
        JourneyHarness program;
        ASSERT_TRUE(program.Start());
        ILogDataProvider* logs = program.Model()->GetLogManager();
        std::vector<XpString> chosen;
        for (const auto& [name, text] : c.files)
        {
            const fs::path path = program.Home() / name;
            ASSERT_TRUE(journey::WriteFile(path.string(), text));
            chosen.push_back(Wide(path));
        }
        DlgLogManage* panel = LogPanel(program);
        ASSERT_NE(panel, nullptr);
        panel->SetFileChooser([&](const XpString&) { return chosen; });
        program.Boxes().texts.clear();
        panel->OnAddLogs();
        const XpString expected(c.text.c_str());
        EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return Shown(program, expected); }))
            << XpStringA(expected).GetString();
        EXPECT_EQ(logs->GetCount(), 0);
        const fs::path logFolder = program.Documents() / "Trailmark" / "Log";
        for (const auto& [name, text] : c.files)
        {
            EXPECT_FALSE(fs::exists(logFolder / name)) << name;
            EXPECT_TRUE(fs::exists(program.Home() / name)) << name;
        }
    }
}

TEST(JourneyLoggerAutoImport, DriveOnTheCommandLineImportsItsLogs)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    XpFakeVolumes volumes;
    const std::string root = PlugLogger(volumes);
    JourneyHarness::Options options;
    options.arguments = {L"-drive", XpString(XpStringA(root.c_str())), L"-autoimport"};
    PromptCount prompts;
    ConfirmLoggerImport(program, &prompts);
    SetDeleteLogs(program, false);
    ASSERT_TRUE(program.Start(options));

    ILogDataProvider* logs = program.Model()->GetLogManager();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 2; }));
    EXPECT_TRUE(JourneyHarness::PumpUntil(
        [&] { return Shown(program, Completion(L"Strings/LogImport/Copied")); }));
    // The empty log database and the command line both ask for this import: it is
    // offered once, and nobody is told that no logger was found.
    JourneyHarness::Pump(1500);
    EXPECT_EQ(prompts.imports, 1);
    EXPECT_EQ(prompts.noLogger, 0);
    EXPECT_TRUE(fs::exists(program.Documents() / "Trailmark" / "Log" / "TRK0001.log"));
    EXPECT_TRUE(fs::exists(fs::path(root) / "GPS" / "TRK0001.log"));
}

TEST(JourneyLoggerPrompt, PictureWithoutPositionOffersTheLoggerImport)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    XpFakeVolumes volumes;
    SetDeleteLogs(program, false);
    // The offer when the logger arrives is turned down; the import suggestion that the
    // picture brings is taken, and so is the import it leads to.
    int imports = 0;
    int suggestions = 0;
    program.Prompts().answer = [&](wxDialog& prompt)
    {
        if (auto* suggestion = dynamic_cast<CDlgImportContent*>(&prompt))
        {
            ++suggestions;
            suggestion->OnImport();
            return int(wxID_OK);
        }
        if (dynamic_cast<DlgImport*>(&prompt) == nullptr)
            return int(wxID_CANCEL);
        return ++imports == 1 ? int(wxID_CANCEL) : int(wxID_OK);
    };
    ASSERT_TRUE(program.Start());
    ILogDataProvider* logs = program.Model()->GetLogManager();
    PlugLogger(volumes);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return imports == 1; }));

    const std::string photo = (program.Home() / "IMG_0001.JPG").string();
    ASSERT_TRUE(journey::WriteFile(photo, journey::JpegPhoto("2024:05:06 09:02:30")));
    auto* contentPane =
        dynamic_cast<CContentFormView*>(program.Dialog()->GetPane(DlgMurexMain::kContentPane));
    ASSERT_NE(contentPane, nullptr);
    contentPane->AddFiles(program.Model()->GetContentManager(),
                          {XpString(XpStringA(photo.c_str()))});

    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 2; }));
    EXPECT_EQ(suggestions, 1);
    EXPECT_EQ(imports, 2);
    EXPECT_TRUE(fs::exists(program.Documents() / "Trailmark" / "Log" / "TRK0001.log"));
}

// The shown dialog of the given kind whose modal run is going on, or null.
template <typename Dialog> Dialog* ModalDialog()
{
    for (wxWindow* top : wxTopLevelWindows)
    {
        auto* dialog = dynamic_cast<Dialog*>(top);
        if (dialog != nullptr && dialog->IsModal() && dialog->IsShown())
            return dialog;
    }
    return nullptr;
}

// The user plugs the logger, opens the import settings from the import offer, and pulls
// the logger while they are open. Both dialogs go, the program offers the logger again
// when it comes back, and closing the main window ends the program's main loop.
TEST(JourneyLoggerRemoved, WhileTheImportSettingsAreOpenEndsBothDialogsAndTheProgramCanEnd)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    XpFakeVolumes volumes;
    int offers = 0;
    bool firstOfferReturned = false;
    // The first offer runs as the user sees it; the second is turned down.
    program.Prompts().answer = [&](wxDialog& prompt)
    {
        if (dynamic_cast<DlgImport*>(&prompt) == nullptr)
            return int(wxID_CANCEL);
        if (++offers > 1)
            return int(wxID_CANCEL);
        const int result = prompt.ShowModal();
        firstOfferReturned = true;
        return result;
    };
    ASSERT_TRUE(program.Start());
    ILogDataProvider* logs = program.Model()->GetLogManager();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 0; }));
    std::string root = PlugLogger(volumes);

    // The user's steps, each once the program shows what it needs; they run inside the
    // program's own loops, the modal ones included.
    enum Step
    {
        OpenSettings,
        PullLogger,
        PlugAgain,
        CloseMainWindow,
        Done
    };
    Step step = OpenSettings;
    wxTimer user;
    user.Bind(wxEVT_TIMER,
              [&](wxTimerEvent&)
              {
                  if (step == OpenSettings)
                  {
                      if (DlgImport* offer = ModalDialog<DlgImport>())
                      {
                          wxCommandEvent click(wxEVT_BUTTON, DlgImport::kIdSettings);
                          offer->GetEventHandler()->AddPendingEvent(click);
                          step = PullLogger;
                      }
                  }
                  else if (step == PullLogger)
                  {
                      if (ModalDialog<DlgTimeZoneSetting>() != nullptr)
                      {
                          volumes.Remove(root);
                          step = PlugAgain;
                      }
                  }
                  else if (step == PlugAgain)
                  {
                      if (firstOfferReturned && ModalDialog<DlgImport>() == nullptr &&
                          ModalDialog<DlgTimeZoneSetting>() == nullptr)
                      {
                          root = PlugLogger(volumes);
                          step = CloseMainWindow;
                      }
                  }
                  else if (step == CloseMainWindow && offers == 2)
                  {
                      program.Dialog()->Close();
                      step = Done;
                  }
              });
    user.Start(20);
    // Only ends a hung run. A run stuck inside modal loops cannot be unwound from here,
    // so the test program ends.
    wxTimer deadline;
    deadline.Bind(wxEVT_TIMER,
                  [&](wxTimerEvent&)
                  {
                      fprintf(stderr, "hung at step %d: the main loop did not end\n", int(step));
                      std::_Exit(1);
                  });
    deadline.StartOnce(60000);
    program.Dialog()->RunMainLoop();
    user.Stop();
    deadline.Stop();

    EXPECT_EQ(step, Done);
    EXPECT_TRUE(firstOfferReturned);
    EXPECT_EQ(offers, 2);
}

// Two logs in the old log folder, listed in the log database under their old paths.
struct OldLogs
{
    fs::path folder;
    fs::path a;
    fs::path b;
};

// The log database listing the logs under the given paths.
void WriteDatabase(const JourneyHarness& program, const std::vector<fs::path>& paths)
{
    const fs::path folder =
        program.Root() / "data" / "Vemo Corporation" / "Lumenade" / "Trailkit" / "DB";
    fs::create_directories(folder);
    std::string database;
    for (const fs::path& log : paths)
    {
        LogHeader record;
        record.SetPath(Wide(log));
        record.SetName(Wide(log.stem()));
        record.startTime = 45418.375;
        record.endTime = 45418.4;
        std::string line;
        EXPECT_TRUE(DBManager::FormatRecord(record, &line));
        database += line;
    }
    EXPECT_TRUE(journey::WriteFile((folder / "logdb").string(), database));
}

OldLogs SeedOldLogs(const JourneyHarness& program)
{
    const fs::path data = program.Root() / "data" / "Vemo Corporation" / "Lumenade" / "Trailkit";
    OldLogs old{data / "Log", data / "Log" / "a.log", data / "Log" / "b.log"};
    fs::create_directories(old.folder);
    EXPECT_TRUE(journey::WriteFile(old.a.string(), WalkLog(9)));
    EXPECT_TRUE(journey::WriteFile(old.b.string(), WalkLog(14)));
    WriteDatabase(program, {old.a, old.b});
    return old;
}

// What the start tells about the log database: missing logs are reported, and a database
// without any usable log also offers an import (no logger here: "no logger found").
TEST(JourneyLogDatabaseReport, MissingLogsAreReportedAndAnEmptyListOffersAnImport)
{
    const struct
    {
        const char* what;
        bool oneLogPresent;
        int offers;
    } cases[] = {
        {"every listed log is gone", false, 1},
        {"one log is gone, one is there", true, 0},
    };
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    for (const auto& test : cases)
    {
        JourneyHarness program;
        const fs::path present = program.Documents() / "Trailmark" / "Log" / "here.log";
        fs::create_directories(present.parent_path());
        EXPECT_TRUE(journey::WriteFile(present.string(), WalkLog(9)));
        std::vector<fs::path> listed{program.Documents() / "Trailmark" / "Log" / "gone.log"};
        if (test.oneLogPresent)
            listed.push_back(present);
        WriteDatabase(program, listed);
        PromptCount prompts;
        ConfirmLoggerImport(program, &prompts);
        ASSERT_TRUE(program.Start()) << test.what;
        const XpString missing = XfGetString(L"Errors/Normal/008SomeLogFilesNotExist");
        EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return Shown(program, missing); }))
            << test.what;
        EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return prompts.noLogger >= test.offers; }))
            << test.what;
        // A second offer, or one that should not come, is watched for a while.
        JourneyHarness::Pump(300);
        EXPECT_EQ(prompts.noLogger, test.offers) << test.what;
    }
}

TEST(JourneyOldLogFolder, LogsMoveAtStartUpAndTheDatabaseNamesTheirNewPlace)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    const OldLogs old = SeedOldLogs(program);
    ASSERT_TRUE(program.Start());

    const fs::path logFolder = program.Documents() / "Trailmark" / "Log";
    EXPECT_TRUE(fs::exists(logFolder / "a.log"));
    EXPECT_TRUE(fs::exists(logFolder / "b.log"));
    EXPECT_FALSE(fs::exists(old.a));
    EXPECT_FALSE(fs::exists(old.b));
    const std::string database = DatabaseText(program);
    EXPECT_NE(database.find((logFolder / "a.log").string()), std::string::npos) << database;
    EXPECT_NE(database.find((logFolder / "b.log").string()), std::string::npos) << database;
    EXPECT_EQ(database.find(old.folder.string()), std::string::npos) << database;
    ILogDataProvider* logs = program.Model()->GetLogManager();
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 2; }));
}

TEST(JourneyOldLogFolder, FailedMoveKeepsTheOldFileAndTheDatabaseStillFindsIt)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    const OldLogs old = SeedOldLogs(program);
    {
        // b.log cannot be put in its new place.
        XpFileFault failedMove(XpFileCall::Rename, EIO, L"b.log");
        ASSERT_TRUE(program.Start());
    }
    const fs::path logFolder = program.Documents() / "Trailmark" / "Log";
    EXPECT_TRUE(fs::exists(logFolder / "a.log"));
    EXPECT_FALSE(fs::exists(old.a));
    EXPECT_TRUE(fs::exists(old.b));
    EXPECT_TRUE(Shown(program, XfFormatString(L"Errors/Normal/022FailedSavingLog", Wide(old.b))));
    const std::string database = DatabaseText(program);
    EXPECT_NE(database.find((logFolder / "a.log").string()), std::string::npos) << database;
    EXPECT_NE(database.find(old.b.string()), std::string::npos) << database;
    ILogDataProvider* logs = program.Model()->GetLogManager();
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return logs->GetCount() == 2; }));
}

// Holds up the first write into the log folder, as a slow disk would, until the test
// lets it go on.
class SlowDisk : public IXpFileFaultHook
{
public:
    SlowDisk() { XpInstallFileFaultHook(this); }
    ~SlowDisk() override { XpRemoveFileFaultHook(this); }
    int ErrnoFor(XpFileCall call, const char* path) override
    {
        if (call == XpFileCall::Write &&
            std::string(path).find("Trailmark/Log") != std::string::npos && !heldUp_.exchange(true))
            release_.WaitFor(std::chrono::milliseconds(JourneyHarness::kHangLimitMs));
        return 0;
    }
    void Release() { release_.Open(); }

private:
    std::atomic<bool> heldUp_{false};
    Gate release_;
};

TEST(JourneyOldLogFolder, SlowMoveShowsItsProgressAndReportsTheMoveWhenDone)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    const OldLogs old = SeedOldLogs(program);
    {
        SlowDisk slow;
        // The move stays held up until its progress dialog is up, however long the
        // program takes to call it slow.
        wxTimer watcher;
        watcher.Bind(wxEVT_TIMER,
                     [&](wxTimerEvent&)
                     {
                         for (wxWindow* window : wxTopLevelWindows)
                         {
                             auto* dialog = dynamic_cast<DlgProgressImportLog*>(window);
                             if (dialog != nullptr && dialog->IsModal())
                             {
                                 watcher.Stop();
                                 slow.Release();
                             }
                         }
                     });
        watcher.Start(20);
        ASSERT_TRUE(program.Start());
    }
    // Only the progress dialog's end reports a finished move.
    EXPECT_TRUE(Shown(program, Completion(L"Strings/LogImport/Moved")));
    EXPECT_TRUE(fs::exists(program.Documents() / "Trailmark" / "Log" / "b.log"));
    EXPECT_FALSE(fs::exists(old.b));
}

TEST(JourneyOldLogFolder, FullDiskEndsTheStartAndLeavesTheOldLogsInPlace)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    JourneyHarness program;
    const OldLogs old = SeedOldLogs(program);
    const std::string database = DatabaseText(program);
    {
        XpFileFault diskFull(XpFileCall::Write, ENOSPC, L"Trailmark/Log");
        EXPECT_FALSE(program.Start());
    }
    EXPECT_TRUE(Shown(program, XfGetString(L"Errors/File/9")));
    EXPECT_TRUE(fs::exists(old.a));
    EXPECT_TRUE(fs::exists(old.b));
    EXPECT_EQ(DatabaseText(program), database);
}

} // namespace
