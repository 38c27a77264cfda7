// The main window under a display: built from its template over the application model,
// laid out by the measured margins, the log pane shown and hidden, the splitter's limit,
// the stored placement, and closing that takes the model down.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/tooltip.h>

#include "app/CAboutDlg.h"
#include "app/CApplicationHelp.h"
#include "app/DlgMurexMain.h"
#include "app/tests/support/MainWindowTestApplication.h"
#include "cartela/CMapEngineCreator.h"
#include "cartela/IMapEngine.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpRegistry.h"
#include "model/CApplicationModel.h"
#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/ShellFolders.h"
#include "shell/AppMessageEvent.h"
#include "shell/CMessageQueue.h"
#include "shell/CResourceLibrary.h"
#include "shell/CWxMessageBoxPresenter.h"
#include "shell/CfApplication.h"
#include "shell/LayoutMetrics.h"
#include "shell/XfRegistryAccess.h"
#include "shell/XfStrings.h"
#include "shell/tests/support/AppTestFolder.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WindowFitCheck.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

// Registered while globals are initialised, so the environment is in place before the tests run.
// GoogleTest takes ownership of the object, and it must not be deleted here.
const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_DlgMurexMainTest", WxTestEnvironment::WxChecks::FailTheTest));

// Stands in for the message boxes: it answers No at once, so no test waits for a user, and keeps
// the count and the texts for later checks.
class AnswerNo : public IMessageBoxPresenter
{
public:
    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        ++asked;
        texts.push_back(request.text);
        return MessageBoxAnswer::No;
    }
    int asked = 0;
    std::vector<XpString> texts;
};

// A content that is only its record, so a test sets its match status by hand.
class RecordOnly : public IContentFile
{
public:
    explicit RecordOnly(const XpString& path) { data_.SetPath(path); }
    ContentData* GetData() override { return &data_; }
    XpError WritePosition(const XpString&, bool) override { return 0; }
    XpPixmap24NoHandle* LoadThumbnail(const ThumbnailRequest*) override { return nullptr; }
    XpPixmap24NoHandle* GetThumbnail() override { return nullptr; }
    void ReleaseThumbnail() override {}
    int ReadInfo() override { return 0; }
    void SetMatchedLogId(int) override {}
    // The value of the assignment is the result, so -1 comes back either way. A null id is allowed
    // and is simply not written to.
    int GetMatchedLogId(int* id) override { return id != nullptr ? (*id = -1) : -1; }
    double GetCaptureTime() override { return data_.captureTime; }
    void SetCaptureTime(double time) override { data_.captureTime = time; }
    int GetLoadState() override { return kThumbnailNotLoaded; }
    int GetFormatId() override { return 0; }

private:
    ContentData data_;
};

// Starts the application around each test and stops it afterwards. The presenter is handed over by
// address, so it is a member and lives until after TearDown().
class DlgMurexMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
        MainWindowTestApplication::Start(folder_, &presenter_);
    }
    void TearDown() override
    {
        // A skipped SetUp still leads here, and in that case nothing was started that could be
        // stopped.
        if (!WxTestEnvironment::Ready())
            return;
        // Opener and path are static and would carry over to the next test. An opener can also
        // hold references to locals of the test that has just ended.
        CApplicationHelp::SetOpener(nullptr);
        CApplicationHelp::SetPath(XpString());
        MainWindowTestApplication::Stop();
    }

    // Builds, shows and lets the window settle.
    DlgMurexMain* Open()
    {
        // Allocated on the heap because Close() ends with Destroy(), which lets wxWidgets delete
        // the window.
        auto* dialog = new DlgMurexMain();
        EXPECT_TRUE(dialog->Create(nullptr));
        dialog->Show();
        Pump();
        return dialog;
    }
    // Keeps the order the window needs: the close must be accepted first, then TearDown(), then
    // Destroy(). The last Pump() lets the delayed deletion happen, so the pointer is dead when
    // this returns.
    void Close(DlgMurexMain* dialog)
    {
        EXPECT_TRUE(dialog->Close());
        dialog->TearDown();
        dialog->Destroy();
        Pump();
    }
    static void Pump() { WxTestEnvironment::Pump(20, 5); }
    // Gives the first row below the rectangle, one more than wxRect::GetBottom(). Two panes that
    // touch therefore satisfy Bottom(upper) == lower.y without a correction.
    static int Bottom(const wxRect& r) { return r.y + r.height; }

    AppTestFolder folder_;
    AnswerNo presenter_;
};

