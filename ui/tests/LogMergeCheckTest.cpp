/*
 * Tests the checks made before two logs are joined, the file sizes those checks rely on, and the
 * wording of the question put to the user. Check takes two headers and two sizes and returns the
 * string path of the first obstacle, or an empty string when the logs can be joined. The size
 * tests use real files in a temporary folder, while the others need nothing but values.
 */
#include "ui/LogMergeCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/XpFileSys.h"
#include "model/LogHeader.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

LogHeader Log(const char* firstLine, double start, double end, int bias)
{
    LogHeader header;
    header.SetFirstLine(firstLine);
    header.startTime = start;
    header.endTime = end;
    header.bias = bias;
    return header;
}

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// The sizes stand beside the headers because Check takes them as separate arguments. An empty
// expected text means the logs may be joined.
struct MergeCase
{
    const char* what;
    LogHeader a;
    LogHeader b;
    uint64_t sizeA;
    uint64_t sizeB;
    const wchar_t* expected;
};

TEST(LogMergeCheck, ChecksRunInOrderAndNameTheFirstFailure)
{
    const char* tq = "@Dodidor/ver1.0/wgs-84/gps-tq3.0";
    // The two cases at the limit need it to be even: half + half is then exactly the limit and one
    // byte more is over it. With an odd limit, half + half + 1 would still be allowed.
    const uint64_t half = LogMergeCheck::kMaxMergedBytes / 2;
    // The third case also overlaps and differs in bias, yet must name the kind, which proves the
    // order. Touching times, 2.0 and 2.0, count as overlap. UINT64_MAX + 2 wraps round to 1, so a
    // plain sum would let the largest pair through.
    const MergeCase cases[] = {
        {"joinable", Log(tq, 1.0, 1.5, 0), Log(tq, 2.0, 2.5, 0), 100, 100, L""},
        {"first lines differ only in case", Log(tq, 1.0, 1.5, 0),
         Log("@DODIDOR/VER1.0/WGS-84/GPS-TQ3.0", 2.0, 2.5, 0), 1, 1, L""},
        {"kind checked before the times", Log(tq, 1.0, 3.0, 0), Log("@Other/ver2", 2.0, 2.5, 60), 1,
         1, L"Errors/Normal/020MergeDifferentLog"},
        {"different time zone", Log(tq, 1.0, 1.5, 0), Log(tq, 2.0, 2.5, -540), 1, 1,
         L"Errors/Normal/010MergeDifferentTimeZone"},
        {"a ends when b starts", Log(tq, 1.0, 2.0, 0), Log(tq, 2.0, 2.5, 0), 1, 1,
         L"Errors/Normal/011MergeOverlapLogs"},
        {"exactly the limit", Log(tq, 1.0, 1.5, 0), Log(tq, 2.0, 2.5, 0), half, half, L""},
        {"one byte over", Log(tq, 1.0, 1.5, 0), Log(tq, 2.0, 2.5, 0), half, half + 1,
         L"Errors/Normal/012MergeTooLargeLogs"},
        {"sizes that overflow when added", Log(tq, 1.0, 1.5, 0), Log(tq, 2.0, 2.5, 0), UINT64_MAX,
         2, L"Errors/Normal/012MergeTooLargeLogs"},
    };
    for (const MergeCase& c : cases)
        EXPECT_EQ(std::wstring(c.expected), W(LogMergeCheck::Check(c.a, c.b, c.sizeA, c.sizeB)))
            << c.what;
}

TEST(LogMergeCheck, FileSizeIsSixtyFourBitAndZeroForMissingFiles)
{
    uitest::TempFolder folder;
    const std::filesystem::path big = folder.Path() / "big.log";
    {
        // The temporary stream closes at the end of the statement, so the byte is on file before
        // the resize.
        std::ofstream(big).put('x');
    }
    // Too big for 32 bits, where it would be cut to 705032704.
    std::filesystem::resize_file(big, 5000000000ULL);
    EXPECT_EQ(5000000000ULL, LogMergeCheck::FileSize(XpString(XpStringA(big.c_str()))));
    EXPECT_EQ(
        0U, LogMergeCheck::FileSize(XpString(XpStringA((folder.Path() / "missing.log").c_str()))));
}

TEST(LogMergeCheck, FileSizeFindsANameThatIsNotUtf8)
{
    // "caf\xE9.log" is the Latin-1 spelling; beside it lies the UTF-8 spelling of the same
    // text, so a path turned into the wrong bytes would measure the other file.
    uitest::TempFolder folder;
    const std::string latin1 = folder.Path().string() + "/caf\xE9.log";
    const std::string utf8 = folder.Path().string() + "/caf\xC3\xA9.log";
    // The lengths differ so that the result tells which of the two files was measured.
    std::ofstream(latin1, std::ios::binary) << std::string(1234, 'x');
    std::ofstream(utf8, std::ios::binary) << std::string(99, 'y');
    EXPECT_EQ(1234U, LogMergeCheck::FileSize(XpFileSys::FromNative(latin1.c_str())));
    EXPECT_EQ(99U, LogMergeCheck::FileSize(XpFileSys::FromNative(utf8.c_str())));
}

// The quotes go away together with the placeholder, and a placeholder used twice is filled in
// twice.
TEST(LogMergeCheck, QuestionReplacesQuotedPlaceholdersEverywhere)
{
    EXPECT_EQ(
        L"Join a.log and b.log? (a.log first)",
        W(LogMergeCheck::FormatQuestion(L"Join '%1' and '%2'? ('%1' first)", L"a.log", L"b.log")));
    // Unquoted placeholders are not the pattern.
    EXPECT_EQ(L"%1 stays", W(LogMergeCheck::FormatQuestion(L"%1 stays", L"a.log", L"b.log")));
}

} // namespace
