// The main window under a display: built from its template over the application model,
// laid out by the measured margins, the log pane shown and hidden, the splitter's limit,
// the stored placement, and closing that takes the model down.

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/AppMessageEvent.h"
#include "app/CMessageQueue.h"
#include "app/CResourceLibrary.h"
#include "app/CfApplication.h"
#include "app/DlgMurexMain.h"
#include "app/LayoutMetrics.h"
#include "app/XfRegistryAccess.h"
#include "app/tests/support/AppTestFolder.h"
#include "app/tests/support/GuiLeakSuppressions.h"
#include "app/tests/support/MainWindowTestApplication.h"
#include "app/tests/support/WxTestEnvironment.h"
#include "foundation/XpRegistry.h"
#include "model/CApplicationModel.h"
#include "model/ShellFolders.h"

namespace {

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_DlgMurexMainTest", WxTestEnvironment::WxChecks::FailTheTest));

class AnswerNo : public IMessageBoxPresenter {
public:
    MessageBoxAnswer Present(const MessageBoxRequest&) override
    {
        ++asked;
        return MessageBoxAnswer::No;
    }
    int asked = 0;
};

class DlgMurexMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
        MainWindowTestApplication::Start(folder_, &presenter_);
    }
    void TearDown() override
    {
        if (!WxTestEnvironment::Ready())
            return;
        MainWindowTestApplication::Stop();
    }

    // Builds, shows and lets the window settle.
    DlgMurexMain* Open()
    {
        auto* dialog = new DlgMurexMain();
        EXPECT_TRUE(dialog->Create(nullptr));
        dialog->Show();
        Pump();
        return dialog;
    }
    void Close(DlgMurexMain* dialog)
    {
        EXPECT_TRUE(dialog->Close());
        dialog->TearDown();
        dialog->Destroy();
        Pump();
    }
    static void Pump() { WxTestEnvironment::Pump(20, 5); }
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

TEST_F(DlgMurexMainTest, SplitterMovesTheLogPaneButNotPastItsUpperLimit)
{
    DlgMurexMain* dialog = Open();
    dialog->ToggleLogPane();
    wxWindow* log = dialog->GetPane(DlgMurexMain::kLogPane);
    const int top = log->GetRect().y;
    AppMessageEvent up(DlgMurexMain::kSplitterMoved, 0, -30);
    dialog->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(log->GetRect().y, top - 30);
    AppMessageEvent far(DlgMurexMain::kSplitterMoved, 0, -10000);
    dialog->GetEventHandler()->ProcessEvent(far);
    EXPECT_EQ(log->GetRect().y, LayoutMetrics::Get(22) + LayoutMetrics::Get(18));
    Close(dialog);
}

TEST_F(DlgMurexMainTest, BusyWindowIgnoresCloseAndClosingWithoutContentsAsksNothing)
{
    DlgMurexMain* dialog = Open();
    AppMessageEvent busy(DlgMurexMain::kBusyState, 0, 0);
    dialog->GetEventHandler()->ProcessEvent(busy);
    EXPECT_FALSE(dialog->Close());
    AppMessageEvent done(DlgMurexMain::kBusyState, 1, 0);
    dialog->GetEventHandler()->ProcessEvent(done);
    Close(dialog);
    EXPECT_EQ(presenter_.asked, 0);
    // Closing stored the placement and made sure of the image count setting.
    XpRegistry* placement = XfOpenAppSubKey(L"WindowPlacement");
    ASSERT_NE(placement, nullptr);
    EXPECT_TRUE(placement->HasValue(DlgMurexMain::kPlacementValue));
    XpRegistry::Release(placement);
    XpRegistry* settings = XfOpenAppSubKey(L"Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetDword(L"MaxImageCount", 0), 20u);
    XpRegistry::Release(settings);
}

TEST_F(DlgMurexMainTest, PlacementIsRestoredAtTheSameDpiOnly)
{
    DlgMurexMain* first = Open();
    Close(first);
    DlgMurexMain probe;
    EXPECT_TRUE(probe.Create(nullptr));
    EXPECT_TRUE(probe.LoadPlacement());
    probe.TearDown();

    // The same placement claimed for another DPI is passed over.
    XpRegistry* key = XfCreateAppSubKey(L"WindowPlacement");
    ASSERT_NE(key, nullptr);
    uint8_t bytes[44] = {};
    uint32_t size = sizeof bytes;
    ASSERT_TRUE(key->GetBinary(DlgMurexMain::kPlacementValue, bytes, &size));
    bytes[10] = uint8_t(bytes[10] + 24);
    key->SetBinary(DlgMurexMain::kPlacementValue, bytes, size);
    XpRegistry::Release(key);
    EXPECT_FALSE(probe.LoadPlacement());
}

TEST_F(DlgMurexMainTest, LogPaneComesBackWithTheHeightItWasLeftWith)
{
    DlgMurexMain* first = Open();
    first->ToggleLogPane();
    AppMessageEvent up(DlgMurexMain::kSplitterMoved, 0, -40);
    first->GetEventHandler()->ProcessEvent(up);
    const wxRect left = first->GetPane(DlgMurexMain::kLogPane)->GetRect();
    Close(first);

    DlgMurexMain* second = Open();
    second->ToggleLogPane();
    EXPECT_EQ(second->GetPane(DlgMurexMain::kLogPane)->GetRect(), left);
    Close(second);
}

} // namespace