TEST_F(DlgMurexMainTest, StartsWithTheLogPaneHiddenAndTheMapDownToItsBottom)
{
    DlgMurexMain* dialog = Open();
    wxWindow* log = dialog->GetPane(DlgMurexMain::kLogPane);
    wxWindow* map = dialog->GetPane(DlgMurexMain::kMapPane);
    ASSERT_NE(log, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(log->IsShown());
    // The placeholder still has a rectangle while the log pane is hidden, so it tells how far down
    // the map may reach.
    const wxRect logPlace = dialog->FindWindow(DlgMurexMain::kLogPlaceholderId)->GetRect();
    EXPECT_EQ(Bottom(map->GetRect()), Bottom(logPlace));
    EXPECT_FALSE(dialog->FindWindow(DlgMurexMain::kSaveButtonId)->IsEnabled());
    EXPECT_EQ(LayoutMetrics::Get(0), 900);
    EXPECT_EQ(LayoutMetrics::Get(18), 10);

    // Shown, the map ends at the splitter; hidden again, it reaches down once more.
    dialog->ToggleLogPane();
    EXPECT_TRUE(log->IsShown());
    const wxRect splitter = dialog->FindWindow(DlgMurexMain::kSplitterId)->GetRect();
    EXPECT_EQ(Bottom(map->GetRect()), splitter.y);
    EXPECT_EQ(Bottom(splitter), log->GetRect().y);
    dialog->ToggleLogPane();
    EXPECT_FALSE(log->IsShown());
    EXPECT_EQ(Bottom(map->GetRect()), Bottom(logPlace));
    Close(dialog);
}

// A matching pass reports each content on its own; the save button follows each report
// and stays on while any content still has a position.
TEST_F(DlgMurexMainTest, TheSaveButtonFollowsEachChangedContent)
{
    DlgMurexMain* dialog = Open();
    CContentManager* contents = CApplicationModel::GetInstance()->GetContentManager();
    // Without a map page the window hands no marker manager over: one of the test's own.
    Cartela::Map::IMapEngine* engine = Cartela::Map::CMapEngineCreator::CreateEngine();
    ASSERT_NE(engine, nullptr);
    // The engine returns the manager through an untyped pointer, so the cast below must agree with
    // the kind asked for here. A result of 0 means success.
    void* markers = nullptr;
    ASSERT_EQ(engine->GetManager(Cartela::Map::IMapEngine::kMarkerManager, &markers), 0);
    contents->SetMarkerManager(static_cast<Cartela::Map::Marker::IMarkerManager*>(markers));
    // Every path becomes a bare record, so the names added next need no real files behind them.
    contents->SetContentFileMaker([](const XpString& path, int) { return new RecordOnly(path); });
    contents->AddFiles({L"/p/a.jpg", L"/p/b.jpg", L"/p/c.jpg"});
    Pump();
    ASSERT_EQ(contents->GetCount(), 3);
    wxWindow* save = dialog->FindWindow(DlgMurexMain::kSaveButtonId);
    // IsThisEnabled() reads the button's own flag. IsEnabled() would also turn false when a parent
    // window is disabled.
    EXPECT_FALSE(save->IsThisEnabled());

    // The steps build on each other. Contents with a position run {2}, {0, 2}, {0}, {0}, {}, {1},
    // so the button goes off only at the fifth step, although the third and fourth also report a
    // loss.
    const struct
    {
        int position;
        int status;
        bool enabled;
    } steps[] = {
        {2, ContentData::kExactPoint, true},
        {0, ContentData::kInterpolated, true},
        {2, ContentData::kNoPosition, true}, // the first still has one
        {1, ContentData::kNoPosition, true},
        {0, ContentData::kNoPosition, false}, // the last one lost it
        {1, ContentData::kLogLastPoint, true},
    };
    for (const auto& step : steps)
    {
        contents->GetContentDataAt(step.position)->status = step.status;
        // Writing the status into the record tells the window nothing. This call is the report
        // that makes it look at the contents again.
        dialog->OnContentDataChanged(step.position, 0);
        Pump();
        EXPECT_EQ(save->IsThisEnabled(), step.enabled) << step.position << " " << step.status;
    }
    // The order matters: the contents go while their marker manager still exists, the manager's
    // pointer is then cleared, and only after that is the engine that supplied it shut down and
    // released.
    contents->RemoveContents(3, -1);
    contents->SetMarkerManager(nullptr);
    engine->Shutdown();
    engine->Release();
    Close(dialog);
}

// While a box runs modally the window takes no input: its save button does not look as
// if it could be pressed, and no tooltip of its controls stays on top of the box. Both
// come back when the box is answered.
TEST_F(DlgMurexMainTest, AModalBoxTakesTheSaveButtonAndTheTooltipsAwayUntilItEnds)
{
    DlgMurexMain* dialog = Open();
    CContentManager* contents = CApplicationModel::GetInstance()->GetContentManager();
    contents->SetContentFileMaker([](const XpString& path, int) { return new RecordOnly(path); });
    contents->AddFiles({L"/p/a.jpg"});
    Pump();
    ASSERT_EQ(contents->GetCount(), 1);
    contents->GetContentDataAt(0)->status = ContentData::kExactPoint;
    dialog->OnContentDataChanged(0, 0);
    Pump();
    wxWindow* save = dialog->FindWindow(DlgMurexMain::kSaveButtonId);
    wxWindow* help = dialog->FindWindow(wxID_HELP);
    ASSERT_TRUE(save->IsThisEnabled());
    ASSERT_NE(help->GetToolTip(), nullptr);
    // Copies the text, not the pointer, because the tooltip is taken away during the box and may
    // come back as another object.
    const wxString helpTip = help->GetToolTip()->GetTip();

    // The start values are the opposite of what is expected, so a box that was never seen makes
    // the checks fail instead of passing by accident.
    bool looked = false;
    bool saveDuringBox = true;
    bool tipDuringBox = true;
    wxTimer user;
    // Present() does not return while the box is open. The look at the window therefore has to
    // come from a timer that fires inside the modal loop.
    user.Bind(wxEVT_TIMER,
              [&](wxTimerEvent&)
              {
                  for (wxWindow* top : wxTopLevelWindows)
                  {
                      auto* box = dynamic_cast<wxDialog*>(top);
                      // Skips other kinds of top-level window, the main window itself and a box
                      // whose modal loop has not begun. A later tick tries again.
                      if (box == nullptr || box == dialog || !box->IsModal())
                          continue;
                      looked = true;
                      saveDuringBox = save->IsThisEnabled();
                      tipDuringBox = help->GetToolTip() != nullptr;
                      // Ends the box and with it the Present() call below. Leaving the loop right
                      // away keeps the one set of readings.
                      box->EndModal(wxID_OK);
                      user.Stop();
                      return;
                  }
              });
    user.Start(20);
    MessageBoxRequest request;
    request.owner = dialog;
    request.text = L"a box";
    CWxMessageBoxPresenter().Present(request);
    // Covers the case in which the box ended without the timer having found it. The callback
    // refers to locals and must not fire later.
    user.Stop();

    EXPECT_TRUE(looked);
    EXPECT_FALSE(saveDuringBox);
    EXPECT_FALSE(tipDuringBox);
    EXPECT_TRUE(save->IsThisEnabled());
    ASSERT_NE(help->GetToolTip(), nullptr);
    EXPECT_EQ(help->GetToolTip()->GetTip(), helpTip);
    contents->RemoveContents(3, -1);
    Close(dialog);
}

TEST_F(DlgMurexMainTest, SplitterMovesTheLogPaneButNotPastItsUpperLimit)
{
    DlgMurexMain* dialog = Open();
    dialog->ToggleLogPane();
    wxWindow* log = dialog->GetPane(DlgMurexMain::kLogPane);
    const int top = log->GetRect().y;
    // The last argument is the distance moved in pixels, with negative values going up.
    AppMessageEvent up(DlgMurexMain::kSplitterMoved, 0, -30);
    dialog->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(log->GetRect().y, top - 30);
    // Far more than the window has room for, so the pane has to stop at its limit, the sum of the
    // two layout values checked below.
    AppMessageEvent far(DlgMurexMain::kSplitterMoved, 0, -10000);
    dialog->GetEventHandler()->ProcessEvent(far);
    EXPECT_EQ(log->GetRect().y, LayoutMetrics::Get(22) + LayoutMetrics::Get(18));
    Close(dialog);
}

TEST_F(DlgMurexMainTest, BusyWindowIgnoresCloseAndClosingWithoutContentsAsksNothing)
{
    DlgMurexMain* dialog = Open();
    // A first value of 0 starts the busy state and 1 ends it, as the two attempts to close show.
    AppMessageEvent busy(DlgMurexMain::kBusyState, 0, 0);
    dialog->GetEventHandler()->ProcessEvent(busy);
    // Close() returns false when the window refuses, so it is still alive and can be used further.
    EXPECT_FALSE(dialog->Close());
    AppMessageEvent done(DlgMurexMain::kBusyState, 1, 0);
    dialog->GetEventHandler()->ProcessEvent(done);
    Close(dialog);
    // Counts both attempts: neither the refused close nor the accepted one may put a question to
    // the user.
    EXPECT_EQ(presenter_.asked, 0);
    // Closing stored the placement and made sure of the image count setting.
    XpRegistry* placement = XfOpenAppSubKey(L"WindowPlacement");
    ASSERT_NE(placement, nullptr);
    EXPECT_TRUE(placement->HasValue(DlgMurexMain::kPlacementValue));
    XpRegistry::Release(placement);
    XpRegistry* settings = XfOpenAppSubKey(L"Settings");
    ASSERT_NE(settings, nullptr);
    // The fallback is 0, so 20 can only come from a value that is really stored.
    EXPECT_EQ(settings->GetDword(L"MaxImageCount", 0), 20u);
    XpRegistry::Release(settings);
}

TEST_F(DlgMurexMainTest, PlacementIsRestoredAtTheSameDpiOnly)
{
    // Opening and closing a window once is what writes the placement that the probe reads.
    DlgMurexMain* first = Open();
    Close(first);
    // Lives on the stack, so it gets TearDown() but never Destroy(), which would make wxWidgets
    // delete it. It is not shown either, as only the result of LoadPlacement() counts.
    DlgMurexMain probe;
    EXPECT_TRUE(probe.Create(nullptr));
    EXPECT_TRUE(probe.LoadPlacement());
    probe.TearDown();

    // The same placement claimed for another DPI is passed over.
    XpRegistry* key = XfCreateAppSubKey(L"WindowPlacement");
    ASSERT_NE(key, nullptr);
    uint8_t bytes[44] = {};
    // Goes in as the room in the buffer and is used afterwards as the length to write back.
    uint32_t size = sizeof bytes;
    ASSERT_TRUE(key->GetBinary(DlgMurexMain::kPlacementValue, bytes, &size));
    // Changes one byte of the stored DPI, for example 96 to 120. Even if the sum wraps at 256 the
    // value differs from before, so the record can no longer match this screen.
    bytes[10] = uint8_t(bytes[10] + 24);
    key->SetBinary(DlgMurexMain::kPlacementValue, bytes, size);
    XpRegistry::Release(key);
    EXPECT_FALSE(probe.LoadPlacement());
}

TEST_F(DlgMurexMainTest, StoredPlacementIsRestoredAfterARestartAlsoMaximised)
{
    // Ends at 350 + 900 = 1250 across and 190 + 700 = 890 down, which fits a screen of 1280 x 1024
    // if panels leave that area free.
    const wxRect placed(350, 190, 900, 700);
    if (!wxDisplay(0u).GetClientArea().Contains(placed))
        GTEST_SKIP() << "the screen is too small for the placement (the tests run at 1280 x 1024)";
    DlgMurexMain* first = Open();
    first->SetSize(placed);
    // Lets the new size and position take effect before closing stores them.
    Pump();
    Close(first);

    DlgMurexMain* second = Open();
    EXPECT_EQ(second->GetScreenPosition(), placed.GetPosition());
    EXPECT_EQ(second->GetSize(), placed.GetSize());
    EXPECT_FALSE(second->IsMaximized());
    Close(second);

    // The same placement stored as maximised.
    XpRegistry* key = XfCreateAppSubKey(L"WindowPlacement");
    ASSERT_NE(key, nullptr);
    uint8_t bytes[WindowPlacement::kSize] = {};
    uint32_t size = sizeof bytes;
    ASSERT_TRUE(key->GetBinary(DlgMurexMain::kPlacementValue, bytes, &size));
    // Decoding and encoding use the DPI of this screen, since a record made for another one would
    // be passed over on the next start.
    const int dpi = wxScreenDC().GetPPI().x;
    std::optional<WindowPlacement> placement = WindowPlacement::Decode(bytes, size, dpi);
    ASSERT_TRUE(placement.has_value());
    // The normal rectangle is stored apart from the show state, so changing the state alone is
    // enough to turn this into a maximised placement.
    EXPECT_EQ(placement->normal.left, placed.x);
    placement->showCommand = WindowPlacement::kShowMaximized;
    const std::vector<uint8_t> maximised = placement->Encode(dpi);
    key->SetBinary(DlgMurexMain::kPlacementValue, maximised.data(), uint32_t(maximised.size()));
    XpRegistry::Release(key);

    DlgMurexMain* third = Open();
    EXPECT_TRUE(third->IsMaximized());
    Close(third);
}

TEST_F(DlgMurexMainTest, HelpButtonEnterOnItF1AndTheHelpMenuOpenTheHelpPage)
{
    // The page has to exist on disk, because help checks for the file before it calls the opener.
    const std::filesystem::path page = folder_.Path() / "help" / "950_00.html";
    std::filesystem::create_directories(page.parent_path());
    std::ofstream(page) << "<html></html>";
    CApplicationHelp::SetPath(XpString(XpStringA(page.c_str())));
    std::vector<std::string> opened;
    // Takes the place of the browser and notes each path. Returning true reports that the page was
    // opened.
    CApplicationHelp::SetOpener(
        [&opened](const XpString& path)
        {
            opened.push_back(XpFileSys::Native(path));
            return true;
        });

    DlgMurexMain* dialog = Open();
    wxWindow* help = dialog->FindWindow(wxID_HELP);
    ASSERT_NE(help, nullptr);
    // A command event travels from the button up to its parents, so it reaches the window's
    // handler just as a real click would.
    wxCommandEvent click(wxEVT_BUTTON, wxID_HELP);
    click.SetEventObject(help);
    help->ProcessWindowEvent(click);
    wxKeyEvent f1(wxEVT_CHAR_HOOK);
    // wxKeyEvent has no setter for the key code, so the field is written directly.
    f1.m_keyCode = WXK_F1;
    dialog->ProcessWindowEvent(f1);
    wxCommandEvent menuItem(wxEVT_MENU, DlgMurexMain::kHelpCommand);
    dialog->ProcessWindowEvent(menuItem);
    // Enter on the focused help button. Other test programs share the display and can
    // take the input focus for a moment, so ask again until it stays here.
    const auto limit = std::chrono::steady_clock::now() + WxTestEnvironment::kHangLimit;
    // The time limit keeps a focus that never arrives from hanging the run. The assertion after
    // the loop then reports it.
    while (wxWindow::FindFocus() != help && std::chrono::steady_clock::now() < limit)
    {
        dialog->Raise();
        help->SetFocus();
        Pump();
    }
    ASSERT_EQ(wxWindow::FindFocus(), help);
    // Sent to the button and not to the window, because Enter must act on the control that has the
    // focus.
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    help->ProcessWindowEvent(enter);
    // One entry each for the click, F1, the menu and Enter. A way that opened the page twice would
    // fail here as well.
    EXPECT_EQ(opened, std::vector<std::string>(4, page.string()));

    // Without the page nothing is opened (the user is told so instead).
    std::filesystem::remove(page);
    dialog->ShowHelp();
    EXPECT_EQ(opened.size(), 4u);
    Close(dialog);
}

TEST_F(DlgMurexMainTest, HelpThatCannotBeShownSaysWhy)
{
    const std::filesystem::path page = folder_.Path() / "help" / "950_00.html";
    const XpString pageText(XpStringA(page.c_str()));
    CApplicationHelp::SetPath(pageText);
    // One row for each outcome. A null key stands for no message at all, which is different from
    // an empty text.
    const struct
    {
        const char* what;
        bool pagePresent;
        bool browserOpens;
        const wchar_t* key; // null: no message
    } cases[] = {
        {"opened", true, true, nullptr},
        {"no browser", true, false, L"Errors/Help/NotOpened"},
        {"no page", false, true, L"Errors/File/5"},
    };
    DlgMurexMain* dialog = Open();
    for (const auto& c : cases)
    {
        // Starts every case without the page. Otherwise the file written for "no browser" would
        // still be there for "no page".
        std::filesystem::remove_all(page.parent_path());
        if (c.pagePresent)
        {
            std::filesystem::create_directories(page.parent_path());
            std::ofstream(page) << "<html></html>";
        }
        // Refers to the current row and is replaced on each pass. The last one stays set until
        // TearDown() removes it.
        CApplicationHelp::SetOpener([&c](const XpString&) { return c.browserOpens; });
        presenter_.texts.clear();
        dialog->ShowHelp();
        Pump();
        // Compares whole lists, so a missing message, a second one or a wrong path in the text all
        // fail. The expected text comes from the same string table that the program uses.
        const std::vector<XpString> expected =
            c.key == nullptr ? std::vector<XpString>{}
                             : std::vector<XpString>{XfFormatString(c.key, pageText)};
        EXPECT_EQ(presenter_.texts, expected) << c.what;
    }
    Close(dialog);
}

TEST_F(DlgMurexMainTest, AtItsDefaultSizeNoTextIsCut)
{
    DlgMurexMain* dialog = Open();
    // Layout values 0 and 1 are the client width and height, so the texts are checked at exactly
    // the default size.
    EXPECT_EQ(dialog->GetClientSize(), wxSize(LayoutMetrics::Get(0), LayoutMetrics::Get(1)));
    windowfit::ExpectTextsFit(dialog);
    // Checked a second time with the log pane open, since showing it changes the layout.
    dialog->ToggleLogPane();
    Pump();
    windowfit::ExpectTextsFit(dialog);
    Close(dialog);
}

TEST_F(DlgMurexMainTest, HelpMenuAndAboutButtonShowTheAboutBoxWithTheQueueHeld)
{
    DlgMurexMain* dialog = Open();
    for (int command : {DlgMurexMain::kAboutCommand, DlgMurexMain::kAboutButtonId})
    {
        // Both commands run through the same checks, so a failure has to name the one it belongs
        // to.
        SCOPED_TRACE(command);
        wxString title;
        bool queueHeld = false;
        // Runs inside the About box's modal loop.
        dialog->CallAfter(
            [&]
            {
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* about = dynamic_cast<CAboutDlg*>(window))
                    {
                        title = about->GetTitle();
                        // Read while the box is still open, as the queue is free again once it has
                        // ended.
                        queueHeld = CMessageQueue::IsBusy();
                        about->EndModal(wxID_OK);
                    }
            });
        // The menu entry and the button arrive as different event types, so the type has to be
        // chosen along with the id.
        wxCommandEvent event(command == DlgMurexMain::kAboutCommand ? wxEVT_MENU : wxEVT_BUTTON,
                             command);
        dialog->ProcessWindowEvent(event);
        EXPECT_EQ(title, wxString("About Trailmark"));
        EXPECT_TRUE(queueHeld);
        EXPECT_FALSE(CMessageQueue::IsBusy());
    }
    Close(dialog);
}

TEST_F(DlgMurexMainTest, LogPaneComesBackWithTheHeightItWasLeftWith)
{
    DlgMurexMain* first = Open();
    first->ToggleLogPane();
    AppMessageEvent up(DlgMurexMain::kSplitterMoved, 0, -40);
    first->GetEventHandler()->ProcessEvent(up);
    // Taken before closing, because the window no longer exists afterwards.
    const wxRect left = first->GetPane(DlgMurexMain::kLogPane)->GetRect();
    Close(first);

    DlgMurexMain* second = Open();
    // A new window starts with the log pane hidden, so it is shown first. The whole rectangle is
    // compared, which covers the position as well as the height.
    second->ToggleLogPane();
    EXPECT_EQ(second->GetPane(DlgMurexMain::kLogPane)->GetRect(), left);
    Close(second);
}

} // namespace
