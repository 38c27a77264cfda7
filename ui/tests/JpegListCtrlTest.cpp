/*
 * Drives the picture list with a fake provider, a recording host and a recording message
 * presenter. Model changes come from a second thread; the list queues the work, and the tests pump
 * events until the rows show it. Clicks and keys go straight to the list body. What the list asks
 * for in return, such as thumbnails, markers, removals or a detail dialog, lands in vectors and
 * counters that the tests compare. The two geometry tests at the end call static helpers and need
 * neither list nor display.
 */
#include "ui/JpegListCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "media/KfContentInfoXML.h"
#include "shell/CMessageQueue.h"
#include "shell/StartupFileFlags.h"
#include "ui/IImageListHost.h"
#include "ui/tests/support/FakeContentProvider.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

// Refusals have two wordings: the AddRefused entries are lines within the list of several files,
// while the entries under Errors are whole messages for one file, for a count, or for a refusal
// that names no file.
const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>Strings</key><dict>
  <key>ApplicationName</key><string>Trailmark</string>
  <key>JpgListHeader</key><dict><key>2</key><string>Pictures</string></dict>
  <key>AddRefused</key><dict>
    <key>NoCaptureTime</key><string>%s: no time</string>
    <key>NotSupported</key><string>%s: not supported</string>
    <key>NotFound</key><string>%s: missing</string>
    <key>Folder</key><string>%s: folder</string>
    <key>NoMarker</key><string>%s: no marker</string>
    <key>More</key><string>and %s more</string>
  </dict>
</dict>
<key>Errors</key><dict><key>Normal</key><dict>
  <key>006NoExifDatetime</key><string>no capture time</string>
  <key>006NoExifDatetimeNamed</key><string>%s has no capture time</string>
  <key>013PictureNotSupport</key><string>not supported</string>
  <key>013PictureNotSupportNamed</key><string>%s is not supported</string>
  <key>025FilesNotAdded</key><string>Not added:
%s</string>
  <key>026FolderNotPicture</key><string>%s is a folder</string>
  <key>027PicturesOverLimit</key><string>%s over the limit</string>
  <key>027PictureOverLimit</key><string>one over the limit</string>
  <key>029PictureWithoutMarker</key><string>%s has no marker</string>
</dict></dict>
</dict></plist>)";

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), text.GetLength());
}

// Stands for the pane around the list and records its calls. RunDetailDialog returns at once, so a
// double click in a test does not wait for a dialog.
struct Host : IImageListHost
{
    void AddFiles(IContentProvider*, const std::vector<XpString>& files) override
    {
        std::vector<std::wstring> copy;
        for (const XpString& file : files)
            copy.push_back(W(file));
        added.push_back(copy);
    }
    void OnListShown(bool shown) override { shownCalls.push_back(shown); }
    int RunDetailDialog(int row, IContentProvider*, ThumbnailMonitorSet*) override
    {
        detailRows.push_back(row);
        return 0;
    }
    void RemoveSelectedContents() override {}
    void EnableMainWindow(bool) override {}
    void MoveFocusForward() override { ++focusMoves; }
    void AskImportLogs() override { ++importQuestions; }

    std::vector<std::vector<std::wstring>> added;
    std::vector<bool> shownCalls;
    std::vector<int> detailRows;
    int focusMoves = 0;
    int importQuestions = 0;
};

// Answers each message box at once and notes how many rows the list had then, which shows whether
// a box came before its rows.
struct RecordingPresenter : IMessageBoxPresenter
{
    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        texts.push_back(W(request.text));
        rowsWhenShown.push_back(list != nullptr ? list->GetItemCount() : -1);
        return MessageBoxAnswer::Ok;
    }
    // Not owned. Once the list is gone, no box may be presented while this is still set, since
    // Present reads the row count through it.
    JpegListCtrl* list = nullptr;
    std::vector<std::wstring> texts;
    std::vector<int> rowsWhenShown;
};

// The list with its row painting at hand: a test draws rows into a bitmap of its own
// instead of waiting for the window to be exposed.
class DrawableList : public JpegListCtrl
{
public:
    using JpegListCtrl::JpegListCtrl;
    void DrawRows(int first, int end)
    {
        // One bitmap a single row high serves the rows in turn. The pixels are not examined; what
        // counts is what drawing a row makes the list ask for.
        wxBitmap bitmap(400, kRowHeight);
        wxMemoryDC dc(bitmap);
        for (int row = first; row < end; ++row)
            DrawRow(dc, row, wxRect(0, 0, 400, kRowHeight));
    }
};

