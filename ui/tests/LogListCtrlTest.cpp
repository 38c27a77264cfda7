/*
 * Drives a LogListCtrl in a real frame against a fake provider, and checks rows, selection, posted
 * ids and error messages. Provider callbacks are made from a second thread, as work the list
 * queues for the GUI thread, so a test has to pump events before it looks at the rows. Clicks are
 * handed straight to the list's body and take effect before the helper returns. The fixture joins
 * the parts: the provider holds the logs and the listener, the list posts chosen ids into a
 * vector, and a recording presenter takes the place of message boxes.
 */
#include "ui/LogListCtrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "foundation/XpDateTime.h"
#include "shell/CMessageQueue.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

// The %s in the error texts receives the bare file name, not the path: for a log at some folder's
// gone.log the message must read "File gone.log not found."
const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>Strings</key><dict>
  <key>ApplicationName</key><string>Trailmark</string>
  <key>LogListHeader</key><dict><key>1</key><string>Title</string><key>3</key><string>Start</string><key>4</key><string>End</string></dict>
</dict>
<key>Errors</key><dict>
  <key>File</key><dict><key>5</key><string>File %s not found.</string></dict>
  <key>DocumentRead</key><dict><key>BrokenFile</key><string>File %s is broken.</string></dict>
</dict>
</dict></plist>)";

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), text.GetLength());
}

// Log times are day counts with the hour as a fraction, so Day(2023, 3, 15, 2) lies 2/24 of a day
// after Day(2023, 3, 15).
double Day(int year, int month, int day, int hour = 0)
{
    return XpDateTime(year, month, day, hour, 0, 0).GetDays();
}

// Answers at once, so a reported error cannot stop the test in a modal box, and keeps the texts in
// the order they came.
class RecordingPresenter : public IMessageBoxPresenter
{
public:
    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        texts.push_back(W(request.text));
        return MessageBoxAnswer::Ok;
    }
    std::vector<std::wstring> texts;
};

// Runs the call on another thread, as the model's event thread would.
template <typename Call> void FromModelThread(Call call)
{
    // The join ends the call before this returns, so lambdas may capture locals by reference and
    // their results can be read straight away. The GUI thread is blocked meanwhile: a callback
    // that waited for it would hang here.
    std::thread(call).join();
}

class LogListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        frame_ = std::make_unique<uitest::TestFrame>();
        // The frame owns the list, as wx deletes child windows with their parent; list_ is a plain
        // pointer that must not be deleted.
        list_ = new LogListCtrl(frame_->Get(), wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list_, 1, wxEXPAND);
        frame_->Get()->SetSizer(sizer);
        frame_->Get()->Layout();
        list_->SetColumns();
        provider_.AddLogContentEvent(list_);
        list_->SetLogProvider(&provider_);
        // Records the id and passes nothing on, so a click gets no answer from a model and the
        // tests see just what the list itself does.
        list_->SetSelectionPoster([this](ILogDataProvider*, int id) { posted_.push_back(id); });
        CMessageQueue::SetPresenter(&presenter_);
    }
    void TearDown() override
    {
        // The queue points at a member of this fixture, so it must let go before the fixture dies.
        // Leftover messages are dropped so they cannot turn up in the next test. This also runs
        // after a skipped SetUp, when frame_ is still null and the reset does nothing.
        CMessageQueue::SetPresenter(nullptr);
        CMessageQueue::DiscardAll();
        frame_.reset();
    }

    // Ids 11, 12 and 13 land on rows 0, 1 and 2. The second log has no name, to test the title
    // taken from its file name, and the biases -540, 0 and 60 shift the shown times in both
    // directions.
    void FillThreeLogs()
    {
        provider_.Add(11, L"Morning walk", L"/logs/a.log", Day(2023, 3, 15), Day(2023, 3, 15, 2),
                      -540);
        provider_.Add(12, L"", L"/logs/Harbour trip.log", Day(2023, 3, 16), Day(2023, 3, 16, 5), 0,
                      LogHeader::kFlagAddedThisRun);
        provider_.Add(13, L"Evening", L"/logs/c.log", Day(2023, 3, 17), Day(2023, 3, 17, 1), 60);
        LogSetChange change;
        change.kind = LogSetChange::kAdded;
        FromModelThread(
            [&]
            {
                for (ILogContentEvent* listener : provider_.Listeners())
                    listener->OnLogSetUpdate(&change);
            });
        // The callback has returned by now, but the rows appear once the queued work runs on this
        // thread.
        ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 3; }));
    }

    void Click(int row)
    {
        wxRect rect;
        ASSERT_TRUE(list_->GetItemRect(row, &rect));
        const wxPoint point(rect.x + 40, rect.y + rect.height / 2);
        // Press and release at the same point make a click, not a drag. ProcessEvent runs the
        // handlers before it returns, so callers need not pump afterwards.
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent event(type);
            event.SetPosition(point);
            event.SetEventObject(list_->GetBody());
            list_->GetBody()->GetEventHandler()->ProcessEvent(event);
        }
    }

    uitest::ScopedStrings strings_{kStrings};
    uitest::FakeLogProvider provider_;
    std::unique_ptr<uitest::TestFrame> frame_;
    LogListCtrl* list_ = nullptr;
    std::vector<int> posted_;
    RecordingPresenter presenter_;
};

