#include "foundation/XpVolumeWatchDog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "support/XpFakeVolumes.h"

namespace
{

// Records what the watch dog reports, from its worker thread.
class Recorder : public IXpVolumeWatchDogCallback
{
public:
    void OnVolumeArrival(const XpString& root) override { Add("+" + Narrow(root)); }
    void OnVolumeRemoval(const XpString& root) override { Add("-" + Narrow(root)); }

    // Waits until `count` events arrived; the bound only keeps a broken watch dog from
    // hanging the test.
    std::vector<std::string> WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return events_.size() >= count; });
        return events_;
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    static std::string Narrow(const XpString& text) { return text.ToNarrow().GetString(); }
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

TEST(XpVolumeWatchDogTest, StartAndStopRefuseTheWrongState)
{
    XpFakeVolumes machine;
    XpVolumeWatchDog watchDog;
    EXPECT_EQ(watchDog.GetInterval(), 5000);
    EXPECT_EQ(watchDog.Stop(), XP_E_INVALID_STATE);
    EXPECT_EQ(watchDog.AddCallback(nullptr), XP_E_INVALID_ARG);
    ASSERT_EQ(watchDog.Start(), XP_S_OK);
    EXPECT_EQ(watchDog.Start(), XP_E_INVALID_STATE);
    // Stopping does not wait for the rest of the 5 s interval (ctest's timeout would
    // catch a stop that never returns).
    EXPECT_EQ(watchDog.Stop(), XP_S_OK);
    EXPECT_EQ(watchDog.Stop(), XP_E_INVALID_STATE);
    // It can run again.
    EXPECT_EQ(watchDog.Start(), XP_S_OK);
    EXPECT_EQ(watchDog.Stop(), XP_S_OK);
}

// The mount table's change wakes the worker long before its 5 s interval is over; the
// floppy drive that arrives with the card is never reported.
TEST(XpVolumeWatchDogTest, ReportsAVolumeThatArrivesAndGoesAway)
{
    XpFakeVolumes machine;
    const std::string fixed = machine.Add(XpFakeVolumeSpec().Fixed());
    Recorder recorder;
    XpVolumeWatchDog watchDog;
    ASSERT_EQ(watchDog.AddCallback(&recorder), XP_S_OK);
    ASSERT_EQ(watchDog.Start(), XP_S_OK);

    XpFakeVolumeSpec floppy = XpFakeVolumeSpec().Device("fd", 0, 2);
    floppy.name = "FLOPPY";
    machine.Add(floppy);
    XpFakeVolumeSpec cardSpec;
    cardSpec.name = "CARD2";
    cardSpec.minor = 33;
    const std::string card = machine.Add(cardSpec);
    EXPECT_EQ(recorder.WaitFor(1), std::vector<std::string>{"+" + card});

    machine.Remove(card);
    EXPECT_EQ(recorder.WaitFor(2), (std::vector<std::string>{"+" + card, "-" + card}));

    ASSERT_EQ(watchDog.Stop(), XP_S_OK);
    EXPECT_EQ(recorder.Events().size(), 2u);
    (void)fixed;
}

// Every registered callback hears of the change, one added twice hears it twice, a
// removed one not at all.
TEST(XpVolumeWatchDogTest, EveryRegisteredCallbackIsTold)
{
    XpFakeVolumes machine;
    Recorder first;
    Recorder second;
    XpVolumeWatchDog watchDog;
    watchDog.SetInterval(50);
    watchDog.AddCallback(&first);
    watchDog.AddCallback(&second);
    watchDog.AddCallback(&second);
    watchDog.RemoveCallback(&first);
    ASSERT_EQ(watchDog.Start(), XP_S_OK);
    const std::string card = machine.Add(XpFakeVolumeSpec());
    EXPECT_EQ(second.WaitFor(2), (std::vector<std::string>{"+" + card, "+" + card}));
    ASSERT_EQ(watchDog.Stop(), XP_S_OK);
    EXPECT_TRUE(first.Events().empty());
}

// The rounds of the worker, run by the test: what happens between two looks at the
// table is up to it.
class SteppedWatchDog : public XpVolumeWatchDog
{
public:
    using XpVolumeWatchDog::Poll;
    using XpVolumeWatchDog::Prepare;
};

// A card pulled and put back before the watch dog looks again is a new mount at the same
// mount point: it is reported as gone and arrived, while a card that stayed in is not
// reported at all.
TEST(XpVolumeWatchDogTest, ACardPulledAndPutBackBetweenTwoLooksIsReportedGoneAndBack)
{
    XpFakeVolumes machine;
    XpFakeVolumeSpec staying;
    staying.name = "STAYS";
    staying.minor = 33;
    machine.Add(staying);
    const std::string card = machine.Add(XpFakeVolumeSpec());
    Recorder recorder;
    SteppedWatchDog watchDog;
    watchDog.AddCallback(&recorder);
    ASSERT_EQ(watchDog.Prepare(), XP_S_OK);

    machine.Remove(card);
    machine.Add(XpFakeVolumeSpec());
    watchDog.Poll();
    const std::vector<std::string> told = recorder.Events();
    EXPECT_EQ(told, (std::vector<std::string>{"-" + card, "+" + card}));

    watchDog.Poll();
    EXPECT_EQ(recorder.Events(), told) << "an unchanged table was reported again";
}

} // namespace