// Joins before it returns, so the call may capture locals by reference, and whatever it queued is
// waiting by then. The call must not wait for the main thread, which is blocked here.
template <typename Call> void FromModelThread(Call call)
{
    std::thread(call).join();
}

class JpegListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves the test body out, but TearDown still runs, with frame_ and list_
        // null.
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        // A global shared by the whole test program, so SetUp and TearDown both reset it.
        StartupFileFlags = 0;
        frame_ = std::make_unique<uitest::TestFrame>();
        // The frame owns the list as its child window; list_ is a plain pointer to it.
        list_ = new DrawableList(frame_->Get(), wxID_ANY, &host_);
        // The sizer stretches the list over the frame, so that the rows and the button have real
        // positions to click.
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list_, 1, wxEXPAND);
        frame_->Get()->SetSizer(sizer);
        frame_->Get()->Layout();
        list_->SetContentProvider(&provider_);
        ASSERT_TRUE(list_->Initialize());
        // Notes the request and loads nothing, so a thumbnail arrives only when a test delivers
        // it.
        list_->SetThumbnailRequester([this](ThumbnailMonitorSet*, IContentProvider*, int id,
                                            int format) { thumbnails_.emplace_back(id, format); });
        presenter_.list = list_;
        CMessageQueue::SetPresenter(&presenter_);
        uitest::Pump();
    }
    void TearDown() override
    {
        // The presenter and the queued boxes go before the frame, because a box shown later would
        // read the row count of a deleted list.
        CMessageQueue::SetPresenter(nullptr);
        CMessageQueue::DiscardAll();
        frame_.reset();
        StartupFileFlags = 0;
    }

    // Ids run from 100 and the second content has a format of its own, so a mix-up of rows, ids
    // and formats shows. Use it on an empty list: it waits until the row count equals count.
    void AddContents(int count, int resultBits = 0)
    {
        std::vector<uitest::FakeContent*> added;
        for (int i = 0; i < count; ++i)
        {
            const std::wstring path = L"/pictures/IMG_" + std::to_wstring(i) + L".JPG";
            added.push_back(provider_.Add(100 + i, path.c_str(), i == 1 ? 0x20021104 : 0x10000101));
        }
        FromModelThread([&] { provider_.FireAdd(added, resultBits); });
        ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == count; }));
        uitest::Pump();
    }

    wxPoint ButtonPoint(int row)
    {
        wxRect rect;
        EXPECT_TRUE(list_->GetItemRect(row, &rect));
        // The button is found from the right end of the name column: with a column width of 200
        // the point is at x = 20 + 200 - 16 = 204, in the middle of the row's height.
        const int right = 20 + list_->GetColumnWidth(1);
        return wxPoint(right - 16, rect.y + rect.height / 2);
    }

    // The event is handled before this returns and the real pointer does not move, so the tests
    // send the motion that goes before a press on a button themselves.
    void Mouse(wxEventType type, const wxPoint& point)
    {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(list_->GetBody());
        list_->GetBody()->GetEventHandler()->ProcessEvent(event);
    }

    void Key(int keyCode)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = keyCode;
        event.SetEventObject(list_->GetBody());
        list_->GetBody()->GetEventHandler()->ProcessEvent(event);
    }

    uitest::ScopedStrings strings_{kStrings};
    uitest::FakeContentProvider provider_;
    Host host_;
    RecordingPresenter presenter_;
    std::unique_ptr<uitest::TestFrame> frame_;
    JpegListCtrl* list_ = nullptr;
    std::vector<std::pair<int, int>> thumbnails_;
};

