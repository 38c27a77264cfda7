#pragma once
// A wx application for window tests: started once per test program when a display is
// there, log output to stderr instead of boxes, and optionally wx checks turned into test
// failures. Header only, so that test programs of other folders can use it as well.
// A program registers one instance with ::testing::AddGlobalTestEnvironment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

class WxTestEnvironment : public ::testing::Environment
{
public:
    // Some programs test code whose wx checks fire on purpose; those keep wx's own handling.
    enum class WxChecks
    {
        FailTheTest,
        LeaveToWx
    };

    WxTestEnvironment(const std::string& programName, WxChecks checks)
        : name_(programName.begin(), programName.end()), checks_(checks)
    {
        name_.push_back('\0');
    }

    void SetUp() override
    {
        if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr)
            return;
        // wx may keep argv for the life of the application, so it lives in the environment.
        argv_[0] = name_.data();
        int argc = 1;
        wxApp::SetInstance(new wxApp());
        ready_ = wxEntryStart(argc, argv_);
        if (!ready_)
            return;
        if (checks_ == WxChecks::FailTheTest)
            wxSetAssertHandler(&FailOnWxCheck);
        // No message boxes from wx's own logging in a test run.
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
        ready_ = false;
    }

    // True once a wx application runs (a display is there); window tests skip otherwise.
    static bool Ready() { return ready_; }

    // How long a wait for a window or a worker may take before the test counts as hung:
    // far beyond what a slow or busy machine needs, so only a fault ends a wait on it.
    static constexpr std::chrono::seconds kHangLimit{60};

    // Runs what is queued for the UI thread until the condition holds, or until the hang
    // limit has passed.
    template <typename Condition> static bool PumpUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + kHangLimit;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return condition();
            PumpOnce();
            if (!condition())
                wxMilliSleep(1);
        }
        return true;
    }

    // Lets what is queued now run (window creation, destruction, pending events); the pause
    // gives the display server time to answer between rounds.
    static void Pump(int rounds, int pauseMs)
    {
        for (int i = 0; i < rounds; ++i)
        {
            PumpOnce();
            if (pauseMs > 0)
                wxMilliSleep(pauseMs);
        }
    }

private:
    static void PumpOnce()
    {
        wxTheApp->ProcessPendingEvents();
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
    }

    // A failed wx check fails the test instead of waiting on a dialog.
    static void FailOnWxCheck(const wxString& file, int line, const wxString&,
                              const wxString& condition, const wxString& message)
    {
        ADD_FAILURE_AT(file.utf8_str(), line) << condition.utf8_str() << " " << message.utf8_str();
    }

    static inline bool ready_ = false;
    std::vector<char> name_;
    char* argv_[2] = {nullptr, nullptr};
    WxChecks checks_;
    wxEventLoop* loop_ = nullptr;
};
