/*
 * Checks that message boxes and deferred actions leave the queue once, in posting order, one at a
 * time and on the UI thread. Pending entries, the presenter and the thread hooks are shared
 * between CMessageQueue objects, so the fixture sets them before each test and clears them
 * afterwards. An entry posted with Post or PostAction waits until Show; a box then goes to
 * ScriptedPresenter, which records the request and returns the prepared answer, while an action
 * reports its runs and its deletion through CountingAction's counters. The texts expected come
 * from kStrings, loaded through the application object. The threading test replaces the hooks so
 * that work from several workers runs on FakeUiThread.
 */
#include "shell/CMessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/CfApplication.h"
#include "shell/ShowDlg.h"
#include "shell/tests/support/AppTestFolder.h"

namespace
{

// The number posted is not always the number in the key. Error 17 finds 017NoGPSLog, but error 28
// gives the text of 023FailToAccessFolder, error 26 gives File entry 5, and message 13 gives
// 014ConfirmToDeleteSpace. Where a text holds %s, the string passed with the post takes its place.
const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>Strings</key><dict><key>ApplicationName</key><string>Trailmark</string></dict>
<key>Errors</key><dict>
  <key>Normal</key><dict>
    <key>006NoExifDatetime</key><string>no date</string>
    <key>013PictureNotSupport</key><string>not supported</string>
    <key>017NoGPSLog</key><string>no log</string>
    <key>023FailToAccessFolder</key><string>cannot use %s</string>
  </dict>
  <key>File</key><dict><key>5</key><string>cannot open %s</string></dict>
</dict>
<key>Messages</key><dict><key>Normal</key><dict>
  <key>014ConfirmToDeleteSpace</key><string>delete on %s?</string>
</dict></dict>
</dict></plist>)";

// Answers every box from a script and records what it was shown; an optional hook runs
// while the box is "open".
class ScriptedPresenter : public IMessageBoxPresenter
{
public:
    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        // fetch_add returns the value before the increment, so anything but 0 means another box
        // has not closed yet.
        EXPECT_EQ(open_.fetch_add(1), 0) << "two boxes open at once";
        // Left empty by tests that use no second thread, in which case the thread check is
        // skipped.
        if (isUiThread_ && !isUiThread_())
            ++offUi_;
        {
            // The lock ends with this block, before the hook runs. The hook posts and shows again,
            // and a nested Present would otherwise block on the same mutex instead of being
            // reported by the count of open boxes.
            std::lock_guard<std::mutex> lock(mutex_);
            shown_.push_back(request);
        }
        if (whileOpen_)
        {
            // Held in a local while it runs, so the callable stays alive even if the member is
            // assigned again from inside the hook.
            auto hook = std::move(whileOpen_);
            hook();
        }
        open_.fetch_sub(1);
        return answer_;
    }
    // Returns a copy made under the lock, so the caller can walk it without holding the mutex.
    std::vector<MessageBoxRequest> Shown()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return shown_;
    }
    std::vector<std::wstring> Texts()
    {
        std::vector<std::wstring> texts;
        for (const MessageBoxRequest& request : Shown())
            texts.emplace_back(request.text.GetString());
        return texts;
    }

    // Present reads these settings without taking the lock, so they have to be in place before
    // another thread can cause a box to open.
    MessageBoxAnswer answer_ = MessageBoxAnswer::Ok;
    std::function<bool()> isUiThread_;
    std::atomic<int> offUi_{0};
    std::function<void()> whileOpen_;

private:
    std::atomic<int> open_{0};
    std::mutex mutex_;
    std::vector<MessageBoxRequest> shown_;
};

// Counts its runs and its deletion.
class CountingAction : public IShowDlg
{
public:
    // The counters belong to the test and are reached by pointer, because the queue deletes the
    // action and the counts must still be readable afterwards.
    CountingAction(int* shows, int* confirms, int* deleted)
        : shows_(shows), confirms_(confirms), deleted_(deleted)
    {
    }
    // Shows who owned the action: the tests never delete one themselves, so each step here is the
    // queue's doing.
    ~CountingAction() override { ++*deleted_; }
    void Show() override { ++*shows_; }
    void OnConfirmed() override { ++*confirms_; }

private:
    int* shows_;
    int* confirms_;
    int* deleted_;
};

class CMessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto file = folder_.Write("Strings.xml", kStrings);
        // Has to come before the strings are loaded, since the strings manager is reached through
        // the application.
        XfSetApplication(new CfApplication());
        XfGetApplication()->GetStringsManager()->Load(XpString(XpStringA(file.c_str())));
        CMessageQueue::DiscardAll();
        CMessageQueue::SetPresenter(&presenter_);
        // Every thread counts as the UI thread here and there is no hook to hand work over, so
        // Show presents its boxes before it returns. That is why most tests can check the result
        // right after calling it.
        CMessageQueue::SetUiThreadHooks([] { return true; }, {});
    }
    void TearDown() override
    {
        CMessageQueue::DiscardAll();
        // The presenter is a member of the fixture and dies with it, so the shared pointer to it
        // must not stay behind for the next test.
        CMessageQueue::SetPresenter(nullptr);
        CMessageQueue::SetUiThreadHooks({}, {});
        XfDestroyApplication();
    }

    AppTestFolder folder_;
    ScriptedPresenter presenter_;
    CMessageQueue queue_;
};

TEST_F(CMessageQueueTest, DuplicatesAreShownOnce)
{
    queue_.Post(nullptr, kMessageError, 17, false, XpString());
    // A different text is not enough to make this a new entry; with the same kind and number it is
    // dropped.
    queue_.Post(nullptr, kMessageError, 17, false, XpString(L"other text"));
    // Posted while its own box is open: not queued again.
    presenter_.whileOpen_ = [this]
    {
        queue_.Post(nullptr, kMessageError, 17, false, XpString());
        queue_.Show();
    };
    queue_.Show();
    EXPECT_EQ(presenter_.Texts(), std::vector<std::wstring>{L"no log"});
    EXPECT_EQ(CMessageQueue::GetPendingCount(), 0u);
}

TEST_F(CMessageQueueTest, EntriesAreShownInPostingOrderOneAtATime)
{
    queue_.Post(nullptr, kMessageError, 6, false, XpString());
    queue_.Post(nullptr, kMessageError, 13, false, XpString());
    // One posted while the first box is open waits for it to close.
    presenter_.whileOpen_ = [this]
    {
        queue_.Post(nullptr, kMessageError, 17, false, XpString());
        queue_.Show();
    };
    queue_.Show();
    // The nested Show in the hook returns without opening 17, which comes out last, after 13 that
    // was already waiting.
    const std::vector<std::wstring> expected = {L"no date", L"not supported", L"no log"};
    EXPECT_EQ(presenter_.Texts(), expected);
    EXPECT_FALSE(IsMessageQueueBusy());
}

TEST_F(CMessageQueueTest, BusyQueueWaitsUntilShowQueuedMessages)
{
    SetMessageQueueBusy(true);
    queue_.Post(nullptr, kMessageError, 6, false, XpString());
    queue_.Post(nullptr, kMessageError, 13, false, XpString());
    // Returns without opening a box while the flag is set, and both entries stay queued for
    // ShowQueuedMessages.
    queue_.Show();
    EXPECT_TRUE(presenter_.Shown().empty());
    SetMessageQueueBusy(false);
    ShowQueuedMessages();
    EXPECT_EQ(presenter_.Shown().size(), 2u);
}

TEST_F(CMessageQueueTest, GivingWayActionIsDroppedWhileAnActionIsPending)
{
    int shows = 0, confirms = 0, deleted = 0;
    queue_.PostAction(nullptr, kMessageAction, new CountingAction(&shows, &confirms, &deleted),
                      false, -1, XpString());
    queue_.PostAction(nullptr, kMessageActionGivingWay,
                      new CountingAction(&shows, &confirms, &deleted), false, -1, XpString());
    // The giving-way action was deleted inside PostAction, before any Show, because the first one
    // was still waiting. Show then runs and deletes that first one, bringing the count to 2.
    EXPECT_EQ(deleted, 1);
    queue_.Show();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(deleted, 2);
    // With nothing pending the same kind of action is accepted, runs and is deleted like any
    // other.
    queue_.PostAction(nullptr, kMessageActionGivingWay,
                      new CountingAction(&shows, &confirms, &deleted), false, -1, XpString());
    queue_.Show();
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(deleted, 3);
}

