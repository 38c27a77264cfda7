// Page calls gathered for one evaluation: nothing lost, nothing reordered, one flush
// asked for per batch.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cartela/ScriptBatch.h"

namespace
{

using Cartela::Map::MapView::ScriptBatch;

// Add returns true only when it puts a call into an empty batch, which tells the caller to ask for
// a flush; later calls ride along with that one. Take hands out everything and empties the batch,
// so the next Add returns true again.
TEST(ScriptBatchTest, CallsComeOutInOrderAndEachBatchAsksForOneFlush)
{
    ScriptBatch batch;
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_EQ(batch.Take(), "");

    EXPECT_TRUE(batch.Add("a(1);"));
    EXPECT_FALSE(batch.Add("b(2)"));
    EXPECT_FALSE(batch.Add("c(3);"));
    EXPECT_FALSE(batch.IsEmpty());
    // A call without its ';' still ends before the next one starts.
    EXPECT_EQ(batch.Take(), "a(1);\nb(2)\nc(3);\n");
    EXPECT_TRUE(batch.IsEmpty());

    EXPECT_TRUE(batch.Add("d();"));
    EXPECT_EQ(batch.Take(), "d();\n");
}

// Nothing is taken while the threads run, so all 8000 calls belong to one batch and exactly one
// Add may return true. The order between threads is left open.
TEST(ScriptBatchTest, CallsFromSeveralThreadsKeepEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 2000;
    ScriptBatch batch;
    // One slot per thread, so no two threads write the same int; the slots are summed after the
    // joins.
    std::vector<int> firsts(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kCalls; ++i)
                    firsts[t] += batch.Add(std::to_string(t) + " " + std::to_string(i)) ? 1 : 0;
            });
    for (std::thread& thread : threads)
        thread.join();

    int flushes = 0;
    for (int count : firsts)
        flushes += count;
    EXPECT_EQ(flushes, 1);
    std::istringstream lines(batch.Take());
    std::vector<int> next(kThreads, 0);
    int thread = 0;
    int call = 0;
    int total = 0;
    while (lines >> thread >> call)
    {
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kThreads);
        // Each thread's numbers must rise by one from 0, so a lost, repeated or reordered call
        // shows up here.
        EXPECT_EQ(call, next[thread]) << "thread " << thread;
        next[thread] = call + 1;
        ++total;
    }
    EXPECT_EQ(total, kThreads * kCalls);
}

} // namespace