TEST_F(LogListCtrlTest, AddedLogsRebuildTheListInModelOrderWithNoneSelected)
{
    FillThreeLogs();
    const wchar_t* titles[] = {L"Morning walk", L"Harbour trip", L"Evening"};
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(list_->GetItemData(row), 11 + row);
        EXPECT_EQ(W(list_->GetItemText(row, 1)), titles[row]);
    }
    // Bias -540: the shown time is the stored time plus nine hours.
    EXPECT_EQ(W(list_->GetItemText(0, 2)), W(XpDateTime(2023, 3, 15, 9, 0, 0).Format(0, 2, false)));
    EXPECT_EQ(W(list_->GetItemText(0, 3)),
              W(XpDateTime(2023, 3, 15, 11, 0, 0).Format(0, 2, false)));
    // Bias 60 goes the other way and crosses midnight: stored 00:00 on the 17th is shown as 23:00
    // on the 16th.
    EXPECT_EQ(W(list_->GetItemText(2, 2)),
              W(XpDateTime(2023, 3, 16, 23, 0, 0).Format(0, 2, false)));
    EXPECT_EQ(list_->GetNextSelectedItem(), -1);
    EXPECT_EQ(list_->GetSelectedLogId(), -1);
    // The rebuild also tells the provider that nothing is selected. The check for empty comes
    // first because back() on an empty vector is undefined.
    ASSERT_FALSE(provider_.selectCalls_.empty());
    EXPECT_EQ(provider_.selectCalls_.back(), -1);
    EXPECT_EQ(list_->GetColumnFormat(0), CHeaderListCtrl::kAlignLeft);
    EXPECT_EQ(list_->GetHeaderItemAlignment(0), CHeaderListCtrl::kAlignLeft);
    EXPECT_EQ(W(list_->GetColumnCaption(1)), L"Title");
}

TEST_F(LogListCtrlTest, StartAndEndColumnsShowTheirTimesWhole)
{
    FillThreeLogs();
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    for (int row = 0; row < 3; ++row)
        for (int column : {2, 3})
        {
            const XpString text = list_->GetItemText(row, column);
            // An empty text has no width and would fit any column, so it must be ruled out before
            // measuring.
            ASSERT_FALSE(text.IsEmpty());
            // Drawn 5 pixels in from the cell's left edge.
            EXPECT_LE(dc.GetTextExtent(wxString(text.GetString())).x + 5,
                      list_->GetColumnWidth(column))
                << row << "," << column;
        }
}

TEST_F(LogListCtrlTest, SelectionReportedByTheModelFollowsOnTheRows)
{
    FillThreeLogs();
    LogRef ref;
    ref.id = 12;
    ref.position = 1;
    FromModelThread([&] { list_->OnLogSelected(&ref, true); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetSelectedLogId() == 12; }));
    EXPECT_EQ(list_->GetNextSelectedItem(), 1);
    // A selection coming from the model marks the row without giving it the focus.
    EXPECT_EQ(list_->GetItemState(1, CHeaderListCtrl::kStateFocused), 0u);
    // Neither expected answer is -2, so a call that failed to store its result would show.
    int fromWorker = -2;
    // This thread waits in the join, so the index has to be answered without help from the GUI
    // thread.
    FromModelThread([&] { fromWorker = list_->GetSelectedIndex(); });
    EXPECT_EQ(fromWorker, 1);

    // Position -1 clears every row, whatever the flag says.
    ref.id = -1;
    ref.position = -1;
    FromModelThread([&] { list_->OnLogSelected(&ref, false); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetSelectedLogId() == -1; }));
    EXPECT_EQ(list_->GetNextSelectedItem(), -1);
    FromModelThread([&] { fromWorker = list_->GetSelectedIndex(); });
    EXPECT_EQ(fromWorker, -1);
}

