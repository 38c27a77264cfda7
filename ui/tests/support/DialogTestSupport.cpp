/*
 * Puts the environment and the wx assertion handler into a test state in constructors and takes it
 * out again in destructors. Each guard works only while its object lives, so a test keeps it as a
 * local or a fixture member.
 */
#include "ui/tests/support/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/debug.h>
#include <wx/string.h>

namespace uitest
{

ScopedHive::ScopedHive()
{
    setenv("TRAILMARK_REG_USER", (folder_.Path() / "user.hive").c_str(), 1);
    setenv("TRAILMARK_REG_MACHINE", (folder_.Path() / "machine.hive").c_str(), 1);
}

ScopedHive::~ScopedHive()
{
    unsetenv("TRAILMARK_REG_USER");
    unsetenv("TRAILMARK_REG_MACHINE");
}

namespace
{

void FailOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message)
{
    ADD_FAILURE() << "wx assertion " << condition.utf8_string() << " in " << function.utf8_string()
                  << " (" << file.utf8_string() << ":" << line << "): " << message.utf8_string();
}

} // namespace

// The replaced handler is kept as void* and reinstalled on destruction, so nested guards must end
// in reverse order.
WxAssertsFail::WxAssertsFail()
    : previous_(reinterpret_cast<void*>(wxSetAssertHandler(FailOnAssert)))
{
}

WxAssertsFail::~WxAssertsFail()
{
    wxSetAssertHandler(reinterpret_cast<wxAssertHandler_t>(previous_));
}

} // namespace uitest
