/*
 * Exercises the log list pane: merging, deleting, adding from a connected logger, and editing. The
 * fixture puts recorders around the pane: messages reach a scripted presenter, log changes a
 * scripted provider, focus moves a recorder, and the delete question, file chooser and log editor
 * are callbacks. A test fills the list with AddLogs, selects a row where the action needs one,
 * calls the pane's handler, and then checks what the recorders saw and how many rows remain.
 */
#include "ui/DlgLogManage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "model/ILogLoadFromGPS.h"
#include "shell/CMessageQueue.h"
#include "shell/IMainDialogServices.h"
#include "ui/LogListCtrl.h"
#include "ui/LogMergeCheck.h"
#include "ui/tests/support/DialogTestSupport.h"

namespace
{

const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>Strings</key><dict><key>ApplicationName</key><string>Trailmark</string></dict>
<key>Errors</key><dict>
  <key>File</key><dict><key>5</key><string>File %s not found.</string><key>15</key><string>%s could not be moved to the trash.</string></dict>
  <key>Generic</key><dict><key>Other</key><string>The operation failed.</string></dict>
  <key>Normal</key><dict>
    <key>010MergeDifferentTimeZone</key><string>Different time zones.</string>
    <key>012MergeTooLargeLogs</key><string>Too large.</string>
  </dict>
</dict>
<key>Messages</key><dict><key>Normal</key><dict><key>005Merge</key><string>Merge '%1' with '%2'?</string></dict></dict>
</dict></plist>)";

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

class ScriptedPresenter : public IMessageBoxPresenter
{
public:
    // Answers at once, so no box waits for a user. A yes/no question gets the scripted answer and
    // any other box gets Ok; the text is kept in both cases, in the order shown.
    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        texts.push_back(W(request.text));
        return request.buttons == MessageBoxButtons::YesNo ? answer : MessageBoxAnswer::Ok;
    }
    std::vector<std::wstring> texts;
    MessageBoxAnswer answer = MessageBoxAnswer::Yes;
};

// The fake log list with scripted answers for removing and merging.
class ScriptedProvider : public uitest::FakeLogProvider
{
public:
    // Records the call and returns the scripted result, but takes nothing out of the fake's own
    // logs, and neither does MergeLogs. When a test sees fewer rows afterwards, the pane has
    // removed the row from its list.
    int RemoveLogAt(int position, bool deleteFile) override
    {
        removeCalls.emplace_back(position, deleteFile);
        return removeResult;
    }
    int MergeLogs(int a, int b) override
    {
        mergeCalls.emplace_back(a, b);
        return 0;
    }
    int SaveLogDB() override
    {
        ++saves;
        return 0;
    }
    void SetLogData(int position, LogHeader* data, bool biasChanged) override
    {
        // Keeps a copy of the name and not the pointer, so the later check does not depend on how
        // long the record lives.
        dataCalls.push_back({position, W(data->GetName()), biasChanged});
    }
    struct DataCall
    {
        int position;
        std::wstring name;
        bool biasChanged;
        // EXPECT_EQ on vectors of DataCall needs this comparison.
        bool operator==(const DataCall&) const = default;
    };
    std::vector<DataCall> dataCalls;
    std::vector<std::pair<int, bool>> removeCalls;
    std::vector<std::pair<int, int>> mergeCalls;
    int removeResult = 0;
    int saves = 0;
};

class FocusRecorder : public IMainDialogServices
{
public:
    wxWindow* GetMainWindow() override { return nullptr; }
    void MoveFocus(int view, bool backward) override { moves.emplace_back(view, backward); }
    void EnableMainWindow(bool) override {}
    void SetImportRunning(bool) override {}
    bool IsSaveEnabled() override { return false; }
    std::vector<std::pair<int, bool>> moves;
};

class ConnectedLogger : public ILogLoadFromGPS
{
public:
    // Counts the call and reports success in one step: the counter is at least 1 after the
    // increment.
    bool LoadFromGPS() override { return ++loads > 0; }
    bool IsGPSConnected() override { return true; }
    int loads = 0;
};

class DlgLogManageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        frame_ = std::make_unique<uitest::TestFrame>();
        CMessageQueue::SetPresenter(&presenter_);
        MakePanel();
    }

    // A fresh panel over a fresh log list (the old panel goes first: it listens to its list).
    void MakePanel()
    {
        // Destroy deletes a child window at once, unlike a top-level one, so the old panel is gone
        // before the assignment below frees the provider it listens to.
        if (panel_ != nullptr)
            panel_->Destroy();
        provider_ = std::make_unique<ScriptedProvider>();
        panel_ = new DlgLogManage(frame_->Get(), 1141);
        // The poster is handed a provider pointer. Doing nothing with it leaves no pending notice
        // that could refer to a provider MakePanel has since replaced.
        panel_->GetList()->SetSelectionPoster([](ILogDataProvider*, int) {});
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel_, 1, wxEXPAND);
        // SetSizer deletes the sizer set before it, so MakePanel can run several times in one test
        // on the same frame.
        frame_->Get()->SetSizer(sizer);
        frame_->Get()->Layout();
        panel_->SetMainServices(&focus_);
        // Stands in for the question before a removal: it notes the name it was given, passes back
        // trash_ as the choice, and confirms every time.
        panel_->SetDeleteQuestion(
            [this](const XpString& name, bool* trash)
            {
                askedNames_.push_back(W(name));
                *trash = trash_;
                return wxID_OK;
            });
    }
    void TearDown() override
    {
        // The presenter is registered globally but belongs to this fixture, so it is taken out
        // before the fixture dies. Messages still queued are dropped so that they cannot turn up
        // in the next test.
        CMessageQueue::SetPresenter(nullptr);
        CMessageQueue::DiscardAll();
        // The panel is a child of the frame and is destroyed with it, so its pointer is only
        // cleared. provider_ outlives both, which keeps the order MakePanel also follows.
        frame_.reset();
        panel_ = nullptr;
    }

    // Log files of the given sizes, listed in order with consecutive times.
    void AddLogs(std::initializer_list<uint64_t> sizes, int secondBias = 0)
    {
        int n = 0;
        for (uint64_t size : sizes)
        {
            const std::filesystem::path path =
                folder_.Path() / ("log" + std::to_string(n) + ".log");
            {
                std::ofstream(path).put('@');
            }
            // Sets the size without writing the content: the file grows with zero bytes after the
            // '@', so even half the merge limit is quick to make.
            std::filesystem::resize_file(path, size);
            const XpString wide(XpStringA(path.c_str()));
            // Log n gets id 100 + n and runs from day n + 1.0 to n + 1.5, so log 0 covers 1.0 to
            // 1.5 and log 1 covers 2.0 to 2.5, without overlap. The first log alone has a name,
            // and secondBias goes to the second alone.
            uitest::FakeLog* log =
                provider_->Add(100 + n, n == 0 ? L"Morning walk" : L"", wide.GetString(), n + 1.0,
                               n + 1.5, n == 1 ? secondBias : 0);
            log->GetHeader()->SetFirstLine("@Dodidor/ver1.0");
            ++n;
        }
        panel_->SetLogManager(provider_.get());
        panel_->GetList()->Rebuild();
    }

    void Select(int row) { panel_->GetList()->SetItemState(row, 3, 3); }

    uitest::ScopedHive hive_;
    uitest::ScopedStrings strings_{kStrings};
    uitest::WxAssertsFail asserts_;
    uitest::TempFolder folder_;
    std::unique_ptr<ScriptedProvider> provider_;
    ScriptedPresenter presenter_;
    FocusRecorder focus_;
    std::unique_ptr<uitest::TestFrame> frame_;
    DlgLogManage* panel_ = nullptr;
    std::vector<std::wstring> askedNames_;
    bool trash_ = false;
};

TEST_F(DlgLogManageTest, MergeOfLogsWithinTheSizeLimitAsksAndJoinsThem)
{
    // Two halves fill an even limit exactly, which is still allowed. The next test adds one byte
    // to the second log and is refused, so the two together fix where the limit lies.
    const uint64_t half = LogMergeCheck::kMaxMergedBytes / 2;
    AddLogs({half, half});
    Select(1);
    panel_->OnMerge();
    ASSERT_EQ(1U, presenter_.texts.size());
    // The quotes around %1 and %2 in the strings file do not appear in the finished question.
    EXPECT_EQ(L"Merge log0.log with log1.log?", presenter_.texts[0]);
    // Row 1 was selected, and the merge joins it to the row above: positions 0 and 1, in that
    // order.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}}), provider_->mergeCalls);
    EXPECT_EQ(1, provider_->saves);
    EXPECT_EQ(1, panel_->GetList()->GetItemCount());
    // One row is left, so there is nothing to merge it with.
    EXPECT_FALSE(panel_->GetMergeButton()->IsEnabled());
}

