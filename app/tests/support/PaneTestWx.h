#pragma once
// A wx application for the pane tests: started once per test program when a display is
// there, wx checks turned into test failures, log output to stderr instead of boxes.
// Include from one test file of a program only (it registers a global environment).
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace pane_test
{

using WxEnvironment = WxTestEnvironment;

inline const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_PaneTest", WxTestEnvironment::WxChecks::FailTheTest));

// Runs what is queued for the UI thread until the condition holds (bounded).
template <typename Condition> bool PumpUntil(Condition condition)
{
    return WxTestEnvironment::PumpUntil(condition);
}

inline void Pump()
{
    WxTestEnvironment::Pump(20, 0);
}

} // namespace pane_test

#define PANE_REQUIRE_WX()                                                                          \
    do                                                                                             \
    {                                                                                              \
        if (!pane_test::WxEnvironment::Ready())                                                    \
            GTEST_SKIP() << "no display for wx windows";                                           \
    } while (false)
