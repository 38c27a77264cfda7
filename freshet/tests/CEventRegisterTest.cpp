/*
 * Checks how the event hub turns raw codes into error categories and hands transfer progress on to
 * listeners. An error's category can depend on the phase reported before it, so the order of the
 * Fire calls matters.
 */
#include <gtest/gtest.h>

#include "freshet/CEventRegister.h"
#include "freshet/UpdateCodes.h"
#include "support/UpdateFixture.h"

namespace
{

TEST(CEventRegisterTest, ErrorCategoryDependsOnCodeAndPhase)
{
    struct Case
    {
        int32_t phase; // 0: none reported yet
        int32_t code;
        int32_t category;
    };
    // Codes such as 35, 50 and 66 map the same way in whatever phase is shown; the others follow
    // the phase: 12 gives 0 before a phase, 39 in phase 16 and 41 in phase 18.
    const Case cases[] = {
        {0, 35, 35}, {18, 68, 35}, {16, 50, 50}, {18, 66, 38}, {18, 69, 38}, {19, 71, 38},
        {0, 12, 0},  {16, 12, 39}, {17, 40, 39}, {18, 12, 41}, {19, 72, 41}, {20, 42, 41},
    };
    for (const Case& c : cases)
    {
        CEventRegister events;
        EventRecorder recorder;
        events.AddListener(&recorder);
        bool cancel = false;
        if (c.phase != 0)
            events.FireProgress(c.phase, 0, &cancel);
        events.FireError(c.code);
        EXPECT_EQ("error " + std::to_string(c.category), recorder.Events().back())
            << "phase " << c.phase << " code " << c.code;
    }
}

class CancellingListener : public EventRecorder
{
public:
    void OnUpdateProgress(int32_t phase, int32_t value, bool* cancelFlag) override
    {
        lastValue = value;
        lastPhase = phase;
        *cancelFlag = true;
    }
    int32_t lastValue = -1;
    int32_t lastPhase = -1;
};

TEST(CEventRegisterTest, TransferProgressReachesListenersWithTheLibrarysFlag)
{
    CEventRegister events;
    CancellingListener listener;
    events.AddListener(&listener);
    events.AddListener(&listener);
    bool libraryCancel = false;
    static_cast<IDownloadEvent&>(events).OnProgress(42, 0, &libraryCancel);
    EXPECT_EQ(19, listener.lastPhase);
    EXPECT_EQ(42, listener.lastValue);
    EXPECT_TRUE(libraryCancel);
    // Starts as true so that the check proves QueryCancel writes an answer.
    bool asked = true;
    events.QueryCancel(0, &asked);
    EXPECT_FALSE(asked);
}

} // namespace
