/*
 * Tests how a log file is recognised by its first line and how its time range is taken from its
 * RMC sentences. The tests write small logs into a temporary folder and pass the path to
 * ProbeLogHeader, CheckLogFile or LogReaderFactory, comparing the kind, the result code and the
 * LogHeader fields. The cases include files that are missing, denied, very short or without a
 * usable RMC. The last tests cover the factory's reuse of readers and the check for a final line
 * feed.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "foundation/XpDateTime.h"
#include "foundation/XpFile.h"
#include "foundation/XpFileFault.h"
#include "model/LogFileCheck.h"
#include "model/LogReaderFactory.h"
#include "model/tests/support/NmeaLogWriter.h"

using logtest::Fix;
using logtest::FixGroup;
using logtest::Sentence;

namespace
{

// Gives a moment as a day count, the form in which LogHeader holds its start and end time, so the
// tests can compare them directly.
double Utc(int year, int month, int day, int hour, int minute, int second)
{
    return XpDateTime(year, month, day, hour, minute, second).GetDays();
}

// Sets only the time of day. The date stays the default of Fix, which the time range test expects
// to be 5 March 2008.
Fix FixAt(int hour, int minute, int second)
{
    Fix fix;
    fix.hour = hour;
    fix.minute = minute;
    fix.second = second;
    return fix;
}

struct HeaderCase
{
    // Also becomes the suffix of the test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::string firstLine;
    int kind;
};

class HeaderKindTest : public testing::TestWithParam<HeaderCase>
{
protected:
    logtest::TempFolder folder;
};

// The first line decides the kind, in any case and with either line ending.
TEST_P(HeaderKindTest, ProbeFactoryAndCheck)
{
    const HeaderCase& c = GetParam();
    for (const char* eol : {"\n", "\r\n"})
    {
        SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
        // The fix group after the header gives CheckLogFile an RMC to take times from, so its
        // result here depends on the first line alone.
        const XpString path = folder.Write("probe.log", c.firstLine + eol + FixGroup(Fix(), eol));
        EXPECT_EQ(ProbeLogHeader(path), c.kind);
        EXPECT_EQ(LogReaderFactory::ProbeHeader(path), c.kind);

        LogReaderFactory factory;
        ILogVersionParser* reader = factory.GetReaderForFile(path);
        // An unknown suffix still gets a reader: kLogHeaderOther is accepted here and by
        // CheckLogFile below, and only kLogHeaderNone is turned away.
        EXPECT_EQ(reader != nullptr, c.kind != kLogHeaderNone);

        LogHeader header;
        EXPECT_EQ(CheckLogFile(path, &header), c.kind == kLogHeaderNone ? E_FAIL : S_OK);
    }
}

// A named kind needs the whole line to match: one trailing blank turns Plain into Other, and so
// does an x after the tq3.0 suffix. None is for lines that lack the common start, either one
// character short of it or of the same length with other text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HeaderKindTest,
    testing::Values(HeaderCase{"Plain", "@Dodidor/ver1.0/wgs-84", kLogHeaderPlain},
                    HeaderCase{"PlainCapitals", "@DODIDOR/VER1.0/WGS-84", kLogHeaderPlain},
                    HeaderCase{"Tq2", "@Dodidor/ver1.0/wgs-84/gps-tq2.0", kLogHeaderTq2},
                    HeaderCase{"Tq2Capitals", "@DODIDOR/VER1.0/WGS-84/GPS-TQ2.0", kLogHeaderTq2},
                    HeaderCase{"Tq3", "@Dodidor/ver1.0/wgs-84/gps-tq3.0", kLogHeaderTq3},
                    HeaderCase{"OtherSuffix", "@Dodidor/ver1.0/wgs-84/gps-tq9.9", kLogHeaderOther},
                    HeaderCase{"TrailingBlank", "@Dodidor/ver1.0/wgs-84 ", kLogHeaderOther},
                    HeaderCase{"Tq3WithMore", "@Dodidor/ver1.0/wgs-84/gps-tq3.0x", kLogHeaderOther},
                    HeaderCase{"TooShort", "@Dodidor/ver1.0/wgs-8", kLogHeaderNone},
                    HeaderCase{"OtherText", "@Dodidor/ver1.0/tokyo-", kLogHeaderNone},
                    HeaderCase{"Empty", "", kLogHeaderNone}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(LogFileCheckTest, UnreadableFiles)
{
    logtest::TempFolder folder;
    const XpString missing = logtest::Wide(folder.Path("missing.log"));
    EXPECT_EQ(ProbeLogHeader(missing), kLogHeaderNone);
    LogHeader header;
    EXPECT_EQ(CheckLogFile(missing, &header), E_FAIL);

    const XpString path =
        folder.Write("denied.log", std::string(logtest::kHeaderTq3) + "\n" + FixGroup(Fix()));
    {
        // Opening the file fails with EACCES while this object lives; the file on disk is intact.
        // ProbeLogHeader and CheckLogFile report the denial as such, while the factory's
        // ProbeHeader folds it into kLogHeaderNone.
        XpFileFault denied(XpFileCall::Open, EACCES, XpString(L"denied.log"));
        EXPECT_EQ(ProbeLogHeader(path), kLogHeaderDenied);
        EXPECT_EQ(LogReaderFactory::ProbeHeader(path), kLogHeaderNone);
        EXPECT_EQ(CheckLogFile(path, &header), E_ACCESSDENIED);
    }

    // Longer than the log list can hold.
    const std::string longName(kMaxLogPathLength, 'a');
    // The name alone has the maximum length, so the folder in front of it takes the path over the
    // limit.
    EXPECT_EQ(ProbeLogHeader(logtest::Wide(folder.Path(longName))), kLogHeaderNone);
}

TEST(LogFileCheckTest, TimeRangeFromFirstAndLastRmc)
{
    logtest::TempFolder folder;
    std::string content = std::string(logtest::kHeaderTq3) + "\r\n";
    for (int second = 0; second < 30; ++second)
    {
        content += FixGroup(FixAt(10, 0, second), "\r\n");
    }
    // A lower-case RMC counts here, though the point reader refuses it.
    content += "$gprmc,101500.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A*00\r\n";
    // Puts another sentence after the last RMC, so the end time can't simply be read from the last
    // line.
    content += Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A") + "\r\n";
    const XpString path = folder.Write("range.log", content);

    LogHeader header;
    // Filled in beforehand to show which fields the check touches: bias and flags must survive,
    // while the old name is cleared and the path is set.
    header.bias = -540;
    header.flags = LogHeader::kFlagAddedThisRun;
    header.SetName(XpString(L"old name"));
    ASSERT_EQ(CheckLogFile(path, &header), S_OK);
    EXPECT_EQ(header.startTime, Utc(2008, 3, 5, 10, 0, 0));
    EXPECT_EQ(header.endTime, Utc(2008, 3, 5, 10, 15, 0));
    EXPECT_TRUE(header.GetPath() == path);
    EXPECT_TRUE(header.GetName().IsEmpty());
    EXPECT_EQ(header.bias, -540);
    EXPECT_EQ(header.flags, LogHeader::kFlagAddedThisRun);
}

TEST(LogFileCheckTest, ShortFileIsSearchedFromItsStart)
{
    logtest::TempFolder folder;
    const std::string content =
        "@Dodidor/ver1.0/wgs-84\n" +
        Sentence("GPRMC,235960.000,A,3539.1234,N,13945.6789,E,5.5,54.7,311208,,,A") + "\n";
    // The end time is looked for in the last 400 bytes. This file is shorter, so stepping back
    // that far would land before its start.
    ASSERT_LT(content.size(), 400u);
    LogHeader header;
    ASSERT_EQ(CheckLogFile(folder.Write("short.log", content), &header), S_OK);
    // The sentence says second 60, which is taken as 59; the time must not roll over into 2009.
    EXPECT_EQ(header.startTime, Utc(2008, 12, 31, 23, 59, 59));
    // The only RMC supplies both ends of the range.
    EXPECT_EQ(header.endTime, header.startTime);
}

TEST(LogFileCheckTest, NoRmcMeansNoTimeRange)
{
    logtest::TempFolder folder;
    LogHeader header;
    // A valid header without times gives E_INVALIDARG, as distinct from the E_FAIL of a file that
    // is no log.
    EXPECT_EQ(CheckLogFile(folder.Write("none.log", "@Dodidor/ver1.0/wgs-84\n"), &header),
              E_INVALIDARG);
    // The first RMC lies more than 400 bytes before the end and no other follows it.
    std::string content =
        "@Dodidor/ver1.0/wgs-84\n" +
        Sentence("GPRMC,101500.000,A,3539.1234,N,13945.6789,E,5.5,54.7,050308,,,A") + "\n";
    // Each sentence takes at least 42 bytes with its line feed, so ten of them push the RMC out of
    // the last 400 bytes. A start time alone is not enough for the check to succeed.
    for (int i = 0; i < 10; ++i)
    {
        content += Sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.1,1.2,1.7") + "\n";
    }
    EXPECT_EQ(CheckLogFile(folder.Write("head.log", content), &header), E_INVALIDARG);
}

TEST(LogFileCheckTest, FirstLineIsKeptWithoutItsBreak)
{
    logtest::TempFolder folder;
    LogHeader header;
    // A marker value: reading a missing file must leave the header's line as it was.
    header.SetFirstLine("unchanged");
    LogReaderFactory::ReadFirstLine(logtest::Wide(folder.Path("missing.log")), header);
    EXPECT_TRUE(header.GetFirstLine() == L"unchanged");
    LogReaderFactory::ReadFirstLine(
        folder.Write("a.log", "@DODIDOR/ver1.0/wgs-84/gps-tq2.0\r\n$GPGGA\r\n"), header);
    EXPECT_TRUE(header.GetFirstLine() == L"@DODIDOR/ver1.0/wgs-84/gps-tq2.0");
}

TEST(LogFileCheckTest, FactoryKeepsOneReaderPerKind)
{
    LogReaderFactory factory;
    EXPECT_EQ(factory.GetReader(kLogHeaderNone), nullptr);
    EXPECT_EQ(factory.GetReader(kLogHeaderDenied), nullptr);
    ILogVersionParser* reader = factory.GetReader(kLogHeaderTq3);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(factory.GetReader(kLogHeaderTq3), reader);
    EXPECT_NE(factory.GetReader(kLogHeaderTq2), reader);
    // The reader's version is a number of its own, not the 3 in the header suffix.
    EXPECT_EQ(reader->GetVersion(), 2);
}

TEST(LogFileCheckTest, FileEndsWithNewline)
{
    logtest::TempFolder folder;
    struct Case
    {
        std::string content;
        bool endsWithLf;
    };
    // A lone line feed counts as an ending, while an empty file has no last byte and gives false.
    for (const Case& c : {Case{"abc\n", true}, Case{"abc\r\n", true}, Case{"abc", false},
                          Case{"\n", true}, Case{"", false}})
    {
        XpFile file(folder.Write("end.log", c.content));
        ASSERT_EQ(file.Open(XP_FILE_READ), XP_S_OK);
        EXPECT_EQ(FileEndsWithNewline(file), c.endsWithLf) << c.content;
        // The check has to look at the end of the file, yet must leave the position at the start
        // for whoever reads next.
        EXPECT_EQ(file.Tell(), 0);
    }
}

} // namespace
