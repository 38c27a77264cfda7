// The program at the keyboard: real key presses through the display server, as a person
// makes them, on the close question, the details dialog and the main window's Tab cycle.
// The keys go to the window with the keyboard focus, so this program
// runs alone (see trailmark_add_test).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "app/CContentFormView.h"
#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "app/tests/support/JourneySteps.h"
#include "app/tests/support/JourneyUser.h"
#include "foundation/tests/support/XpFakeVolumes.h"
#include "model/IContentProvider.h"
#include "shell/CWxMessageBoxPresenter.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"
#include "ui/DlgDetail.h"
#include "ui/DlgImport.h"
#include "ui/DlgTimeZoneSetting.h"
#include "ui/JpegListCtrl.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyKeyboardTest", WxTestEnvironment::WxChecks::LeaveToWx));

using journey::FocusIsIn;
using journey::HangGuard;
using journey::ModalRuns;
using journey::Press;

// Runs the step on every tick of a timer while a modal run is going on (the step returns
// true once it is done), so that a test can act inside it.
class WhileModal
{
public:
    explicit WhileModal(std::function<bool()> step) : step_(std::move(step))
    {
        timer_.Bind(wxEVT_TIMER,
                    [this](wxTimerEvent&)
                    {
                        if (step_())
                            timer_.Stop();
                    });
        timer_.Start(50);
    }
    ~WhileModal() { timer_.Stop(); }

private:
    std::function<bool()> step_;
    wxTimer timer_;
};

// The shown top-level window of the kind, or null.
template <typename Window> Window* ShownTopLevel()
{
    for (wxWindow* top : wxTopLevelWindows)
    {
        auto* window = dynamic_cast<Window*>(top);
        if (window != nullptr && window->IsShown())
            return window;
    }
    return nullptr;
}

// True once the window has the keyboard focus; without a window manager nobody gives it
// a new window, so it is raised until it has.
bool HasKeyboardFocus(wxTopLevelWindow* window)
{
    if (window->IsActive())
        return true;
    window->Raise();
    return false;
}

class JourneyKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
    }

    // The program started with one photo on its command line, its window at the front.
    void StartWithAPhoto()
    {
        const std::string photo = (program_.Home() / "IMG_0001.JPG").string();
        ASSERT_TRUE(journey::WriteFile(photo, journey::JpegPhoto("2024:05:06 09:02:30")));
        JourneyHarness::Options options;
        options.startupFiles = {XpString(XpStringA(photo.c_str()))};
        ASSERT_TRUE(program_.Start(options));
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return Contents()->GetCount() == 1; }));
        FocusMainWindow();
    }

    void FocusMainWindow()
    {
        program_.Dialog()->Raise();
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program_.Dialog()->IsActive(); }))
            << "the main window never got the keyboard focus";
    }

    IContentProvider* Contents() { return program_.Model()->GetContentManager(); }
    CContentFormView* ContentPane()
    {
        return dynamic_cast<CContentFormView*>(
            program_.Dialog()->GetPane(DlgMurexMain::kContentPane));
    }

    JourneyHarness program_;
};

TEST_F(JourneyKeyboard, EnterOnTheCloseQuestionKeepsTheWindowAndItsList)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAPhoto());
    // A log gives the photo a position: the question is asked only when one would be lost.
    ASSERT_NO_FATAL_FAILURE(
        journey::AddLogs(program_, journey::WriteWalks(program_, {{"walk.log", 9}})));
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program_.Dialog()->IsSaveEnabled(); }));
    FocusMainWindow();
    // The question is the real box; the user answers it with Enter.
    int asked = 0;
    bool iconShown = false;
    ModalRuns runs;
    program_.Boxes().answer = [&](const MessageBoxRequest& request)
    {
        ++asked;
        WhileModal user(
            [&]
            {
                auto* box = dynamic_cast<wxMessageDialogBase*>(runs.Innermost());
                if (box == nullptr)
                    return false;
                // The question shows the icon of its kind, as the user sees it.
                for (wxWindow* child : box->GetChildren())
                {
                    auto* picture = dynamic_cast<wxStaticBitmap*>(child);
                    iconShown = iconShown || (picture != nullptr && picture->GetBitmap().IsOk());
                }
                // The toolkit runs the box itself: it has the keyboard focus once the
                // main window has lost it (without a window manager, once it is raised).
                if (program_.Dialog()->IsActive())
                {
                    box->Raise();
                    return false;
                }
                Press(WXK_RETURN);
                return true;
            });
        return CWxMessageBoxPresenter().Present(request);
    };
    HangGuard guard("the close question was never answered");
    program_.Dialog()->Close();
    JourneyHarness::Pump(200);
    program_.Boxes().answer = nullptr;

    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(iconShown);
    EXPECT_TRUE(program_.Dialog()->IsShown());
    EXPECT_EQ(Contents()->GetCount(), 1);
}