TEST_F(DlgLogManageTest, RefusedMergesShowTheirReasonAndChangeNothing)
{
    struct Case
    {
        const char* what;
        uint64_t sizeB;
        int biasB;
        MessageBoxAnswer answer;
        std::wstring message;
    };
    const uint64_t half = LogMergeCheck::kMaxMergedBytes / 2;
    const Case cases[] = {
        {"one byte over the limit", half + 1, 0, MessageBoxAnswer::Yes, L"Too large."},
        {"different zones", 10, -540, MessageBoxAnswer::Yes, L"Different time zones."},
        {"the user says no", 10, 0, MessageBoxAnswer::No, L"Merge log0.log with log1.log?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // AddLogs appends to the current provider, so without a new one the logs of the earlier
        // cases would still be listed and the count of 2 would fail.
        MakePanel();
        presenter_.texts.clear();
        presenter_.answer = c.answer;
        AddLogs({half, c.sizeB}, c.biasB);
        Select(1);
        panel_->OnMerge();
        // Exactly one text is expected. For the first two cases that means the refusal comes
        // instead of the question, although the presenter would have answered yes.
        EXPECT_EQ(std::vector<std::wstring>{c.message}, presenter_.texts);
        EXPECT_TRUE(provider_->mergeCalls.empty());
        EXPECT_EQ(2, panel_->GetList()->GetItemCount());
    }
}

TEST_F(DlgLogManageTest, FailedRemovalKeepsTheRow)
{
    struct Case
    {
        const char* what;
        bool trash;
        int result;
        std::wstring message;
    };
    const Case cases[] = {
        {"trash failed", true, DlgLogManage::kErrorTrashFailed,
         L"log0 could not be moved to the trash."},
        {"other failure", false, 1, L"The operation failed."},
    };
    // Added once for both cases: a failed removal must leave both rows in place, so the second
    // case starts from the same list.
    AddLogs({10, 10});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        presenter_.texts.clear();
        trash_ = c.trash;
        provider_->removeResult = c.result;
        Select(0);
        panel_->OnDelete();
        EXPECT_EQ(std::vector<std::wstring>{c.message}, presenter_.texts);
        EXPECT_EQ(2, panel_->GetList()->GetItemCount());
    }
    // The log's own name is what the question shows.
    EXPECT_EQ(L"Morning walk", askedNames_.front());
}

TEST_F(DlgLogManageTest, DeletingTheLastRowSelectsTheNewLastAndTheOnlyRowLeavesThePane)
{
    AddLogs({10, 10});
    Select(1);
    panel_->OnDelete();
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, false}}), provider_->removeCalls);
    EXPECT_EQ(1, panel_->GetList()->GetItemCount());
    ASSERT_FALSE(provider_->selectCalls_.empty());
    // Id 100 is the first log, which has become the last row after row 1 went.
    EXPECT_EQ(100, provider_->selectCalls_.back());
    EXPECT_TRUE(focus_.moves.empty());

    Select(0);
    panel_->OnDelete();
    EXPECT_EQ(0, panel_->GetList()->GetItemCount());
    // The focus moves on, with backward false, when the list becomes empty. The first deletion
    // left a row to select and so moved nothing.
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{2, false}}), focus_.moves);
}

TEST_F(DlgLogManageTest, AddLogsWithALoggerConnectedImportsFromItWithoutAFileDialog)
{
    AddLogs({10});
    ConnectedLogger logger;
    panel_->SetLogLoadFromGPS(&logger);
    // Stays false unless the pane opens the chooser, which would return an empty choice.
    bool chooserShown = false;
    panel_->SetFileChooser(
        [&](const XpString&)
        {
            chooserShown = true;
            return std::vector<XpString>();
        });
    panel_->OnAddLogs();
    EXPECT_EQ(1, logger.loads);
    EXPECT_FALSE(chooserShown);
}

TEST_F(DlgLogManageTest, EditingPassesOnlyChangedRecords)
{
    AddLogs({10});
    struct Edit
    {
        const char* what;
        const wchar_t* name;
        int bias;
        bool expectChange;
    };
    const Edit edits[] = {
        {"unchanged", L"Morning walk", 0, false},
        {"renamed", L"Evening", 0, true},
        {"zone changed", L"Morning walk", -540, true},
    };
    for (const Edit& e : edits)
    {
        SCOPED_TRACE(e.what);
        int calls = 0;
        // Plays a user who fills in the case's values and presses OK. In the first case they equal
        // the log's own, so confirming alone must not count as a change.
        panel_->SetLogEditor(
            [&](LogHeader* record)
            {
                ++calls;
                record->SetName(XpString(e.name));
                record->bias = e.bias;
                return wxID_OK;
            });
        provider_->dataCalls.clear();
        panel_->EditLog(0);
        EXPECT_EQ(1, calls);
        if (e.expectChange)
            EXPECT_EQ((std::vector<ScriptedProvider::DataCall>{{0, e.name, e.bias != 0}}),
                      provider_->dataCalls);
        else
            EXPECT_TRUE(provider_->dataCalls.empty());
    }
}

} // namespace
