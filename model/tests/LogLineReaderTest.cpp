/*
 * Checks LogLineReader by comparing the lines it returns, and whether each ended at a line break,
 * with known answers. The small cases hold hand-written expectations, while the large generated
 * log is compared with a second, byte-by-byte implementation of the same rule. Both go through one
 * helper that puts the bytes in a memory file and drains a reader over it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/XpMemoryFile.h"
#include "model/LogLineReader.h"

namespace
{

using Lines = std::vector<std::pair<std::string, bool>>; // text, ended by its LF

Lines ReadAll(const std::string& bytes)
{
    XpMemoryFile file;
    file.Write(bytes.data(), bytes.size());
    file.Seek(0, XP_SEEK_BEGIN);
    LogLineReader reader(file);
    Lines lines;
    std::string_view line;
    // Any result other than Line ends the loop, so a read that failed early would show up as
    // missing lines in the comparison.
    while (reader.Next(line) == LogLineReader::Result::Line)
        lines.emplace_back(std::string(line), reader.HadLineBreak());
    return lines;
}

// The rule as the reader's comment states it, one byte at a time.
Lines ByTheRule(const std::string& bytes)
{
    Lines lines;
    std::size_t at = 0;
    while (at < bytes.size())
    {
        std::string line;
        bool ended = false;
        while (line.size() < LogLineReader::kLineLimit && at < bytes.size())
        {
            const char byte = bytes[at++];
            // A CR directly before an LF is dropped without counting towards the limit, and the
            // next pass takes the LF. With 98 characters already held, CR LF therefore still ends
            // the line, while a CR as the very last byte is kept as text.
            if (byte == '\r' && at < bytes.size() && bytes[at] == '\n')
                continue;
            if (byte == '\n')
            {
                ended = true;
                break;
            }
            line += byte;
        }
        lines.emplace_back(line, ended);
    }
    return lines;
}

struct LineCase
{
    const char* name;
    std::string bytes;
    Lines expected;
};

class LogLineReaderCases : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LogLineReaderCases, LinesEndAndAreCutByTheRule)
{
    EXPECT_EQ(ReadAll(GetParam().bytes), GetParam().expected);
}

// These lengths sit on either side of the cut. After 98 characters there is room to go on and meet
// the LF; 99 fill the piece first, so the LF is left to end an empty line of its own.
const std::string k98(98, 'a');
const std::string k99(99, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineReaderCases,
    ::testing::Values(
        LineCase{"CrLfIsOneBreak", "$A\r\n$B\r\n", {{"$A", true}, {"$B", true}}},
        LineCase{"ALoneCrIsText", "a\rb\n\r", {{"a\rb", true}, {"\r", false}}},
        LineCase{"EmptyLines", "\n\r\n", {{"", true}, {"", true}}},
        LineCase{"LastLineWithoutBreak", "x\nyz", {{"x", true}, {"yz", false}}},
        LineCase{"NinetyEightFit", k98 + "\n", {{k98, true}}},
        LineCase{"NinetyEightFitWithCrLf", k98 + "\r\n", {{k98, true}}},
        LineCase{"NinetyNineAreCut", k99 + "\n", {{k99, false}, {"", true}}},
        LineCase{
            "NinetyNineAreCutBeforeCrLf", k99 + "\r\nc\n", {{k99, false}, {"", true}, {"c", true}}},
        LineCase{"LongLineComesBackInPieces", k99 + k98 + "\n", {{k99, false}, {k98, true}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Lines of every length up to past the limit, with CR LF, lone CRs and a CR at the end of
// a piece, spread so that they cross the reader's block edges at every offset.
TEST(LogLineReader, ALogOfEveryKindOfLineReadsByTheRuleAcrossBlocks)
{
    std::string bytes;
    // The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
    unsigned state = 12345;
    while (bytes.size() < 400 * 1024)
    {
        state = state * 1103515245u + 12345u;
        const std::size_t length = (state >> 8) % 130;
        for (std::size_t i = 0; i < length; ++i)
            bytes += (state >> (i % 20)) % 37 == 0 ? '\r' : static_cast<char>('0' + i % 40);
        bytes += (state >> 4) % 3 == 0 ? "\r\n" : "\n";
    }
    const Lines lines = ReadAll(bytes);
    EXPECT_EQ(lines, ByTheRule(bytes));
    // Guards against the comparison passing on two short or empty lists.
    EXPECT_GT(lines.size(), 5000u);
}

} // namespace
