// The budget lets rewrites share it while they fit, makes one wait until the others gave
// back enough, and lets one larger than the whole budget run alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "media/XpJpegTranscodeBudget.h"

namespace
{

// Waits until a taker blocks in the budget; the deadline only ends a hung test.
bool SomeoneWaits(const XpJpegTranscodeBudget& budget)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (budget.Waiting() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return budget.Waiting() == 1;
}

TEST(XpJpegTranscodeBudgetTest, SharesThatFitAreHeldTogether)
{
    XpJpegTranscodeBudget budget(100);
    XpJpegTranscodeBudget::Share a = budget.Take(40);
    XpJpegTranscodeBudget::Share b = budget.Take(60);
    EXPECT_EQ(budget.Held(), 100u);
    XpJpegTranscodeBudget::Share moved = std::move(a);
    EXPECT_EQ(budget.Held(), 100u);
    moved = XpJpegTranscodeBudget::Share();
    EXPECT_EQ(budget.Held(), 60u);
}

TEST(XpJpegTranscodeBudgetTest, ATakerWaitsUntilTheOthersLeaveRoom)
{
    const struct
    {
        const char* name;
        uint64_t held;
        uint64_t wanted;
    } cases[] = {
        {"the two would overflow it", 60, 50},
        {"larger than the whole budget, while another holds a share", 10, 500},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        XpJpegTranscodeBudget budget(100);
        auto held = std::make_unique<XpJpegTranscodeBudget::Share>(budget.Take(c.held));
        std::atomic<bool> took{false};
        std::thread taker(
            [&]
            {
                XpJpegTranscodeBudget::Share share = budget.Take(c.wanted);
                took = true;
            });
        ASSERT_TRUE(SomeoneWaits(budget));
        EXPECT_FALSE(took);
        held.reset();
        taker.join();
        EXPECT_TRUE(took);
        EXPECT_EQ(budget.Held(), 0u);
    }
}

TEST(XpJpegTranscodeBudgetTest, OneLargerThanTheBudgetRunsWhenAlone)
{
    XpJpegTranscodeBudget budget(100);
    {
        XpJpegTranscodeBudget::Share alone = budget.Take(250);
        EXPECT_EQ(budget.Held(), 250u);
    }
    EXPECT_EQ(budget.Held(), 0u);
}

} // namespace
