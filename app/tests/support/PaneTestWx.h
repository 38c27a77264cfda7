#pragma once
// A wx application for the pane tests: started once per test program when a display is
// there, wx checks turned into test failures, log output to stderr instead of boxes.
// Include from one test file of a program only (it registers a global environment).
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

// What GTK, GLib and fontconfig keep for the life of the process is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
           "leak:libfontconfig\nleak:libwx_gtk3u_core\nleak:libwx_baseu\nleak:libpango\nleak:libcairo\n"
           "leak:libharfbuzz\nleak:libatk\nleak:libdbus\nleak:libwebkit2gtk\nleak:libjavascriptcore\n";
}

namespace pane_test {

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr)
            return;
        static char name[] = "app_PaneTest";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp());
        ready_ = wxEntryStart(argc, argv);
        if (!ready_)
            return;
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& condition,
                              const wxString& message) {
            ADD_FAILURE_AT(file.utf8_str(), line) << condition.utf8_str() << " " << message.utf8_str();
        });
        delete wxLog::SetActiveTarget(new wxLogStderr());
        loop_ = new wxEventLoop();
        wxEventLoopBase::SetActive(loop_);
    }
    void TearDown() override
    {
        if (!ready_)
            return;
        wxEventLoopBase::SetActive(nullptr);
        delete loop_;
        wxEntryCleanup();
    }
    static bool Ready() { return ready_; }

private:
    static inline bool ready_ = false;
    wxEventLoop* loop_ = nullptr;
};

inline const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(new WxEnvironment());

// Runs what is queued for the UI thread until the condition holds (bounded).
template <typename Condition> bool PumpUntil(Condition condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
        if (!condition())
            wxMilliSleep(1);
    }
    return condition();
}

inline void Pump()
{
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
    }
}

} // namespace pane_test

#define PANE_REQUIRE_WX()                                  \
    do {                                                   \
        if (!pane_test::WxEnvironment::Ready())            \
            GTEST_SKIP() << "no display for wx windows";   \
    } while (false)
