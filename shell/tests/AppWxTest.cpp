// The pieces that need a running wx application: window templates from XRC files,
// messages posted to windows from other threads, and queued boxes that workers ask for.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/panel.h>

#include "shell/AppMessageEvent.h"
#include "shell/CMessageQueue.h"
#include "shell/CResourceLibrary.h"
#include "shell/CWindowRegistration.h"
#include "shell/CWindowRegistry.h"
#include "shell/ShowDlg.h"
#include "shell/tests/support/AppTestFolder.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

// The call runs while globals are initialised, before main starts the tests, and kWx exists only
// to give it a place at namespace scope. Googletest takes ownership of the environment, so nothing
// here deletes it.
const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_AppWxTest", WxTestEnvironment::WxChecks::LeaveToWx));

// Lets queued events run until the condition holds (or a generous limit passes).
template <typename Condition> bool PumpUntil(Condition condition)
{
    return WxTestEnvironment::PumpUntil(condition);
}

class AppWxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so the tests below can
        // create frames without checking for a display themselves.
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
    }
};

// The names are plain numbers because the lookups go by number: 4001 is the template asked for,
// 1009 and 1166 are the controls looked up afterwards.
const char kTemplates[] = R"(<?xml version="1.0" encoding="utf-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="4001">
    <object class="wxButton" name="1009"><label>Save</label><pos>10,10</pos></object>
    <object class="wxStaticText" name="1166"><label>Hello</label><pos>10,40</pos></object>
  </object>
</resource>)";

TEST_F(AppWxTest, TemplatesLoadByIdWithNumericControlIds)
{
    AppTestFolder folder;
    folder.Write("a.xrc", kTemplates);
    folder.Write("notes.txt", "not a template");
    // The folder holds two files, and the expected count of 1 comes from a.xrc alone; the text
    // file is passed over without an error.
    EXPECT_EQ(CResourceLibrary::Load(XpString(XpStringA(folder.Path().c_str()))), 1);
    EXPECT_TRUE(CResourceLibrary::HasTemplate(4001));
    EXPECT_FALSE(CResourceLibrary::HasTemplate(4002));
    EXPECT_EQ(CResourceLibrary::Load(XpString(XpStringA((folder.Path() / "missing").c_str()))), 0);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "host");
    // Created in two steps: the default constructor makes no window, and CreatePanel builds it
    // under the frame, which then owns it. The ASSERT matters because the lookups after it need a
    // real window.
    auto* panel = new wxPanel();
    ASSERT_TRUE(CResourceLibrary::CreatePanel(panel, frame, 4001));
    EXPECT_NE(panel->FindWindow(1009), nullptr);
    EXPECT_NE(panel->FindWindow(1166), nullptr);
    // Can live on the stack because its creation is expected to fail, so no parent window takes
    // ownership of it.
    wxPanel missing;
    EXPECT_FALSE(CResourceLibrary::CreatePanel(&missing, frame, 4002));
    // Destroy only schedules the deletion of a top-level window. Pumping until the list of
    // top-level windows is empty keeps the frame from outliving the test.
    frame->Destroy();
    PumpUntil([] { return wxTopLevelWindows.empty(); });
}

// A handler that records the messages that reach it.
class Receiver : public wxEvtHandler
{
public:
    Receiver() : registration_(this)
    {
        Bind(EVT_APP_MESSAGE,
             [this](AppMessageEvent& event)
             {
                 // Adds up the message offsets, so kWmApp + 20 and kWmApp + 22 together give 42,
                 // while the result handed back is the sum of the two parameters.
                 received += event.GetMessage() - kWmApp;
                 event.SetResult(event.GetWParam() + event.GetLParam());
             });
    }
    std::atomic<int> received{0};

private:
    // Tied to the receiver's lifetime. Being declared after received, it is destroyed first, so
    // the registration ends while the counter still exists.
    CWindowRegistration registration_;
};

volatile uintptr_t receiverId = 0;

