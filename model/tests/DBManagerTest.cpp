/*
 * Checks the log database, a text file with one line of six quoted fields for each log, and the
 * log backups. The format tests turn records into lines with FormatRecord and back with
 * ParseRecord, and require that repeated saves change neither the times nor the bytes. The parse
 * tests feed in broken, overlong and shortened lines. The file tests open and load real files in a
 * temporary folder, where a missing log or an unreadable line must not stop the rest from loading.
 * Load state is kept in DBManager's static part, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "foundation/XpError.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpUtf8.h"
#include "model/DBManager.h"
#include "model/tests/support/NmeaLogWriter.h"

using logtest::TempFolder;
using logtest::Wide;

namespace
{

// The flags field holds a signed 8-bit number, so the int is narrowed here and tests may pass -1.
LogHeader Header(int flags, const wchar_t* path, const wchar_t* name, double start, double end,
                 int bias)
{
    LogHeader header;
    header.flags = static_cast<int8_t>(flags);
    header.SetPath(path);
    header.SetName(name);
    header.startTime = start;
    header.endTime = end;
    header.bias = bias;
    return header;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which then fails the caller's comparison.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct LineCase
{
    LogHeader record;
    std::string line;
};

TEST(DBManagerFormat, WritesSixQuotedFieldsByteForByte)
{
    // Between them the cases cover each escape: a backslash is doubled, a comma gets a backslash,
    // a quote is doubled, and line breaks become \n and \r so that a record stays on one line.
    // Letters outside ASCII are written as UTF-8, and flags and bias keep their minus sign.
    const LineCase cases[] = {
        {Header(10, L"/home/u/L/a\\b.log", L"Walk", 39511.5, 39511.75, -540),
         "\"10\",\"/home/u/L/a\\\\b.log\",\"Walk\",\"39511.5\",\"39511.75\",\"-540\"\n"},
        {Header(2, L"/l/x.log", L"a,b\"c\nd\re", 39511.4274537037, 39512.0, 60),
         "\"2\",\"/l/x.log\",\"a\\,b\"\"c\\nd\\re\",\"39511.4274537036981\",\"39512\",\"60\"\n"},
        {Header(-1, L"/l/\u00e9t\u00e9.log", L"", 0.0, 0.0, 0),
         "\"-1\",\"/l/\xc3\xa9t\xc3\xa9.log\",\"\",\"0\",\"0\",\"0\"\n"},
    };
    for (const LineCase& c : cases)
    {
        std::string line;
        ASSERT_TRUE(DBManager::FormatRecord(c.record, &line));
        EXPECT_EQ(c.line, line);
    }
}

TEST(DBManagerFormat, TimesKeepNineteenCharacters)
{
    // The text is 6 characters up to the point plus 13 decimals, 19 in all. It shows more digits
    // than the literal because it spells out the stored double, and it still reads back as the
    // same number.
    EXPECT_EQ("39511.4274537036981", DBManager::FormatTime(39511.4274537037));
    EXPECT_EQ("39511.5", DBManager::FormatTime(39511.5));
    // Cutting must never drop integer digits or an exponent: the stored time would be
    // another one by powers of ten. Where 19 characters cannot hold the number exactly,
    // the shortest exact text is stored instead.
    for (double days : {3.9512745374537037e18, 1.2345678901234567e19, -4.5e-300, 6.02214076e23})
    {
        const std::string text = DBManager::FormatTime(days);
        // 24 characters is the longest a double needs with 17 significant digits: sign, digit,
        // point, 16 decimals and an exponent such as e+308.
        EXPECT_LE(text.size(), 24u) << text;
        EXPECT_EQ(std::stod(text), days) << text;
    }
}

// Gives the first line without its newline, the form ParseRecord takes. If the file cannot be
// opened the line is empty.
std::string FixtureLine(const char* name)
{
    std::ifstream in(std::string(TRAILMARK_SOURCE_DIR) + "/model/tests/fixtures/" + name,
                     std::ios::binary);
    std::string line;
    std::getline(in, line);
    return line;
}

// Compares doubles by representation, because == treats -0.0 and 0.0 as equal and would miss a
// lost sign. Copying the bytes with memcpy is the defined way to read them as an integer.
uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Stores the record, reads the line back and stores again, several times over: the
// times must stay the very same numbers and the line the same bytes.
void ExpectStableAcrossSaves(const LogHeader& first, const std::string& what)
{
    SCOPED_TRACE(what);
    LogHeader record = first;
    std::string stored;
    ASSERT_TRUE(DBManager::FormatRecord(record, &stored));
    // Each round parses what the round before wrote, but compares with the times of the first
    // record, so even a drift of one last digit per save is caught.
    for (int save = 0; save < 4; ++save)
    {
        std::string line = stored;
        // FormatRecord ends the line with a newline, which ParseRecord does not expect.
        line.pop_back();
        LogHeader back;
        ASSERT_TRUE(DBManager::ParseRecord(XpUtf8::Decode(line), &back)) << line;
        EXPECT_EQ(Bits(first.startTime), Bits(back.startTime)) << line;
        EXPECT_EQ(Bits(first.endTime), Bits(back.endTime)) << line;
        std::string again;
        ASSERT_TRUE(DBManager::FormatRecord(back, &again));
        EXPECT_EQ(stored, again);
        stored = again;
    }
}

// The stored line that drifted at every save: -.7 became -0.6999999999999999, then
// -0.6999999999999998.
TEST(DBManagerFormat, ANegativeTimeFromTheFileStaysAtEverySave)
{
    const std::string line = FixtureLine("logdb-negative-time.txt");
    LogHeader record;
    ASSERT_TRUE(DBManager::ParseRecord(XpUtf8::Decode(line), &record)) << line;
    // Exact equality is intended: the text must give the double nearest to -0.7, not a neighbour.
    EXPECT_EQ(-0.7, record.startTime);
    ExpectStableAcrossSaves(record, line);
}

TEST(DBManagerFormat, TimesReadBackExactlyAtEverySave)
{
    // The list mixes values whose exact text exceeds 19 characters, such as -0.012345678901234568
    // with 21, with both zeros and the ends of the range: 5e-324 is the smallest positive double
    // and -1.7976931348623157e308 the lowest finite one.
    const double cases[] = {
        -0.7,
        -0.0,
        0.0,
        -1.0 / 3,
        1.0 / 3,
        0.1,
        -0.012345678901234568,
        0.00012345678901234567,
        -39511.4274537037,
        39511.4274537037,
        -1e-7,
        5e-324,
        2958465.9999999884, // the last second of 9999
        -693593.99999999988,
        1.2345678901234567e19,
        -1.7976931348623157e308,
    };
    for (double days : cases)
    {
        char what[64];
        std::snprintf(what, sizeof what, "%.17g", days);
        // The end time is the negated start time, so each value is tried with both signs.
        ExpectStableAcrossSaves(Header(2, L"/l/a.log", L"a", days, -days, 0), what);
    }
}

TEST(DBManagerFormat, TextsReadBackUnchanged)
{
    const wchar_t* texts[] = {L"a,b\"c\n", L"C:\\Logs\\a.log", L"\\,\"\"\r\n", L"plain", L""};
    for (const wchar_t* text : texts)
    {
        EXPECT_EQ(std::wstring(text), DBManager::ReadField(DBManager::EscapeText(text)));
    }
    // An unknown escape ends the text.
    EXPECT_EQ(L"ab", DBManager::ReadField(L"ab\\xcd"));
    // A quote that is not doubled closes the field, so the x behind it is not read.
    EXPECT_EQ(L"ab", DBManager::ReadField(L"ab\"x"));
}

TEST(DBManagerFormat, LongNamesAreShortenedSoTheLineReadsBack)
{
    // Each of these characters takes three bytes in UTF-8, so the name alone is 777 bytes, and a
    // limit counted in characters would not keep the line short enough.
    std::wstring name(259, L'\u4e2d');
    LogHeader record = Header(2, L"/l/a.log", name.c_str(), 1.0, 2.0, 0);
    std::string line;
    ASSERT_TRUE(DBManager::FormatRecord(record, &line));
    EXPECT_LE(line.size(), static_cast<std::size_t>(DBManager::kMaxLineBytes));
    line.pop_back();
    LogHeader back;
    ASSERT_TRUE(DBManager::ParseRecord(XpUtf8::Decode(line), &back));
    EXPECT_STREQ(L"/l/a.log", back.path);
    // What comes back must be a beginning of the original name. A cut inside the three bytes of a
    // character would leave something else at the end.
    EXPECT_EQ(0, name.compare(0, std::wcslen(back.name), back.name));
}

TEST(DBManagerParse, BrokenLinesChangeNothing)
{
    const wchar_t* lines[] = {
        L"10,\"/a.log\",\"n\",\"1\",\"2\",\"0\"",       // no opening quote
        L"\"10\",\"/a.log\",\"n\",\"1\",\"2\",\"0",     // no closing quote
        L"\"x\",\"/a.log\",\"n\",\"1\",\"2\",\"0\"",    // flags not a number
        L"\"300\",\"/a.log\",\"n\",\"1\",\"2\",\"0\"",  // flags out of range
        L"\"10\",\"/a.log\",\"n\",\"1e\",\"2\",\"0\"",  // time not a number
        L"\"10\",\"/a.log\",\"n\",\"1\",\"2\",\"-5x\"", // bias not a number
        L"\"\"",                                        // one empty field
    };
    for (const wchar_t* line : lines)
    {
        // The record starts with recognisable values. Some lines go wrong only at the time or the
        // bias, after the path has been read, and even then the path must not have been stored.
        LogHeader record = Header(7, L"/kept.log", L"kept", 5.0, 6.0, 9);
        EXPECT_FALSE(DBManager::ParseRecord(line, &record)) << std::wstring(line).size();
        EXPECT_STREQ(L"/kept.log", record.path);
        EXPECT_EQ(9, record.bias);
    }
    LogHeader record;
    // With the leading slash this path has kMaxEscapedPath + 1 characters, one too many. The
    // second path has one p fewer and fits exactly.
    const std::wstring tooLong = L"\"1\",\"/" + std::wstring(DBManager::kMaxEscapedPath, L'p') +
                                 L"\",\"n\",\"1\",\"2\",\"0\"";
    EXPECT_FALSE(DBManager::ParseRecord(tooLong, &record));
    // The whole width the file stores reads back.
    const std::wstring longPath = L"\"1\",\"/" +
                                  std::wstring(DBManager::kMaxEscapedPath - 1, L'p') +
                                  L"\",\"n\",\"1\",\"2\",\"0\"";
    EXPECT_TRUE(DBManager::ParseRecord(longPath, &record));
    EXPECT_EQ(size_t(DBManager::kMaxEscapedPath), std::wcslen(record.path));
}

TEST(DBManagerParse, MissingLastFieldsKeepTheRecordsValues)
{
    // The bias of -540 is set beforehand. The line ends after five fields, so that value has to
    // remain while the other fields are overwritten.
    LogHeader record = Header(0, L"", L"", 0, 0, -540);
    ASSERT_TRUE(DBManager::ParseRecord(L"\"10\",\"/a\\\\b.log\",\"W\\,x\",\"39511.5\",\"39511.75\"",
                                       &record));
    EXPECT_EQ(10, record.flags);
    EXPECT_STREQ(L"/a\\b.log", record.path);
    EXPECT_STREQ(L"W,x", record.name);
    EXPECT_DOUBLE_EQ(39511.75, record.endTime);
    EXPECT_EQ(-540, record.bias);
}

// The load flags belong to the class and not to an object, so they outlive each DBManager.
// Resetting them before and after keeps one test's load from showing up in the next.
class DBManagerFile : public ::testing::Test
{
protected:
    void SetUp() override { DBManager::ResetLoadFlags(); }
    void TearDown() override { DBManager::ResetLoadFlags(); }

    XpString WriteLog(const std::string& name)
    {
        return folder.Write(name, "@Dodidor/ver1.0/wgs-84\n");
    }
    // The line keeps its newline, so results can be joined into a whole database file.
    std::string Line(const XpString& path, int bias)
    {
        LogHeader record = Header(10, path.GetString(), L"n", 39511.5, 39511.75, bias);
        std::string line;
        DBManager::FormatRecord(record, &line);
        return line;
    }

    TempFolder folder;
    // LoadAll takes this as its stop signal; it stays false here, so each load runs to its end.
    std::atomic<bool> cancel{false};
};

TEST_F(DBManagerFile, OpenCreatesAMissingFileAndLoadsNothing)
{
    DBManager database;
    const XpString path = Wide(folder.Path("logdb"));
    ASSERT_EQ(S_OK, database.Open(path.GetString()));
    EXPECT_TRUE(XpFileOperation::FileExists(path));
    // Starts at 7 to show that loading an empty database sets the count to 0 rather than leaving
    // it alone.
    unsigned count = 7;
    EXPECT_EQ(0, database.LoadAll(&count, cancel, nullptr));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(DBManager::IsLoadFinished());
}

TEST_F(DBManagerFile, OpenFailsWhereNoFileCanBeMade)
{
    DBManager database;
    // Capturing starts before Open so that the message goes into the string checked below and not
    // into the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(E_FAIL, database.Open(Wide(folder.Path("no/such/folder/logdb")).GetString()));
    // The interface says only that it failed; the diagnostic output says why.
    char why[80];
    std::snprintf(why, sizeof why, "cannot be opened (error 0x%X)",
                  static_cast<unsigned>(XP_E_CANNOT_WRITE));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(why), std::string::npos) << said;
    unsigned count = 0;
    // After a failed Open there is nothing to read, so loading reports failure as well instead of
    // an empty database.
    EXPECT_EQ(E_FAIL, database.LoadAll(&count, cancel, nullptr));
}

// The file holds five lines: two usable records, one whose log does not exist, and two that cannot
// be read. Loading goes on past each bad line, and the return value tells that a log was missing.
TEST_F(DBManagerFile, LoadSkipsMissingFilesAndBrokenLines)
{
    const XpString present = WriteLog("a.log");
    const XpString second = WriteLog("b.log");
    std::string text = Line(present, -540);
    text += "\"10\",\"" + folder.Path("gone.log") + "\",\"n\",\"1\",\"2\",\"0\"\n";
    text += "\"10\",broken\n";
    text += std::string(1200, 'x') + "\n";
    // This line also ends in \r\n, so the carriage return must not spoil the last field.
    text +=
        "\"2\",\"" + folder.Path("b.log") + "\",\"n\",\"1\",\"2\"\r\n"; // no bias: the one before
    const XpString path = folder.Write("logdb", text);

    DBManager database;
    ASSERT_EQ(S_OK, database.Open(path.GetString()));
    unsigned count = 0;
    EXPECT_EQ(DBManager::kLoadSomeMissing, database.LoadAll(&count, cancel, nullptr));
    EXPECT_EQ(2u, count);
    // Only the broken line and the 1200-character line count as skipped. The line for gone.log
    // parses properly and is reported through the return value instead.
    EXPECT_EQ(2, database.GetSkippedLineCount());
    ASSERT_EQ(2u, database.GetRecords().size());
    EXPECT_EQ(present, database.GetRecords()[0].GetPath());
    EXPECT_EQ(second, database.GetRecords()[1].GetPath());
    // The expected 0 is the bias on the gone.log line, not the -540 of the first loaded record.
    EXPECT_EQ(0, database.GetRecords()[1].bias);
}

TEST_F(DBManagerFile, BackupTakesTheNextFreeName)
{
    // The .log ending gives way to .bak, and when that name cannot be used a number in brackets
    // goes before the ending.
    const XpString log = folder.Write("trip.log", "A");
    XpString backup;
    ASSERT_TRUE(DBManager::MakeBackup(log, &backup));
    EXPECT_EQ(Wide(folder.Path("trip.bak")), backup);
    // A read-only backup is not replaced.
    ASSERT_EQ(0, ::chmod(folder.Path("trip.bak").c_str(), 0444));
    ASSERT_TRUE(DBManager::MakeBackup(log, &backup));
    EXPECT_EQ(Wide(folder.Path("trip(1).bak")), backup);
    EXPECT_EQ("A", ReadBytes(folder.Path("trip(1).bak")));
}

TEST_F(DBManagerFile, BackupNameIgnoresDotsInFolders)
{
    // The only dot is in the folder name. Looking for the ending in the whole path would cut it at
    // v1 and put the backup outside the folder.
    ASSERT_EQ(0, ::mkdir(folder.Path("v1.2").c_str(), 0777));
    const XpString log = folder.Write("v1.2/trip", "A");
    XpString backup;
    ASSERT_TRUE(DBManager::MakeBackup(log, &backup));
    EXPECT_EQ(Wide(folder.Path("v1.2/trip.bak")), backup);
}

} // namespace
