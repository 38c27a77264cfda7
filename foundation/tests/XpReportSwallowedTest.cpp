/*
 * Checks the line that XpReportSwallowed writes to stderr: a fixed prefix, the place, and what the
 * exception says of itself. ReportOf makes the call from inside its catch block, because the
 * function gets no exception as an argument and must find the one being handled.
 */
#include "foundation/XpReportSwallowed.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

// Throws the given kind of exception, swallows it the way the program's boundaries do,
// and gives what the report wrote to stderr.
template <class Throw> std::string ReportOf(const char* where, Throw&& thrower)
{
    testing::internal::CaptureStderr();
    try
    {
        thrower();
    }
    catch (...)
    {
        XpReportSwallowed(where);
    }
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(XpReportSwallowedTest, NamesThePlaceAndWhatWasThrown)
{
    EXPECT_EQ(ReportOf("handler thread", [] { throw std::runtime_error("disk gone"); }),
              "trailmark: handler thread: swallowed exception: disk gone\n");
    EXPECT_EQ(ReportOf("listener", [] { throw 42; }),
              "trailmark: listener: swallowed exception: (not a std::exception)\n");
    // A null place prints as a question mark. The text after it is what() of std::bad_alloc, whose
    // wording comes from the standard library.
    EXPECT_EQ(ReportOf(nullptr, [] { throw std::bad_alloc(); }),
              "trailmark: ?: swallowed exception: std::bad_alloc\n");
}

TEST(XpReportSwallowedTest, OutsideAHandlerSaysSoInsteadOfEndingTheProgram)
{
    testing::internal::CaptureStderr();
    XpReportSwallowed("nowhere");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "trailmark: nowhere: swallowed exception: (none active)\n");
}
