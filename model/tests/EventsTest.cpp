/*
 * Checks the event commands that carry model changes to the listeners. An event is created with
 * its listener set and its values, and running Execute makes one call on the listeners of that
 * set. The tests run events directly, then after the original values have changed or gone, and
 * finally through a CEventHandlerManager that runs them in posting order. The recording listeners
 * turn each call into text, and that text is what the tests compare.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/CEventHandlerManager.h"
#include "model/CEvent_ContentDataChagned.h"
#include "model/CEvent_ContentMatchingEnd.h"
#include "model/CEvent_ContentRemoveEnd.h"
#include "model/CEvent_ContentSelected.h"
#include "model/CEvent_ContentSetEmpty.h"
#include "model/CEvent_LogDataChanged.h"
#include "model/CEvent_LogMatched.h"
#include "model/CEvent_LogSelected.h"
#include "model/CEvent_LogSetEmpty.h"
#include "model/CEvent_LogSetUpdate.h"
#include "model/CEvent_LogValidateCountChanged.h"
#include "model/tests/support/CountingCommand.h"
#include "model/tests/support/Gate.h"
#include "model/tests/support/RecordingContentListener.h"
#include "model/tests/support/RecordingLogListener.h"

namespace
{

// Joins one recording listener to each kind of set. The constructor body runs after all members
// are built, so the listeners may be added although they are declared below the sets.
struct Sets
{
    Sets()
    {
        contents.Add(&contentListener);
        logs.Add(&logListener);
    }
    // Content calls come first and log calls after them, whatever order they were made in. That is
    // enough for checking a single event; tests about order read each listener by itself.
    std::vector<std::string> AllCalls()
    {
        std::vector<std::string> calls = contentListener.Calls();
        for (const std::string& call : logListener.Calls())
        {
            calls.push_back(call);
        }
        return calls;
    }

    ContentEventSet contents;
    LogContentEventSet logs;
    RecordingContentListener contentListener;
    RecordingLogListener logListener;
};

TEST(EventsTest, EachEventMakesItsOneListenerCall)
{
    struct Case
    {
        const char* name;
        std::function<IFCommand*(Sets&)> make;
        const char* expected;
    };
    // Shared by the update case below, which captures it by reference. Its kind and load flags
    // appear in the expected text as the numbers 1 and 2.
    LogSetChange added;
    added.kind = LogSetChange::kAdded;
    added.ids = {131073, 131074};
    added.positions = {0, 1};
    added.loadFlags = LogSetChange::kStoredFileMissing;
    const std::vector<Case> cases = {
        {"ContentSelected",
         [](Sets& s) { return CEvent_ContentSelected::Create(&s.contents, 3, true); },
         "Selected 3 1"},
        {"ContentSelected none",
         [](Sets& s) { return CEvent_ContentSelected::Create(&s.contents, -1, false); },
         "Selected -1 0"},
        {"ContentDataChagned",
         [](Sets& s) { return CEvent_ContentDataChagned::Create(&s.contents, 4, 6); },
         "DataChanged 4 6"},
        {"ContentSetEmpty", [](Sets& s) { return CEvent_ContentSetEmpty::Create(&s.contents); },
         "SetEmpty"},
        {"ContentRemoveEnd",
         [](Sets& s) { return CEvent_ContentRemoveEnd::Create(&s.contents, 3); }, "RemoveEnd 3"},
        {"ContentMatchingEnd",
         [](Sets& s) { return CEvent_ContentMatchingEnd::Create(&s.contents, 5); },
         "MatchingEnd 5"},
        {"LogSelected",
         [](Sets& s) {
             return CEvent_LogSelected::Create(&s.logs, LogRef{131073, 2}, true);
         },
         "Selected 131073@2 1"},
        {"LogMatched",
         [](Sets& s) {
             return CEvent_LogMatched::Create(&s.logs, LogRef{131074, 0}, false);
         },
         "Matched 131074@0 0"},
        {"LogDataChanged",
         [](Sets& s) {
             return CEvent_LogDataChanged::Create(&s.logs, LogChange{-1, -1, 1});
         },
         "DataChanged -1 -1 1"},
        {"LogSetUpdate", [&added](Sets& s) { return CEvent_LogSetUpdate::Create(&s.logs, added); },
         "SetUpdate 1 ids 131073 131074 positions 0 1 flags 2"},
        {"LogSetEmpty", [](Sets& s) { return CEvent_LogSetEmpty::Create(&s.logs); }, "SetEmpty"},
        {"LogValidateCountChanged",
         [](Sets& s) { return CEvent_LogValidateCountChanged::Create(&s.logs, 7); },
         "ValidateCount 7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sets sets;
        // Create hands over a bare pointer, and without a dispatcher the test has to delete the
        // event itself.
        std::unique_ptr<IFCommand> event(c.make(sets));
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->Execute(), 0);
        // Looks at both listeners, so an event that also reached the other kind of set would fail
        // here.
        EXPECT_EQ(sets.AllCalls(), std::vector<std::string>{c.expected});
    }
}

TEST(EventsTest, EventsDeliverTheRecordAsItWasWhenPosted)
{
    Sets sets;
    // Kept on the heap so that it can be destroyed before the event runs. An event that held only
    // a pointer or a reference to it would then read freed memory.
    auto change = std::make_unique<LogSetChange>();
    change->kind = LogSetChange::kRemoving;
    change->ids = {131080};
    change->positions = {4};
    LogRef log{131080, 4};
    LogChange header{131080, 4, 0};

    std::unique_ptr<IFCommand> update(CEvent_LogSetUpdate::Create(&sets.logs, *change));
    std::unique_ptr<IFCommand> selected(CEvent_LogSelected::Create(&sets.logs, log, true));
    std::unique_ptr<IFCommand> changed(CEvent_LogDataChanged::Create(&sets.logs, header));

    // The log manager moves on before the handler gets to the events.
    change->Clear();
    change->kind = LogSetChange::kRemovedNowEmpty;
    change.reset();
    log = LogRef{};
    header.flag = 1;

    update->Execute();
    selected->Execute();
    changed->Execute();
    EXPECT_EQ(sets.logListener.Calls(),
              (std::vector<std::string>{"SetUpdate 2 ids 131080 positions 4 flags 0",
                                        "Selected 131080@4 1", "DataChanged 131080 4 0"}));
}

TEST(EventsTest, SerialEventsReachListenersInPostingOrder)
{
    Sets sets;
    CEventHandlerManager dispatcher;
    dispatcher.Start();
    std::vector<std::string> expected;
    // Two kinds of event alternate in the one queue. The selected flag is set for even numbers, so
    // the expected texts begin with "Selected 0 1" and "Selected 1 0".
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(
            dispatcher.Post(CEvent_ContentSelected::Create(&sets.contents, i, i % 2 == 0), false));
        ASSERT_TRUE(dispatcher.Post(CEvent_LogValidateCountChanged::Create(&sets.logs, i), false));
        expected.push_back("Selected " + std::to_string(i) + " " + std::to_string(i % 2 == 0));
    }
    CommandCounters counters;
    Gate delivered;
    // Posted last and in the same way as the events, so by the time it opens the gate the ones
    // before it have been delivered. Waiting for it means the result does not depend on what Stop
    // does with commands that have not run yet.
    ASSERT_TRUE(
        dispatcher.Post(new CountingCommand(counters, [&delivered] { delivered.Open(); }), false));
    delivered.Wait();
    // The counters and the gate are declared after the dispatcher and so are destroyed before it.
    // Stopping it here keeps it from still being at work when they go.
    dispatcher.Stop();
    EXPECT_EQ(sets.contentListener.Calls(), expected);
    // For the log events only the number is checked: one for each of the 50 rounds.
    EXPECT_EQ(sets.logListener.Calls().size(), 50u);
}

} // namespace