TEST_F(LogListCtrlTest, ChangedLogDataRefreshesItsRow)
{
    FillThreeLogs();
    ILogContent* log = provider_.GetLog(13, nullptr, false, nullptr);
    log->GetHeader()->SetName(XpString(L"Renamed"));
    LogChange change;
    change.id = 13;
    change.position = 2;
    FromModelThread([&] { list_->OnLogDataChanged(&change); });
    // The row count stays at 3 here, so the wait is for the new text itself.
    ASSERT_TRUE(uitest::PumpUntil([&] { return W(list_->GetItemText(2, 1)) == L"Renamed"; }));
    EXPECT_EQ(W(list_->GetItemText(1, 1)), L"Harbour trip");
}

TEST_F(LogListCtrlTest, ClickOnALogWhoseFileIsGoneReportsItAndKeepsTheSelection)
{
    FillThreeLogs();
    uitest::TempFolder folder;
    const std::string missing = (folder.Path() / "gone.log").string();
    uitest::FakeLog* log =
        static_cast<uitest::FakeLog*>(provider_.GetLog(11, nullptr, false, nullptr));
    log->GetHeader()->SetPath(XpString(XpStringA(missing.c_str())));
    // Loading fails for both clicks below; whether the file exists decides which of the two
    // messages appears.
    log->loads_ = false;

    Click(0);
    ASSERT_EQ(presenter_.texts.size(), 1u);
    EXPECT_EQ(presenter_.texts[0], L"File gone.log not found.");
    EXPECT_EQ(list_->GetNextSelectedItem(), 0);
    EXPECT_EQ(list_->GetSelectedLogId(), 11);
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(posted_[0], 11);

    // A file that is there but does not read as a log is reported as broken.
    folder.Write("gone.log", "not a log");
    // The row is already selected, yet a second click tries the log again and reports again.
    Click(0);
    ASSERT_EQ(presenter_.texts.size(), 2u);
    EXPECT_EQ(presenter_.texts[1], L"File gone.log is broken.");
}

TEST_F(LogListCtrlTest, ClickOnAReadableLogOnlyPostsTheSelection)
{
    FillThreeLogs();
    Click(2);
    EXPECT_TRUE(presenter_.texts.empty());
    EXPECT_EQ(list_->GetNextSelectedItem(), 2);
    EXPECT_EQ(posted_, std::vector<int>{13});
}

TEST_F(LogListCtrlTest, WorkQueuedForADestroyedListIsDropped)
{
    FillThreeLogs();
    LogChange change;
    change.id = 11;
    change.position = 0;
    FromModelThread(
        [&]
        {
            list_->OnLogDataChanged(&change);
            list_->OnLogMatchingEnd(0, 3);
        });
    // A child window is deleted right here, while both calls are still queued. The pump below then
    // reaches that work with its list gone, and must neither run it nor crash.
    list_->Destroy();
    list_ = nullptr;
    uitest::Pump();
    // The list took itself off the provider when it was destroyed, so no later change can be sent
    // to a dead listener.
    EXPECT_TRUE(provider_.Listeners().empty());
}

TEST(LogListRowColours, FollowSelectionFocusAndTheAddedFlag)
{
    if (!uitest::WxReady())
        GTEST_SKIP() << "no display";
    const unsigned selected = CHeaderListCtrl::kStateSelected;
    const unsigned focused = CHeaderListCtrl::kStateFocused;
    EXPECT_EQ(LogListCtrl::RowBackground(selected | focused, 0),
              wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    EXPECT_EQ(LogListCtrl::RowBackground(0, LogHeader::kFlagAddedThisRun), wxColour(242, 242, 242));
    // Focus alone does not colour a row.
    EXPECT_EQ(LogListCtrl::RowBackground(focused, 0),
              wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    // A selection without the focus stays visible beside a new log's shading and a plain
    // row, whatever grey the theme gives its inactive border.
    const wxColour inactive = LogListCtrl::RowBackground(selected, LogHeader::kFlagAddedThisRun);
    // Selection wins over the added flag.
    EXPECT_EQ(inactive, LogListCtrl::RowBackground(selected, 0));
    for (const wxColour& other : {LogListCtrl::RowBackground(0, LogHeader::kFlagAddedThisRun),
                                  LogListCtrl::RowBackground(0, 0)})
    {
        const int difference = std::abs(inactive.Red() - other.Red()) +
                               std::abs(inactive.Green() - other.Green()) +
                               std::abs(inactive.Blue() - other.Blue());
        // The difference is summed over the three channels: against (242, 242, 242), a grey of
        // (230, 230, 230) gives 3 * 12 = 36 and just passes.
        EXPECT_GE(difference, 36) << inactive.GetAsString().ToStdString() << " beside "
                                  << other.GetAsString().ToStdString();
    }
}

} // namespace