TEST_F(CMessageQueueTest, CancellingPostRemovesThePendingActionOrDeletesItsOwn)
{
    int shows = 0, confirms = 0, deleted = 0;
    queue_.PostAction(nullptr, kMessageActionOther, new CountingAction(&shows, &confirms, &deleted),
                      false, -1, XpString());
    // Passing true cancels instead of queueing: the pending action is removed, and both it and the
    // one just passed in are deleted, which makes 2.
    queue_.PostAction(nullptr, kMessageActionOther, new CountingAction(&shows, &confirms, &deleted),
                      true, -1, XpString());
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(CMessageQueue::GetPendingCount(), 0u);
    // Nothing is left to cancel now, yet the queue still takes ownership and deletes the action it
    // was given.
    queue_.PostAction(nullptr, kMessageActionOther, new CountingAction(&shows, &confirms, &deleted),
                      true, -1, XpString());
    EXPECT_EQ(deleted, 3);
    queue_.Show();
    EXPECT_EQ(shows, 0);
}

TEST_F(CMessageQueueTest, ConfirmationRunsTheActionOnlyOnYes)
{
    for (const MessageBoxAnswer answer : {MessageBoxAnswer::No, MessageBoxAnswer::Yes})
    {
        int shows = 0, confirms = 0, deleted = 0;
        presenter_.answer_ = answer;
        queue_.PostAction(nullptr, kMessageBox, new CountingAction(&shows, &confirms, &deleted),
                          false, 13, XpString(L"/media/GPS"));
        queue_.Show();
        // A confirmed box calls OnConfirmed and not Show. The action is deleted after either
        // answer, so a refusal does not leak it.
        EXPECT_EQ(confirms, answer == MessageBoxAnswer::Yes ? 1 : 0);
        EXPECT_EQ(shows, 0);
        EXPECT_EQ(deleted, 1);
    }
    const auto shown = presenter_.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, L"delete on /media/GPS?");
    EXPECT_EQ(shown[0].buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(shown[0].icon, MessageBoxIcon::Information);
    EXPECT_EQ(shown[0].caption, L"Trailmark");
}

TEST_F(CMessageQueueTest, ErrorBoxesFollowTheTable)
{
    // Only its address is used, as a marker that must come through to the request unchanged.
    int owner = 0;
    CMessageQueue::ShowError(28, XpString(L"/home/u/Documents"), &owner);
    CMessageQueue::ShowError(26, XpString(L"day.log"), nullptr);
    // Numbers 9 and 99 open no box at all, which leaves two requests out of four calls.
    CMessageQueue::ShowError(9, XpString(), nullptr);
    CMessageQueue::ShowError(99, XpString(), nullptr);
    const auto shown = presenter_.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, L"cannot use /home/u/Documents");
    EXPECT_EQ(shown[0].icon, MessageBoxIcon::Stop);
    EXPECT_EQ(shown[0].owner, &owner);
    EXPECT_EQ(shown[1].text, L"cannot open day.log");
    EXPECT_EQ(shown[1].icon, MessageBoxIcon::Exclamation);
    EXPECT_EQ(shown[1].buttons, MessageBoxButtons::Ok);
}

TEST_F(CMessageQueueTest, ModelMessagesReachTheQueue)
{
    // Number 29 finds no text in kStrings, but its box still opens, with an empty text.
    ShowErrorMessage(29, XpString(L"x.log"), nullptr);
    ShowErrorMessage(26, XpString(L"y.log"), nullptr);
    EXPECT_EQ(presenter_.Texts(), std::vector<std::wstring>({L"", L"cannot open y.log"}));
}

struct Target
{
    // Joins the numbers so that their order shows: 4 and 2 give 42, swapped they would give 24.
    void Open(int first, int second) { calls.push_back(first * 10 + second); }
    std::vector<int> calls;
};

