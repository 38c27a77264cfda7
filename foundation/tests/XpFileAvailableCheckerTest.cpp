/*
 * Checks a class that runs a caller's path test on a worker thread while another thread waits for
 * the answer with a timeout. Start hands over the path and the test, and WaitAnswer delivers the
 * result of the worker started first. Events hold workers at known points, so the order of the
 * threads is mostly forced rather than hoped for.
 */
#include "foundation/XpFileAvailableChecker.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace
{

TEST(XpFileAvailableCheckerTest, AnswersWithTheTestsResultForThePath)
{
    for (const bool available : {true, false})
    {
        XpFileAvailableChecker checker;
        XpString seen;
        ASSERT_EQ(checker.Start(L"/media/card/DCIM",
                                [&](const XpString& path)
                                {
                                    seen = path;
                                    return available;
                                }),
                  XP_S_OK);
        // Starts as the opposite of the expected answer, so a wait that succeeds without writing
        // it is noticed.
        bool answer = !available;
        EXPECT_EQ(checker.WaitAnswer(-1, &answer), XP_S_OK);
        EXPECT_EQ(answer, available);
        // Reading this without a lock relies on WaitAnswer returning only after the worker's test
        // has ended.
        EXPECT_EQ(seen, L"/media/card/DCIM");
    }
}

// A later check that finishes sooner does not answer in place of the first one.
TEST(XpFileAvailableCheckerTest, OnlyTheFirstStartedWorkerAnswers)
{
    XpFileAvailableChecker checker;
    XpManualEvent release;
    XpManualEvent secondDone;
    ASSERT_EQ(checker.Start(L"/slow",
                            [&](const XpString&)
                            {
                                EXPECT_EQ(release.Lock(), XP_S_OK);
                                return false;
                            }),
              XP_S_OK);
    ASSERT_EQ(checker.Start(L"/fast",
                            [&](const XpString&)
                            {
                                secondDone.SetState(true);
                                return true;
                            }),
              XP_S_OK);
    // Without this wait, the timeout below could merely mean that neither worker had run yet.
    ASSERT_EQ(secondDone.Lock(), XP_S_OK);
    bool answer = false;
    EXPECT_EQ(checker.WaitAnswer(1, &answer), XP_E_TIMEOUT);
    release.SetState(true);
    // Preset to true so that the false from the slow worker has to be written.
    answer = true;
    EXPECT_EQ(checker.WaitAnswer(-1, &answer), XP_S_OK);
    EXPECT_FALSE(answer);
}

// The workers use the checker until they end, so it must not go before them.
TEST(XpFileAvailableCheckerTest, DestructionWaitsForRunningWorkers)
{
    auto* checker = new XpFileAvailableChecker;
    XpManualEvent release;
    std::atomic<bool> testReturned{false};
    ASSERT_EQ(checker->Start(L"/hanging",
                             [&](const XpString&)
                             {
                                 EXPECT_EQ(release.Lock(), XP_S_OK);
                                 testReturned = true;
                                 return true;
                             }),
              XP_S_OK);
    bool returnedBeforeDestructorEnded = false;
    std::thread destroyer(
        [&]
        {
            delete checker;
            // Read after the delete, so it is true only if the destructor waited for the worker to
            // get past its last step.
            returnedBeforeDestructorEnded = testReturned;
        });
    // Gives the delete time to begin while the worker is still held. A slower start does not fail
    // the test, it only proves less.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release.SetState(true);
    destroyer.join();
    EXPECT_TRUE(returnedBeforeDestructorEnded);
}

} // namespace
