/*
 * Checks debug output that goes to standard error only while an environment variable is set, and
 * whose return value tells whether a line was written.
 */
#include "foundation/XpDebugTrace.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace
{

TEST(XpDebugTraceTest, WritesOnlyWhenEnabledAndDropsOversizedLines)
{
    unsetenv("TRAILMARK_DEBUG");
    EXPECT_FALSE(XpDebugTrace(L"value %d", 1));

    setenv("TRAILMARK_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(XpDebugTrace(L"value %d of %s", 2, L"two"));
    EXPECT_FALSE(XpDebugTrace(L""));
    const std::wstring huge(20000, L'x');
    // A line that is too long is dropped whole, not cut: the captured text below has no trace of
    // it.
    EXPECT_FALSE(XpDebugTrace(L"%s", huge.c_str()));
    // 16382 characters still pass, and the newline comes on top of them.
    const std::wstring fits(16382, L'y');
    EXPECT_TRUE(XpDebugTrace(L"%s", fits.c_str()));
    const std::string written = testing::internal::GetCapturedStderr();
    unsetenv("TRAILMARK_DEBUG");

    EXPECT_EQ(written, "value 2 of two\n" + std::string(16382, 'y') + "\n");
}

} // namespace