TEST_F(JourneyKeyboard, EscapeClosesTheDetails)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAPhoto());
    JpegListCtrl* list = ContentPane()->GetList();
    list->SetFocus();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return FocusIsIn(list); }));
    Press(WXK_HOME);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return list->GetNextSelectedItem() == 0; }));

    bool shown = false;
    bool forced = false;
    std::chrono::steady_clock::time_point escaped;
    WhileModal user(
        [&]
        {
            DlgDetail* details = ShownTopLevel<DlgDetail>();
            if (details == nullptr)
                return shown;
            if (!shown)
            {
                if (!HasKeyboardFocus(details))
                    return false;
                shown = true;
                escaped = std::chrono::steady_clock::now();
                Press(WXK_ESCAPE);
                return false;
            }
            // Only ends a run that Escape did not end.
            if (std::chrono::steady_clock::now() - escaped < std::chrono::seconds(20))
                return false;
            forced = true;
            details->EndModal(wxID_ABORT);
            return true;
        });
    HangGuard guard("the details dialog never opened");
    Press(WXK_RETURN);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return shown; })) << "no details dialog";
    ASSERT_TRUE(
        JourneyHarness::PumpUntil([&] { return ShownTopLevel<DlgDetail>() == nullptr; }, 30000));
    EXPECT_FALSE(forced) << "Escape left the details open";
}

// A person walks the main window with Tab: every control that a mouse user can use
// (the map page included) comes once per round, in the order the window shows them, and
// the round ends where it began.
TEST_F(JourneyKeyboard, TabWalksEveryControlOfTheMainWindowInOrder)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAPhoto());
    DlgMurexMain* dialog = program_.Dialog();
    CContentFormView* content = ContentPane();
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return content->FindWindow(CContentFormView::kDeleteButtonId)->IsEnabled(); }));
    wxWindow* help = dialog->FindWindow(wxID_HELP);
    const struct
    {
        const char* name;
        std::function<bool(wxWindow*)> is;
    } round[] = {
        {"the map page", [](wxWindow* w) { return dynamic_cast<wxWebView*>(w) != nullptr; }},
        {"Add...", [&](wxWindow* w) { return w->GetId() == CContentFormView::kAddButtonId; }},
        {"the remove button",
         [&](wxWindow* w) { return w->GetId() == CContentFormView::kDeleteButtonId; }},
        {"the picture list", [&](wxWindow* w) { return FocusIsIn(content->GetList()) && w; }},
        {"the log list button",
         [&](wxWindow* w) { return w->GetId() == DlgMurexMain::kLogListButtonId; }},
        {"the help button", [&](wxWindow* w) { return w == help; }},
    };
    help->SetFocus();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() == help; }));
    for (const auto& stop : round)
    {
        wxWindow* before = wxWindow::FindFocus();
        Press(WXK_TAB);
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() != before; }))
            << "Tab stayed before " << stop.name;
        wxWindow* focus = wxWindow::FindFocus();
        ASSERT_NE(focus, nullptr) << "no focus where " << stop.name << " was expected";
        EXPECT_TRUE(stop.is(focus)) << "expected " << stop.name << ", the focus is on "
                                    << typeid(*focus).name() << " " << focus->GetId();
    }
}

// The logger is plugged in, the user opens the import settings from the import offer and
// pulls the logger while they are open: both dialogs go on their own, and the next key
// the user presses (Tab) works in the main window, without a click first.
TEST_F(JourneyKeyboard, KeysWorkInTheMainWindowOnceAPulledLoggerClosedTheImportDialogs)
{
    XpFakeVolumes volumes;
    ASSERT_TRUE(program_.Start());
    FocusMainWindow();
    wxWindow* help = program_.Dialog()->FindWindow(wxID_HELP);
    help->SetFocus();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() == help; }));

    ModalRuns runs;
    bool offerReturned = false;
    program_.Prompts().answer = [&](wxDialog& prompt)
    {
        if (dynamic_cast<DlgImport*>(&prompt) == nullptr || offerReturned)
            return int(wxID_CANCEL);
        const int result = prompt.ShowModal();
        offerReturned = true;
        return result;
    };
    std::string root;
    bool clicked = false;
    bool pulled = false;
    WhileModal user(
        [&]
        {
            if (auto* offer = dynamic_cast<DlgImport*>(runs.Innermost()))
            {
                // One click, then the settings open once the offer has handled it,
                // however long that takes. A second click posted meanwhile would open a
                // second settings dialog above the first: the offer takes no click from a
                // person while its settings are open.
                if (!clicked)
                {
                    wxCommandEvent click(wxEVT_BUTTON, DlgImport::kIdSettings);
                    offer->GetEventHandler()->AddPendingEvent(click);
                    clicked = true;
                }
                return false;
            }
            if (dynamic_cast<DlgTimeZoneSetting*>(runs.Innermost()) != nullptr && !pulled)
            {
                volumes.Remove(root);
                pulled = true;
            }
            return pulled;
        });
    {
        HangGuard guard("the import dialogs never went");
        const std::filesystem::path logger = volumes.Folder().NativePath("media/LOGGER");
        std::filesystem::create_directories(logger / "GPS");
        ASSERT_TRUE(
            journey::WriteFile((logger / "GPS" / "TRK0001.log").string(),
                               journey::GpsLogText(journey::Walk({}, 6, 60, 0.001, 0.001))));
        XpFakeVolumeSpec spec;
        spec.name = "LOGGER";
        spec.Usb("3544", "0001", "Trailmark", "GPS logger");
        root = volumes.Add(spec);
        ASSERT_TRUE(JourneyHarness::PumpUntil(
            [&] { return offerReturned && runs.Innermost() == nullptr; }));
    }
    program_.Prompts().answer = nullptr;

    // The window the user was in takes the key, with nobody clicking it first.
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program_.Dialog()->IsActive(); }))
        << "the main window did not get the keyboard back";
    Press(WXK_TAB);
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() != help; }))
        << "Tab went nowhere";
}

} // namespace
