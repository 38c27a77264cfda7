// Matching passes on the real dispatcher: a newer request cancels or supersedes the
// running pass, a pass for removed logs always runs to its end, and contents removed
// while a pass works on them are skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "model/CEventHandlerManager.h"
#include "model/tests/support/ContentTestBench.h"
#include "model/tests/support/Gate.h"

using contenttest::ContentTestBench;
using contenttest::Day;
using contenttest::FakeFileSpec;

namespace
{

// The first choice after it is armed holds the pass: until the pass is cancelled when
// it listens, else until the test opens the gate.
class HoldingStrategy : public CMachingStrategy
{
public:
    ILogContent* ChooseLog(const std::vector<ILogContent*>& logs, double captureTime,
                           IMatchingMonitor* monitor, bool* cancelled) override
    {
        if (armed.exchange(false))
        {
            entered.Open();
            while (!release.IsOpen())
            {
                bool stop = false;
                if (listens)
                {
                    monitor->ReportProgress(0, &stop);
                }
                if (stop)
                {
                    *cancelled = true;
                    return nullptr;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return CMachingStrategy::ChooseLog(logs, captureTime, monitor, cancelled);
    }

    std::atomic<bool> armed{false};
    std::atomic<bool> listens{true};
    Gate entered;
    Gate release;
};

class OpenGate : public IFCommand
{
public:
    explicit OpenGate(Gate* gate) : gate_(gate) {}
    int Execute() override
    {
        gate_->Open();
        return 0;
    }

private:
    Gate* gate_;
};

class MatchingPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dispatcher.Start();
        bench = std::make_unique<ContentTestBench>(&dispatcher, &strategy);
        bench->AddLog(bench->WriteLog("a.log", 10, 0, 5));
        // The log list's news of the added log must find the content list still empty,
        // or it would start a pass of its own at any moment of the test.
        DrainSerialHandler();
        for (int i = 0; i < 3; ++i)
        {
            FakeFileSpec spec;
            spec.captureTime = Day(2008, 3, 5, 10, i, 0);
            bench->files.Add(L"/p/" + std::to_wstring(i) + L".jpg", spec);
        }
        bench->contents->AddFiles({L"/p/0.jpg", L"/p/1.jpg", L"/p/2.jpg"});
        ASSERT_EQ(3, bench->contents->GetCount());
        WaitUntilIdle();
        first = bench->Calls().size();
    }

    void TearDown() override
    {
        strategy.release.Open();
        dispatcher.Stop();
        bench.reset();
    }

    void DrainSerialHandler()
    {
        Gate ran;
        ASSERT_TRUE(dispatcher.Post(new OpenGate(&ran), false));
        ran.Wait();
    }

    // The passes the log list's own events asked for have ended.
    void WaitUntilIdle()
    {
        for (int i = 0; i < 60000 && bench->contents->IsMatching(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(bench->contents->IsMatching());
    }

    int Count(const std::string& call)
    {
        std::vector<std::string> calls = bench->Calls();
        return static_cast<int>(
            std::count(calls.begin() + static_cast<long>(first), calls.end(), call));
    }

    // Pool events arrive in any order; waits until the given calls have all arrived.
    bool WaitForCalls(const std::vector<std::pair<std::string, int>>& wanted)
    {
        for (int i = 0; i < 60000; ++i)
        {
            if (std::all_of(wanted.begin(), wanted.end(),
                            [&](const auto& w) { return Count(w.first) >= w.second; }))
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    CEventHandlerManager dispatcher;
    HoldingStrategy strategy;
    std::unique_ptr<ContentTestBench> bench;
    std::size_t first = 0;
};

TEST_F(MatchingPassTest, ANewRequestCancelsTheRunningPassAndBothEnd)
{
    strategy.armed = true;
    bench->contents->RequestMatching(CContentManager::kReasonTimeShift);
    strategy.entered.Wait();
    bench->contents->RequestMatching(CContentManager::kReasonLogChanged);

    ASSERT_TRUE(WaitForCalls({{"MatchingEnd 4", 1},
                              {"MatchingEnd 5", 1},
                              {"DataChanged 0 5", 1},
                              {"DataChanged 1 5", 1},
                              {"DataChanged 2 5", 1}}));
    WaitUntilIdle();
    // The cancelled pass stopped inside its first search and changed nothing.
    EXPECT_EQ(0, Count("DataChanged 0 4") + Count("DataChanged 1 4") + Count("DataChanged 2 4"));
    EXPECT_EQ(ContentData::kExactPoint, bench->DataOf(2)->status);
}

TEST_F(MatchingPassTest, APassForRemovedLogsIsNeverSuperseded)
{
    strategy.listens = false;
    strategy.armed = true;
    bench->contents->RequestMatching(CContentManager::kReasonLogsRemoved);
    strategy.entered.Wait();
    // The held pass does not stop within the wait; the new one is posted all the same.
    std::thread other([&] { bench->contents->RequestMatching(CContentManager::kReasonTimeShift); });
    other.join();
    strategy.release.Open();

    ASSERT_TRUE(WaitForCalls({{"MatchingEnd 1", 1},
                              {"MatchingEnd 4", 1},
                              {"DataChanged 0 1", 1},
                              {"DataChanged 1 1", 1},
                              {"DataChanged 2 1", 1},
                              {"DataChanged 2 4", 1}}));
    WaitUntilIdle();
}

TEST_F(MatchingPassTest, ContentsRemovedDuringAPassAreSkipped)
{
    strategy.listens = false;
    strategy.armed = true;
    bench->contents->RequestMatching(CContentManager::kReasonTimeShift);
    strategy.entered.Wait();
    bench->contents->RemoveContents(3, -1);
    EXPECT_EQ(0, bench->files.Alive());
    strategy.release.Open();

    ASSERT_TRUE(WaitForCalls({{"MatchingEnd 4", 1}}));
    WaitUntilIdle();
    EXPECT_EQ(0, Count("DataChanged 0 4"));
    EXPECT_EQ(0, bench->contents->GetCount());
}

// Adds on a worker, passes asked for by the fine tune, removals and drags on a third
// thread, all at once: the list stays whole and every content file is deleted once.
TEST_F(MatchingPassTest, AddsRemovalsDragsAndPassesAtOnceKeepTheListWhole)
{
    constexpr int kFiles = 30;
    for (int i = 0; i < kFiles; ++i)
    {
        FakeFileSpec spec;
        spec.captureTime = Day(2008, 3, 5, 10, i % 5, i);
        bench->files.Add(L"/q/" + std::to_wstring(i) + L".jpg", spec);
    }
    std::atomic<bool> adding{true};
    std::thread adder(
        [&]
        {
            for (int i = 0; i < kFiles; ++i)
            {
                bench->contents->AddFiles(
                    {XpString((L"/q/" + std::to_wstring(i) + L".jpg").c_str())});
            }
            adding = false;
        });
    std::thread tuner(
        [&]
        {
            for (int i = 0; i < 10; ++i)
            {
                bench->contents->OnTimeFinetune(1, 0, i % 2);
            }
        });
    int removed = 0;
    const int page = 0;
    while (adding || removed < 10)
    {
        MarkerPositionEvent drag;
        drag.markerId = bench->contents->GetId(0);
        drag.position = GeoPosition(1.0, 2.0);
        drag.positionKind = 2;
        bench->contents->OnPositionChanged(&page, &drag);
        if (bench->contents->GetCount() > 3)
        {
            bench->contents->RemoveContents(0, 1);
            ++removed;
        }
        std::this_thread::yield();
    }
    adder.join();
    tuner.join();
    WaitUntilIdle();
    EXPECT_EQ(3 + kFiles - removed, bench->contents->GetCount());
    EXPECT_EQ(bench->contents->GetCount(), bench->files.Alive());
}

} // namespace
