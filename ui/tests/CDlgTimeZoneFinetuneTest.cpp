/*
 * Drives the zone panel and the import settings dialog by direct calls over a table of three
 * zones, then checks the selection, the reported biases and the stored DefaultBias. The zone table
 * is static, so the fixture fills it before a window is built and clears it again afterwards. Each
 * test goes the same way: prepare the setting, create the window on the test frame, fill it, act,
 * and read back.
 */
#include "ui/CDlgTimeZoneFinetune.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include "model/ITimeZoneFinetuneMonitor.h"
#include "shell/TimeZoneLists.h"
#include "shell/XfApplication.h"
#include "ui/DlgTimeZoneSetting.h"
#include "ui/UiSettings.h"
#include "ui/tests/support/DialogTestSupport.h"

namespace
{

class RecordingZoneMonitor : public ITimeZoneFinetuneMonitor
{
public:
    void OnTimeZoneFinetune(int, int bias) override { biases.push_back(bias); }
    std::vector<int> biases;
};

class TimeZoneDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        XfGetApplication()->SetRegistryKey(L"Software/Tests", L"Trailmark");
        TimeZoneLists::Clear();
        // Biases are minutes to add to local time to reach UTC: -540 lies nine hours east of
        // Greenwich, 300 five hours west.
        TimeZoneLists::AddZone(-540, 0);
        TimeZoneLists::AddZone(0, -60);
        TimeZoneLists::AddZone(300, -60);
        TimeZoneLists::Finish();
        frame_ = std::make_unique<uitest::TestFrame>();
    }
    void TearDown() override
    {
        // Runs after a skipped SetUp too; frame_ is then still null and the reset does nothing.
        frame_.reset();
        TimeZoneLists::Clear();
    }

    uitest::ScopedHive hive_;
    uitest::ScopedStrings strings_{
        R"(<?xml version="1.0" encoding="utf-8"?><plist version="1.0"><dict/></plist>)"};
    uitest::WxAssertsFail asserts_;
    std::unique_ptr<uitest::TestFrame> frame_;
};

TEST_F(TimeZoneDialogsTest, ZonePanelListsEachZoneOnceAndTellsTheChosenBias)
{
    // The setting is an unsigned 32-bit value, so -540 is stored as 4294966756 and must be cast
    // back to int32_t when read.
    UiSettings::WriteDword(L"DefaultBias", static_cast<uint32_t>(-540));
    auto* panel = new CDlgTimeZoneFinetune(frame_->Get());
    RecordingZoneMonitor monitor;
    panel->SetMonitor(&monitor);
    auto* combo = wxStaticCast(panel->FindWindow(CDlgTimeZoneFinetune::kIdZone), wxChoice);
    panel->FillZoneCombo();
    // The second fill must replace the rows, not append to them, or the count below would double.
    panel->FillZoneCombo();
    EXPECT_EQ(TimeZoneLists::ZoneBiasList().size(), combo->GetCount());
    const int tokyo = combo->GetSelection();
    // wxNOT_FOUND is -1; cast to size_t it would index far outside the bias list, so the test
    // stops here.
    ASSERT_NE(wxNOT_FOUND, tokyo);
    EXPECT_EQ(-540, TimeZoneLists::ZoneBiasList()[static_cast<size_t>(tokyo)]);

    panel->ChooseZone(0);
    // Row 99 does not exist and must report nothing, which leaves the one bias from row 0.
    panel->ChooseZone(99);
    EXPECT_EQ(std::vector<int>{TimeZoneLists::ZoneBiasList()[0]}, monitor.biases);
    panel->LoadDefaultBias();
    EXPECT_EQ(-540, panel->GetCurrentBias());
    panel->Destroy();
}

TEST_F(TimeZoneDialogsTest, ImportSettingsStoreWhatWasConfirmed)
{
    DlgTimeZoneSetting dialog(frame_->Get());
    dialog.InitControls();
    // Fresh settings: delete ticked, summer time not.
    EXPECT_TRUE(
        wxStaticCast(dialog.FindWindow(DlgTimeZoneSetting::kIdDeleteLogs), wxCheckBox)->GetValue());
    EXPECT_FALSE(
        wxStaticCast(dialog.FindWindow(DlgTimeZoneSetting::kIdSummerTime), wxCheckBox)->GetValue());

    wxStaticCast(dialog.FindWindow(DlgTimeZoneSetting::kIdDeleteLogs), wxCheckBox)->SetValue(false);
    wxStaticCast(dialog.FindWindow(DlgTimeZoneSetting::kIdSummerTime), wxCheckBox)->SetValue(true);
    wxStaticCast(dialog.FindWindow(DlgTimeZoneSetting::kIdZone), wxChoice)->SetSelection(0);
    dialog.Confirm();
    EXPECT_FALSE(DlgTimeZoneSetting::ReadDeleteLogs());
    EXPECT_TRUE(DlgTimeZoneSetting::ReadSummerTime());
    // The fallback 1 is none of the fixture's biases, so a value that was never stored fails the
    // comparison.
    EXPECT_EQ(TimeZoneLists::StandardBiasList()[0],
              static_cast<int32_t>(UiSettings::ReadDword(L"DefaultBias", 1)));
}

TEST_F(TimeZoneDialogsTest, OkWithNoZoneSelectedKeepsTheStoredBias)
{
    // A stored bias that is in no list leaves the list without a selection.
    UiSettings::WriteDword(L"DefaultBias", static_cast<uint32_t>(-345));
    DlgTimeZoneSetting dialog(frame_->Get());
    dialog.InitControls();
    EXPECT_EQ(
        wxNOT_FOUND,
        wxStaticCast(dialog.FindWindow(DlgTimeZoneSetting::kIdZone), wxChoice)->GetSelection());
    dialog.Confirm();
    EXPECT_EQ(-345, dialog.GetBias());
    EXPECT_EQ(-345, static_cast<int32_t>(UiSettings::ReadDword(L"DefaultBias", 1)));
}

} // namespace