TEST_F(CMessageQueueTest, ShowDlgCallsItsTargetWithBothNumbers)
{
    Target target;
    // One entry does both jobs here: the box for error 17 is shown, and the action calls the
    // target once.
    queue_.PostAction(nullptr, kMessageErrorThenAction,
                      new ShowDlg<Target>(&target, &Target::Open, 4, 2), false, 17, XpString());
    queue_.Show();
    EXPECT_EQ(presenter_.Texts(), std::vector<std::wstring>{L"no log"});
    EXPECT_EQ(target.calls, std::vector<int>{42});
}

// A stand-in UI thread: runs handed-over work in order, on its own thread.
class FakeUiThread
{
public:
    FakeUiThread() : thread_([this] { Run(); }) {}
    ~FakeUiThread()
    {
        {
            // Set under the mutex, so the change cannot fall between Run's check of its condition
            // and the start of its wait, where the wake-up would be lost.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        ready_.notify_all();
        thread_.join();
    }
    bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    void Hand(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work_.push_back(std::move(work));
        }
        ready_.notify_all();
    }
    // Waits until everything handed over so far has run.
    void Drain()
    {
        // These locals are used by the work handed over, which is sound because Drain does not
        // return before that work has set done. Called on the UI thread itself, Drain would wait
        // for ever, since its own work could not start.
        std::mutex doneMutex;
        std::condition_variable doneReady;
        bool done = false;
        Hand(
            [&]
            {
                std::lock_guard<std::mutex> lock(doneMutex);
                done = true;
                // Notified with the lock still held: the waiter cannot wake, return and destroy
                // the condition variable until this work has let go of the mutex.
                doneReady.notify_all();
            });
        std::unique_lock<std::mutex> lock(doneMutex);
        doneReady.wait(lock, [&] { return done; });
    }

private:
    void Run()
    {
        for (;;)
        {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return stop_ || !work_.empty(); });
                // Tested instead of stop_, so work still queued when the destructor runs is
                // finished before the thread ends.
                if (work_.empty())
                    return;
                work = std::move(work_.front());
                work_.pop_front();
            }
            // Runs with the mutex released, so the work can hand over more work and other threads
            // are not held up by it.
            work();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> work_;
    bool stop_ = false;
    // Declared last because members are initialised in this order: Run starts at once and uses the
    // mutex, the condition variable, the deque and the stop flag.
    std::thread thread_;
};

TEST_F(CMessageQueueTest, WorkersPostAndEveryBoxOpensOnTheUiThreadInTurn)
{
    FakeUiThread ui;
    presenter_.isUiThread_ = [&ui] { return ui.IsCurrent(); };
    CMessageQueue::SetUiThreadHooks([&ui] { return ui.IsCurrent(); },
                                    [&ui](std::function<void()> work)
                                    { ui.Hand(std::move(work)); });
    // Sixteen different numbers, so no post is dropped as a duplicate of another one still
    // waiting.
    const int codes[] = {2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 17, 18, 19, 21, 23, 24};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
    {
        workers.emplace_back(
            [&, w]
            {
                // Splits the table between the four workers without overlap; worker 1 takes the
                // indexes 1, 5, 9 and 13.
                for (int i = w; i < 16; i += 4)
                {
                    CMessageQueue queue;
                    // The owner marks which post a box belongs to.
                    queue.Post(const_cast<int*>(&codes[i]), kMessageError, codes[i], false,
                               XpString());
                    queue.Show();
                }
            });
    }
    for (std::thread& worker : workers)
        worker.join();
    // The workers have been joined, so whatever they handed over is ahead of Drain's own marker in
    // the deque.
    ui.Drain();
    const auto shown = presenter_.Shown();
    EXPECT_EQ(shown.size(), 16u);
    EXPECT_EQ(presenter_.offUi_.load(), 0);
    EXPECT_EQ(CMessageQueue::GetPendingCount(), 0u);
    // Each worker's boxes come in the order it posted them.
    int last[4] = {-1, -1, -1, -1};
    for (const MessageBoxRequest& request : shown)
    {
        // The owner points into codes, so the subtraction gives back the index and index % 4 the
        // worker. A box owned by &codes[9] belongs to worker 1 and must come after the one for
        // index 5.
        const int index = static_cast<int>(static_cast<const int*>(request.owner) - codes);
        EXPECT_GT(index, last[index % 4]);
        last[index % 4] = index;
    }
}

} // namespace