TEST_F(JpegListCtrlTest, AddedContentsBecomeRowsAndErrorsFollowInOrder)
{
    AddContents(3, JpegListCtrl::kAddNoCaptureTime | JpegListCtrl::kAddNotSupported);
    ASSERT_TRUE(uitest::PumpUntil([&] { return presenter_.texts.size() == 2; }));
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(list_->GetItemData(row), 100 + row);
        EXPECT_EQ(W(list_->GetItemText(row, 1)), L"IMG_" + std::to_wstring(row) + L".JPG");
    }
    EXPECT_EQ(presenter_.texts, (std::vector<std::wstring>{L"no capture time", L"not supported"}));
    // The boxes come after every row is there.
    EXPECT_EQ(presenter_.rowsWhenShown, (std::vector<int>{3, 3}));
    EXPECT_EQ(host_.shownCalls, std::vector<bool>{true});
    EXPECT_EQ(thumbnails_, (std::vector<std::pair<int, int>>{
                               {100, 0x10000101}, {101, 0x20021104}, {102, 0x10000101}}));
    EXPECT_EQ(W(list_->GetColumnCaption(1)), L"Pictures");
}

// What an add left out is told by name and reason: one file in its own words, several in
// one list (bounded, the rest counted), and the pictures past the map's limit once with
// their count, apart from a picture the map could not make a marker for; the unnamed
// texts stay for refusals that name no file.
TEST_F(JpegListCtrlTest, FilesLeftOutOfAnAddAreNamedWithTheirReasons)
{
    using R = ContentAddRefusal;
    ContentAddRefusals many;
    // Twelve files are refused here; the first ten are named and the other two counted. The two
    // over the limit are not among them and get a message of their own.
    for (int i = 0; i < 12; ++i)
        many.push_back({XpString((L"/p/" + std::to_wstring(i) + L".jpg").c_str()),
                        i == 0 ? R::kFolder : R::kNoCaptureTime});
    many.push_back({L"/p/a.jpg", R::kOverLimit});
    many.push_back({L"/p/b.jpg", R::kOverLimit});
    std::wstring list = L"Not added:\n/p/0.jpg: folder";
    for (int i = 1; i < 10; ++i)
        list += L"\n/p/" + std::to_wstring(i) + L".jpg: no time";
    list += L"\nand 2 more";
    const struct
    {
        const char* what;
        ContentAddRefusals refused;
        int bits;
        std::vector<std::wstring> texts;
    } cases[] = {
        {"no capture time",
         {{L"/p/IMG_1.JPG", R::kNoCaptureTime}},
         R::kNoCaptureTime,
         {L"/p/IMG_1.JPG has no capture time"}},
        {"not supported",
         {{L"/p/notes.txt", R::kNotSupported}},
         R::kNotSupported,
         {L"/p/notes.txt is not supported"}},
        {"a folder", {{L"/p/Trip", R::kFolder}}, R::kFolder, {L"/p/Trip is a folder"}},
        {"two",
         {{L"/p/gone.jpg", R::kNotFound}, {L"/p/x.txt", R::kNotSupported}},
         R::kNotFound | R::kNotSupported,
         {L"Not added:\n/p/gone.jpg: missing\n/p/x.txt: not supported"}},
        {"many and over the limit",
         many,
         R::kFolder | R::kNoCaptureTime | R::kOverLimit,
         {list, L"2 over the limit"}},
        {"one over the limit",
         {{L"/p/a.jpg", R::kOverLimit}},
         R::kOverLimit,
         {L"one over the limit"}},
        {"no marker", {{L"/p/m.jpg", R::kNoMarker}}, R::kNoMarker, {L"/p/m.jpg has no marker"}},
        {"no marker and over the limit",
         {{L"/p/m.jpg", R::kNoMarker},
          {L"/p/x.txt", R::kNotSupported},
          {L"/p/a.jpg", R::kOverLimit}},
         R::kNoMarker | R::kNotSupported | R::kOverLimit,
         {L"Not added:\n/p/m.jpg: no marker\n/p/x.txt: not supported", L"one over the limit"}},
        {"nothing named", {}, R::kNoCaptureTime, {L"no capture time"}},
    };
    for (const auto& c : cases)
    {
        presenter_.texts.clear();
        FromModelThread(
            [&]
            {
                // The names go in before OnContentAddEnd, which closes the add with the reason
                // bits and is followed by the messages. With no names, the bits alone choose the
                // unnamed text.
                if (!c.refused.empty())
                    list_->OnContentAddRefused(c.refused);
                list_->OnContentAddEnd(c.bits);
            });
        EXPECT_TRUE(uitest::PumpUntil([&] { return presenter_.texts.size() >= c.texts.size(); }))
            << c.what;
        // The wait above ends at the expected number of boxes; this further pumping lets a box too
        // many appear before the exact comparison.
        uitest::Pump();
        EXPECT_EQ(presenter_.texts, c.texts) << c.what;
    }
}