TEST_F(AppWxTest, MessagesFromOtherThreadsReachOnlyLiveWindows)
{
    auto receiver = std::make_unique<Receiver>();
    // Kept as a number: the address is still asked about once the receiver has gone.
    receiverId = reinterpret_cast<uintptr_t>(receiver.get());
    const auto address = [] { return reinterpret_cast<const void*>(receiverId); };
    // The main thread is blocked in join() while the worker posts, so Post has to return without
    // waiting for the handler. The sum is reached only later, in PumpUntil.
    std::thread worker(
        [address]
        {
            EXPECT_TRUE(CWindowRegistry::Post(address(), kWmApp + 20, 0, 0));
            EXPECT_TRUE(CWindowRegistry::Post(address(), kWmApp + 22, 0, 0));
        });
    worker.join();
    EXPECT_TRUE(PumpUntil([&] { return receiver->received == 42; }));
    // Send brings back the handler's own result, here 2 + 3 = 5.
    EXPECT_EQ(CWindowRegistry::Send(address(), kWmApp + 1, 2, 3), 5);

    bool ran = false;
    // The work is queued even though the caller is already on the main thread; run on the spot, it
    // would set ran and fail the check below.
    EXPECT_TRUE(CWindowRegistry::RunOnUi(address(), [&ran] { ran = true; }));
    receiver.reset();
    // The window went before the work ran: the work is dropped.
    for (int i = 0; i < 10; ++i)
        wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(CWindowRegistry::Post(address(), kWmApp + 20, 0, 0));
    EXPECT_EQ(CWindowRegistry::Send(address(), kWmApp + 1, 2, 3), 0);
}

class MainThreadPresenter : public IMessageBoxPresenter
{
public:
    MessageBoxAnswer Present(const MessageBoxRequest&) override
    {
        // Counted before shown goes up, so once shown reaches 3 the off-thread count covers those
        // three boxes too.
        if (!wxThread::IsMain())
            ++offMain;
        ++shown;
        return MessageBoxAnswer::Ok;
    }
    std::atomic<int> shown{0};
    std::atomic<int> offMain{0};
};

TEST_F(AppWxTest, BoxesAskedForByWorkersOpenOnTheMainThread)
{
    MainThreadPresenter presenter;
    CMessageQueue::DiscardAll();
    CMessageQueue::SetPresenter(&presenter);
    std::thread worker(
        []
        {
            // Gone before the main thread leaves join(), so the posted entries have to outlive the
            // queue object they were posted through.
            CMessageQueue queue;
            queue.Post(nullptr, kMessageError, 17, false, XpString());
            queue.Post(nullptr, kMessageError, 19, false, XpString());
            queue.Show();
            ShowErrorMessage(26, XpString(L"day.log"), nullptr);
        });
    worker.join();
    EXPECT_TRUE(PumpUntil([&] { return presenter.shown == 3; }));
    EXPECT_EQ(presenter.offMain.load(), 0);
    // The presenter is a local, and the shared pointer to it must be cleared before it goes out of
    // scope.
    CMessageQueue::SetPresenter(nullptr);
}

class Pane : public wxPanel
{
public:
    explicit Pane(wxWindow* parent) : wxPanel(parent) {}
    void Open(int first, int second) { opened += first + second; }
    // Static, so the total can still be read after the pane has been deleted.
    static inline int opened = 0;
};

TEST_F(AppWxTest, DeferredActionsSkipWindowsThatHaveGone)
{
    Pane::opened = 0;
    CMessageQueue::DiscardAll();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "host");
    auto* pane = new Pane(frame);
    CMessageQueue queue;
    queue.PostAction(nullptr, kMessageAction, new ShowDlg<Pane>(pane, &Pane::Open, 1, 2), false, -1,
                     XpString());
    queue.Show();
    EXPECT_EQ(Pane::opened, 3);
    queue.PostAction(nullptr, kMessageAction, new ShowDlg<Pane>(pane, &Pane::Open, 1, 2), false, -1,
                     XpString());
    // Deleting the frame deletes its child pane at once, while the queued action still names it.
    // Running that action would raise the total from 3 to 6.
    delete frame;
    queue.Show();
    EXPECT_EQ(Pane::opened, 3);
}

} // namespace
