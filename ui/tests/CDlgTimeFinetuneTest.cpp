/*
 * Tests the fine-tune panel in three layers: the offset text, the throttle for live changes, and
 * the whole panel driven through its slider and spin. The panel reports to a recording monitor and
 * reads its time from now_, so a test moves the clock by hand and thereby decides which live
 * changes get through. Slider positions are seconds, while the monitor is told a direction with
 * minutes and seconds. Only the panel tests need a display.
 */
#include "ui/CDlgTimeFinetune.h"

#include <gtest/gtest.h>

#include <tuple>

#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include "model/ITimeFinetuneMonitor.h"
#include "shell/KfDirectSliderCtrl.h"
#include "ui/tests/support/DialogTestSupport.h"

namespace
{

using Call = std::tuple<int, int, int>;

// Keeps the calls in the order they came; an offset of -90 seconds is recorded as (-1, 1, 30).
class RecordingMonitor : public ITimeFinetuneMonitor
{
public:
    void OnTimeFinetune(int direction, int minutes, int seconds) override
    {
        calls.emplace_back(direction, minutes, seconds);
    }
    std::vector<Call> calls;
};

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

TEST(CDlgTimeFinetuneText, OffsetsAndLimitAreShownAsMinutesAndSeconds)
{
    const std::pair<int, const wchar_t*> cases[] = {{0, L"0:00"},    {1, L"+0:01"},
                                                    {90, L"+1:30"},  {-90, L"-1:30"},
                                                    {300, L"+5:00"}, {-300, L"-5:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(std::wstring(text), W(CDlgTimeFinetune::FormatOffset(seconds))) << seconds;
    // The limit is parsed into seconds, 5 * 60 = 300, the same unit as the offsets.
    EXPECT_EQ(300, CDlgTimeFinetune::ParseLimit(L"5:00"));
}

TEST(FinetuneThrottle, ChangesEvery50msPassAsEvery15thAndFinalsAlways)
{
    uint32_t now = 1000;
    // The clock captures now by reference, so the throttle sees each step the loop adds.
    FinetuneThrottle throttle([&] { return now; });
    std::vector<int> passed;
    for (int change = 1; change <= 31; ++change)
    {
        if (throttle.Pass(false))
            passed.push_back(change);
        now += 50;
    }
    EXPECT_EQ((std::vector<int>{1, 16, 31}), passed);
    // This comes only 50 ms after change 31, when an ordinary change would be held back; a final
    // one passes regardless.
    EXPECT_TRUE(throttle.Pass(true));
    // After a quiet 100 ms the next change passes at once.
    now += 100;
    EXPECT_TRUE(throttle.Pass(false));
}

class CDlgTimeFinetuneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        frame_ = std::make_unique<uitest::TestFrame>();
        panel_ = new CDlgTimeFinetune(frame_->Get());
        panel_->SetMonitor(&monitor_);
        panel_->SetClock([this] { return now_; });
        // Zero means no limit, so live changes pass without a marker counter being set.
        panel_->SetMarkerLimit(0);
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp skipped the test. The panel goes before its frame,
        // and while the monitor and clock it refers to still exist.
        if (panel_ != nullptr)
            panel_->Destroy();
        frame_.reset();
    }

    wxString OffsetText() const
    {
        return wxStaticCast(panel_->FindWindow(CDlgTimeFinetune::kIdOffsetText), wxStaticText)
            ->GetLabel();
    }
    KfDirectSliderCtrl* Slider() const
    {
        return wxStaticCast(panel_->FindWindow(CDlgTimeFinetune::kIdSlider), KfDirectSliderCtrl);
    }
    // A drag: thumb-track positions 50 ms apart, then the end of tracking at the last one.
    void Drag(std::initializer_list<int> positions)
    {
        for (int position : positions)
        {
            // The slider is moved by hand, as a real drag would have done before its event
            // arrives.
            Slider()->SetPos(position);
            panel_->HandleScroll(KfDirectSliderCtrl::kThumbTrack, position, true);
            now_ += 50;
        }
        // The end event carries position 0, yet the tests expect the last dragged offset, so the
        // panel has to take it from the slider.
        panel_->HandleScroll(KfDirectSliderCtrl::kEndTrack, 0, true);
    }

    uitest::WxAssertsFail asserts_;
    std::unique_ptr<uitest::TestFrame> frame_;
    CDlgTimeFinetune* panel_ = nullptr;
    RecordingMonitor monitor_;
    uint32_t now_ = 5000;
};

TEST_F(CDlgTimeFinetuneTest, DragsEndWithTheAbsoluteOffsetTold)
{
    struct Case
    {
        int position;
        const char* text;
        Call final;
    };
    // The cases run on one panel, each starting from the offset before it. Going from 300 to -300
    // must tell (-1, 5, 0), not the difference of 600 seconds. Zero has direction 0 and no sign in
    // its text.
    const Case cases[] = {{300, "+5:00", {1, 5, 0}},
                          {-300, "-5:00", {-1, 5, 0}},
                          {-90, "-1:30", {-1, 1, 30}},
                          {0, "0:00", {0, 0, 0}}};
    for (const Case& c : cases)
    {
        monitor_.calls.clear();
        Drag({c.position / 2, c.position});
        EXPECT_EQ(wxString(c.text), OffsetText());
        ASSERT_FALSE(monitor_.calls.empty());
        EXPECT_EQ(c.final, monitor_.calls.back()) << c.text;
        EXPECT_EQ(c.position, panel_->GetOffset());
    }
}

TEST_F(CDlgTimeFinetuneTest, SpinStepsOneSecondAndStopsAtTheLimit)
{
    panel_->StepSpin(1);
    EXPECT_EQ(wxString("+0:01"), OffsetText());
    EXPECT_EQ(1, Slider()->GetValue());
    EXPECT_EQ((std::vector<Call>{{1, 0, 1}}), monitor_.calls);

    // Brings the offset to the limit of 300 in one go, so that the next step up has nowhere to go.
    Slider()->SetPos(300);
    panel_->HandleScroll(KfDirectSliderCtrl::kEndTrack, 0, true);
    monitor_.calls.clear();
    // A full second passes, so the throttle cannot be the reason that no call arrives.
    now_ += 1000;
    panel_->StepSpin(1);
    EXPECT_EQ(300, panel_->GetOffset());
    EXPECT_TRUE(monitor_.calls.empty());
}

// The spin's own event, however far the spin moved: one second, the spin left where the
// offset is once the event is over, and the event itself not vetoed (a veto sets GTK's
// spin stepping back and forth without end).
TEST_F(CDlgTimeFinetuneTest, ASpinEventStepsOneSecondAndTheSpinFollowsAfterwards)
{
    auto* spin = dynamic_cast<wxSpinButton*>(panel_->FindWindow(CDlgTimeFinetune::kIdSpin));
    ASSERT_NE(spin, nullptr);
    spin->Enable();
    // The spin stands at 5 while an offset of 1 is expected, which shows that the event counts as
    // one step and its position is ignored.
    spin->SetValue(5);
    wxSpinEvent up(wxEVT_SPIN_UP, CDlgTimeFinetune::kIdSpin);
    up.SetEventObject(spin);
    up.SetPosition(5);
    spin->GetEventHandler()->ProcessEvent(up);
    EXPECT_TRUE(up.IsAllowed());
    EXPECT_EQ(1, panel_->GetOffset());
    EXPECT_EQ(wxString("+0:01"), OffsetText());
    ASSERT_TRUE(uitest::PumpUntil([&] { return spin->GetValue() == 1; }));
}

TEST_F(CDlgTimeFinetuneTest, TooManyMarkersHoldLiveChangesBackUntilTheEnd)
{
    struct Case
    {
        const char* what;
        uint32_t limit;
        int markers;
        size_t expectedCalls;
    };
    // Two calls are the live change and the final one. With 21 markers over a limit of 20 the live
    // change is dropped; 20 markers are not over it, and a limit of 0 switches the check off.
    const Case cases[] = {
        {"21 markers over a limit of 20: only the final", 20, 21, 1},
        {"at the limit: live changes too", 20, 20, 2},
        {"no limit: every passing change", 0, 21, 2},
    };
    for (const Case& c : cases)
    {
        monitor_.calls.clear();
        panel_->SetMarkerLimit(c.limit);
        panel_->SetMarkerCounter([&c] { return c.markers; });
        // Moves past the throttle's quiet time, so that only the marker limit can hold the live
        // change back.
        now_ += 1000;
        Slider()->SetPos(40);
        panel_->HandleScroll(KfDirectSliderCtrl::kThumbTrack, 40, true);
        panel_->HandleScroll(KfDirectSliderCtrl::kEndTrack, 0, true);
        EXPECT_EQ(c.expectedCalls, monitor_.calls.size()) << c.what;
        // Returns the offset to zero for the next case; the call this causes is cleared at the top
        // of the loop.
        Slider()->SetPos(0);
        panel_->HandleScroll(KfDirectSliderCtrl::kEndTrack, 0, true);
    }
}

TEST_F(CDlgTimeFinetuneTest, ResetDisablesAndClearsTheOffset)
{
    panel_->StepSpin(1);
    panel_->PostEnableControls();
    // The enabling is posted and takes effect only once events are pumped. Waiting for it makes
    // sure that the disabled slider checked below is the work of Reset.
    ASSERT_TRUE(uitest::PumpUntil([&] { return Slider()->IsEnabled(); }));
    panel_->Reset();
    EXPECT_EQ(0, panel_->GetOffset());
    EXPECT_EQ(wxString("0:00"), OffsetText());
    EXPECT_FALSE(Slider()->IsEnabled());
}

} // namespace