TEST_F(JpegListCtrlTest, ImportQuestionUnlessStartedWithFilesAfterTheLogDatabase)
{
    AddContents(1, JpegListCtrl::kAddNoPosition);
    ASSERT_TRUE(uitest::PumpUntil([&] { return host_.importQuestions == 1; }));

    // Both flags together hold back the question for this one add, and afterwards they are back at
    // zero, the state in which the first add did ask.
    StartupFileFlags = kStartupFilesNamed | kStartupLogDatabaseRead;
    std::vector<uitest::FakeContent*> added{provider_.Add(200, L"/p/b.jpg")};
    FromModelThread([&] { provider_.FireAdd(added, JpegListCtrl::kAddNoPosition); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 2; }));
    uitest::Pump();
    EXPECT_EQ(host_.importQuestions, 1);
    EXPECT_EQ(StartupFileFlags.load(), 0);
}

TEST_F(JpegListCtrlTest, DeletingTheLastContentByKeyEmptiesTheListOnceAndMovesFocus)
{
    AddContents(1);
    Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 10));
    ASSERT_EQ(list_->GetNextSelectedItem(), 0);
    Key(WXK_DELETE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 0; }));
    uitest::Pump();
    EXPECT_EQ(provider_.removeCalls_, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(host_.focusMoves, 1);
    // The pane hears once that the list is empty, not again from the emptied model.
    EXPECT_EQ(host_.shownCalls, (std::vector<bool>{true, false}));
}

TEST_F(JpegListCtrlTest, SecondDeleteBeforeTheListCaughtUpIsIgnored)
{
    AddContents(3);
    Mouse(wxEVT_LEFT_DOWN, wxPoint(100, 10));
    Key(WXK_DELETE);
    // No events were pumped in between, so the list still shows the old rows; acting on this key
    // would remove a second content, 101.
    Key(WXK_DELETE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 2; }));
    uitest::Pump();
    EXPECT_EQ(provider_.removeCalls_.size(), 1u);
    EXPECT_EQ(list_->GetItemData(0), 101);
    // Works without a new click: a row is still selected after the removal, and the list has
    // caught up.
    Key(WXK_DELETE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 1; }));
    EXPECT_EQ(provider_.removeCalls_.size(), 2u);
}

TEST_F(JpegListCtrlTest, PositionButtonShowsAndHidesTheStoredPosition)
{
    AddContents(2);
    // Both pictures get a stored position first, since that is what the button shows.
    for (int row = 0; row < 2; ++row)
        provider_.GetContentDataAt(row)->fileGpsInfo = std::make_unique<XpGPSInfo>();
    const wxPoint first = ButtonPoint(0);
    const wxPoint second = ButtonPoint(1);
    ASSERT_TRUE(list_->HitCheckBox(0, first));
    EXPECT_FALSE(list_->HitCheckBox(0, wxPoint(100, first.y)));

    Mouse(wxEVT_MOTION, first);
    Mouse(wxEVT_LEFT_DOWN, first);
    EXPECT_EQ(list_->GetPressedButtonRow(), 0);
    Mouse(wxEVT_MOTION, second);
    Mouse(wxEVT_LEFT_DOWN, second); // another button releases the first
    EXPECT_EQ(list_->GetPressedButtonRow(), 1);
    Mouse(wxEVT_MOTION, wxPoint(100, second.y));
    Mouse(wxEVT_MOTION, second);
    Mouse(wxEVT_LEFT_DOWN, second); // the pressed button again releases it
    EXPECT_EQ(list_->GetPressedButtonRow(), -1);
    // Moving from one button to another gives no separate call to hide the first; only the final
    // release sends -1 with false.
    EXPECT_EQ(provider_.selectMarkerCalls_,
              (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {-1, false}}));
    // A click that pressed a button does not scroll the map.
    EXPECT_EQ(provider_.selectContentCalls_.front(), std::make_pair(0, false));

    // A double click on the button opens no details; one in the same row away from the button
    // does.
    Mouse(wxEVT_LEFT_DCLICK, second);
    EXPECT_TRUE(host_.detailRows.empty());
    Mouse(wxEVT_MOTION, wxPoint(100, second.y));
    Mouse(wxEVT_LEFT_DCLICK, wxPoint(100, second.y));
    EXPECT_EQ(host_.detailRows, std::vector<int>{1});
}

