/*
 * Checks the listener sets that pass notifications on to content listeners, log listeners and
 * thumbnail monitors. Recording listeners turn each call into a short text, so a test can tell
 * that the right operation arrived once with the right arguments. CountingMonitor is used for the
 * harder cases: double adds and removes, removal from inside a notification, and adds and removes
 * while other threads notify. The central rule is that once Remove has returned, the listener is
 * not called any more, while the listeners that stay miss nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XpThread.h"
#include "model/ContentEventSet.h"
#include "model/LogContentEventSet.h"
#include "model/ThumbnailMonitorSet.h"
#include "model/tests/support/RecordingContentListener.h"
#include "model/tests/support/RecordingLogListener.h"

namespace
{

// Counts its calls and can run a test's action inside them.
class CountingMonitor : public IThumbnailMonitor
{
public:
    void OnThumbnailLoaded(int) override
    {
        ++calls;
        if (removed)
        {
            ++callsAfterRemoval;
        }
        if (during)
        {
            during();
        }
    }

    std::atomic<int> calls{0};
    std::atomic<bool> removed{false};
    std::atomic<int> callsAfterRemoval{0};
    std::function<void()> during;
};

TEST(EventSetTest, EachNotifyReachesItsOwnListenerOperation)
{
    struct Case
    {
        std::function<void(ContentEventSet&)> fire;
        const char* expected;
    };
    const Case cases[] = {
        {[](ContentEventSet& s) { s.FireContentSelected(2, true); }, "Selected 2 1"},
        {[](ContentEventSet& s) { s.FireContentDataChanged(2, -1); }, "DataChanged 2 -1"},
        {[](ContentEventSet& s) { s.FireContentAddBegin(); }, "AddBegin"},
        {[](ContentEventSet& s) { s.FireContentAdded(1, 65537); }, "Added 1 65537"},
        {[](ContentEventSet& s) { s.FireContentAddEnd(5); }, "AddEnd 5"},
        {[](ContentEventSet& s) { s.FireContentSetEmpty(); }, "SetEmpty"},
        {[](ContentEventSet& s) { s.FireContentRemoveBegin(2); }, "RemoveBegin 2"},
        {[](ContentEventSet& s) { s.FireContentRemoved(7); }, "Removed 7"},
        {[](ContentEventSet& s) { s.FireContentRemoveEnd(1); }, "RemoveEnd 1"},
        {[](ContentEventSet& s) { s.FireContentMatchingEnd(4); }, "MatchingEnd 4"},
    };
    // Each case gets a new set and listener, and the whole list of calls is compared, so an extra
    // call fails just like a wrong one.
    for (const Case& c : cases)
    {
        ContentEventSet set;
        RecordingContentListener listener;
        set.Add(&listener);
        c.fire(set);
        EXPECT_EQ(listener.Calls(), std::vector<std::string>{c.expected});
    }

    LogContentEventSet logSet;
    RecordingLogListener logListener;
    logSet.Add(&logListener);
    logSet.FireLogMatchingEnd(3, 2);
    EXPECT_EQ(logListener.Calls(), std::vector<std::string>{"MatchingEnd 3 2"});
}

TEST(EventSetTest, MembershipIsASet)
{
    ThumbnailMonitorSet set;
    CountingMonitor a;
    CountingMonitor b;
    set.FireThumbnailLoaded(1); // empty: nothing to call

    set.Add(&a);
    set.Add(&a);
    set.Add(nullptr);
    set.Add(&b);
    // Two members remain of four adds: the repeated a and the null pointer leave the count alone.
    EXPECT_EQ(set.GetCount(), 2);
    set.FireThumbnailLoaded(1);
    EXPECT_EQ(a.calls, 1) << "added twice, called once";

    set.Remove(&a);
    set.Remove(&a);
    set.Remove(nullptr);
    set.FireThumbnailLoaded(1);
    EXPECT_EQ(a.calls, 1) << "added twice, removed once: out";
    // b was there for both notifications that followed its add, the one before and the one after a
    // left.
    EXPECT_EQ(b.calls, 2);
}

TEST(EventSetTest, ListenerRemovedDuringANotificationIsNotCalledAfterwards)
{
    // Whichever order the pointers give, a listener that removes itself or another one
    // leaves every other listener called exactly once.
    ThumbnailMonitorSet set;
    CountingMonitor listeners[4];
    for (auto& listener : listeners)
    {
        set.Add(&listener);
    }
    CountingMonitor& selfRemover = listeners[0];
    CountingMonitor& remover = listeners[1];
    CountingMonitor& victim = listeners[2];
    // Remove is called here from within the set's own notification, so it must neither wait for
    // that notification to finish nor upset the walk over the remaining listeners.
    selfRemover.during = [&]
    {
        set.Remove(&selfRemover);
        selfRemover.removed = true;
    };
    // This runs in both notifications, so the second time it removes a victim that is already out,
    // which must do no harm.
    remover.during = [&]
    {
        set.Remove(&victim);
        victim.removed = true;
    };

    set.FireThumbnailLoaded(1);
    set.FireThumbnailLoaded(2);

    EXPECT_EQ(selfRemover.calls, 1);
    EXPECT_EQ(victim.callsAfterRemoval, 0);
    // The victim gets one call if its turn in the first notification comes before the remover's,
    // and none otherwise.
    EXPECT_LE(victim.calls, 1);
    EXPECT_EQ(remover.calls, 2);
    EXPECT_EQ(listeners[3].calls, 2);
    EXPECT_EQ(set.GetCount(), 2);
}

TEST(EventSetTest, ConcurrentAddRemoveAndNotify)
{
    ThumbnailMonitorSet set;
    CountingMonitor steady;
    CountingMonitor churned[3];
    CountingMonitor selfRemover;
    // Set before the threads start, because a std::function must not be assigned while another
    // thread may be calling it.
    selfRemover.during = [&] { set.Remove(&selfRemover); };
    // Joins before the first notification, which is what allows its calls to be compared with the
    // full count at the end.
    set.Add(&steady);

    std::atomic<bool> stop{false};
    std::atomic<int> notifications{0};
    std::vector<std::thread> notifiers;
    for (int t = 0; t < 3; ++t)
    {
        notifiers.emplace_back(
            [&, t]
            {
                while (!stop)
                {
                    set.FireThumbnailLoaded(t);
                    ++notifications;
                }
            });
    }

    for (int round = 0; round < 2000; ++round)
    {
        CountingMonitor& listener = churned[round % 3];
        // The flag is cleared before Add and set after Remove. If Remove returned while another
        // thread was still about to make its call, that call could see the flag set and be counted
        // as late.
        listener.removed = false;
        set.Add(&listener);
        // It takes itself out at its next call, so it is added anew each round; an add that finds
        // it still present changes nothing.
        set.Add(&selfRemover);
        // Since 5 and 3 share no factor, the pauses fall on each of the three listeners in turn:
        // rounds 0, 5 and 10 use listeners 0, 2 and 1.
        if (round % 5 == 0)
        {
            XpThread::Yield();
        }
        set.Remove(&listener);
        listener.removed = true;
    }
    stop = true;
    for (auto& notifier : notifiers)
    {
        notifier.join();
    }

    for (auto& listener : churned)
    {
        EXPECT_EQ(listener.callsAfterRemoval, 0);
    }
    // Compared only after the joins, when each thread has finished its last notification and
    // counted it.
    EXPECT_EQ(steady.calls, notifications)
        << "a steady member misses no notification and gets none twice";
}

} // namespace
