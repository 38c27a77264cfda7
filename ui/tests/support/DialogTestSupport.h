#pragma once
// What the dialog tests share: registry hives of their own in a temporary folder, and
// wx assertions reported as test failures.

#include <string>

#include "ui/tests/support/UiTestSupport.h"

namespace uitest
{

// Points the user and machine hives at files of a fresh temporary folder for the life of
// the object, so settings written by a dialog never reach the real ones.
class ScopedHive
{
public:
    ScopedHive();
    ~ScopedHive();

private:
    TempFolder folder_;
};

// wx assertions fail the running test instead of showing a box or passing silently.
class WxAssertsFail
{
public:
    WxAssertsFail();
    ~WxAssertsFail();

private:
    void* previous_;
};

} // namespace uitest