TEST_F(JpegListCtrlTest, ModelSelectionFromAnotherThreadSelectsTheRow)
{
    AddContents(3);
    FromModelThread([&] { list_->OnContentSelected(2, true); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetNextSelectedItem() == 2; }));
    FromModelThread([&] { list_->OnContentSelected(-1, true); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetNextSelectedItem() == -1; }));
}

TEST_F(JpegListCtrlTest, RemovingAllEmptiesTheListAndForgetsTheRowState)
{
    AddContents(3);
    provider_.GetContentDataAt(2)->fileGpsInfo = std::make_unique<XpGPSInfo>();
    Mouse(wxEVT_MOTION, ButtonPoint(2));
    Mouse(wxEVT_LEFT_DOWN, ButtonPoint(2));
    // Needed for the later -1 to mean that the state was reset, not that nothing had been pressed.
    ASSERT_EQ(list_->GetPressedButtonRow(), 2);
    // A first argument of 3 empties the provider, while 0, used in the next test, removes the one
    // row given second.
    FromModelThread([&] { provider_.RemoveContents(3, 0); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 0; }));
    uitest::Pump();
    EXPECT_EQ(list_->GetPressedButtonRow(), -1);
    EXPECT_EQ(list_->GetSelectedRow(), -1);
    ASSERT_GE(host_.shownCalls.size(), 2u);
    EXPECT_FALSE(host_.shownCalls.back());
}

TEST_F(JpegListCtrlTest, RemovedRowsMoveThePressedButton)
{
    AddContents(3);
    provider_.GetContentDataAt(2)->fileGpsInfo = std::make_unique<XpGPSInfo>();
    Mouse(wxEVT_MOTION, ButtonPoint(2));
    Mouse(wxEVT_LEFT_DOWN, ButtonPoint(2));
    // Row 0 goes, so the pressed button moves from row 2 to row 1 and stays with content 102. The
    // second removal takes row 1 itself, and the press is forgotten.
    FromModelThread([&] { provider_.RemoveContents(0, 0); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 2; }));
    EXPECT_EQ(list_->GetPressedButtonRow(), 1);
    EXPECT_EQ(list_->GetItemData(1), 102);
    FromModelThread([&] { provider_.RemoveContents(0, 1); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 1; }));
    EXPECT_EQ(list_->GetPressedButtonRow(), -1);
}

TEST_F(JpegListCtrlTest, DropsAreAddedThroughTheHost)
{
    // The empty name is left out, and the two others arrive in one AddFiles call.
    list_->OnDropFiles({XpString(L"/p/a.jpg"), XpString(L""), XpString(L"/p/b.jpg")});
    ASSERT_EQ(host_.added.size(), 1u);
    EXPECT_EQ(host_.added[0], (std::vector<std::wstring>{L"/p/a.jpg", L"/p/b.jpg"}));

    // Dropped contents come as the text of an XML document; text that does not parse adds nothing.
    KfContentInfoXML document;
    ASSERT_EQ(document.SetHeader(L"Browser", nullptr, nullptr), 0);
    XpIniElement* contents = KfContentInfoXML::AddContents(document.AddGroup(L"g"));
    ASSERT_EQ(KfContentInfoXML::AddFile(contents, L"/p/chosen.jpg"), 0);
    ASSERT_EQ(contents->AddElement(L"Selected", XP_INI_BOOL, XpIniInit{1}), 0);
    XpString text;
    ASSERT_EQ(document.SaveText(&text), 0);
    list_->OnDropContents(text);
    ASSERT_EQ(host_.added.size(), 2u);
    EXPECT_EQ(host_.added[1], std::vector<std::wstring>{L"/p/chosen.jpg"});

    list_->OnDropContents(XpString(L"<plist><broken"));
    EXPECT_EQ(host_.added.size(), 2u);
}

TEST_F(JpegListCtrlTest, WorkQueuedForADestroyedListIsDropped)
{
    AddContents(2);
    // The thread has ended but nothing is pumped before Destroy, so the work of these three calls
    // is still waiting when the list goes.
    FromModelThread(
        [&]
        {
            list_->OnContentAdded(0, 100);
            list_->OnContentSetEmpty();
            list_->OnThumbnailLoaded(100);
        });
    list_->Destroy();
    list_ = nullptr;
    presenter_.list = nullptr;
    uitest::Pump();
    EXPECT_TRUE(provider_.Listeners().empty());
    // OnContentSetEmpty, had it still run, would have added a false here.
    EXPECT_EQ(host_.shownCalls, std::vector<bool>{true});
}

// A decoded thumbnail is dropped once its row picture is made; the list keeps a bounded
// number of row pictures and asks again for one it dropped when its row is drawn.
TEST_F(JpegListCtrlTest, RowPicturesAreBoundedAndDroppedOnesAreReadAgain)
{
    list_->SetRowPictureCapacity(2);
    std::vector<uitest::FakeContent*> added;
    for (int i = 0; i < 4; ++i)
        added.push_back(provider_.Add(100 + i, (L"/p/" + std::to_wstring(i) + L".jpg").c_str()));
    FromModelThread([&] { provider_.FireAdd(added, 0); });
    ASSERT_TRUE(uitest::PumpUntil([&] { return list_->GetItemCount() == 4; }));
    uitest::Pump();
    ASSERT_EQ(thumbnails_.size(), 4u);

    for (uitest::FakeContent* content : added)
    {
        auto thumbnail = std::make_unique<XpPixmap24NoHandle>();
        ASSERT_EQ(thumbnail->Create(160, 120), XP_S_OK);
        content->SetThumbnail(std::move(thumbnail));
        FromModelThread([&] { list_->OnThumbnailLoaded(content->Id()); });
    }
    uitest::Pump();
    for (uitest::FakeContent* content : added)
    {
        EXPECT_EQ(content->GetThumbnail(), nullptr) << content->Id();
        EXPECT_EQ(content->releases, 1) << content->Id();
    }

    // The two loaded first are no longer kept: drawing their rows reads them again, once,
    // whether the window painted them meanwhile or not.
    auto* drawable = static_cast<DrawableList*>(list_);
    drawable->DrawRows(0, 4);
    // The second pass finds both requests still unanswered and must not repeat them.
    drawable->DrawRows(0, 4);
    std::vector<int> asked;
    // The first four requests came with the adding of the rows and are passed over.
    for (size_t i = 4; i < thumbnails_.size(); ++i)
        asked.push_back(thumbnails_[i].first);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{100, 101}));
}

TEST(JpegListGeometry, ThumbnailsFitTheBox)
{
    struct Case
    {
        int w, h;
        wxRect expected;
    };
    // The box is 48 by 36. For 480 x 640 the width is 36 * 480 / 640 = 27 and the left edge (48 -
    // 27) / 2 = 10, cut to a whole number. For 100 x 50 the height is 48 * 50 / 100 = 24 and the
    // top (36 - 24) / 2 = 6. A zero side gives an empty rectangle.
    const Case cases[] = {
        {640, 480, wxRect(0, 0, 48, 36)},  // exactly 0.75: fitted by height
        {480, 640, wxRect(10, 0, 27, 36)}, // portrait
        {100, 50, wxRect(0, 6, 48, 24)},   // wide
        {0, 50, wxRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegListCtrl::FitThumbnail(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(JpegListGeometry, LongNamesAreCutWithDots)
{
    const XpString name(L"ABCDEFGHIJ");
    // Entry i is the width of the first i + 1 letters. At 75 seven letters would fit alone, but
    // the dots need room, so three are left; at 25 no letter is kept beside the dots.
    const std::vector<int> extents = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    EXPECT_EQ(W(JpegListCtrl::FitText(name, extents, 100)), L"ABCDEFGHIJ");
    EXPECT_EQ(W(JpegListCtrl::FitText(name, extents, 75)), L"ABC...");
    EXPECT_EQ(W(JpegListCtrl::FitText(name, extents, 25)), L"...");
}

} // namespace
