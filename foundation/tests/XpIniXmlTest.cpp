/*
 * Checks how a dict is written as a plist document and read back, as text, as a file and through a
 * clipboard hook. Most tests build a dict or a document, pass it through a save or load call, and
 * look at the result code and the surviving entries. Loading is lenient about the text of single
 * values but strict about structure, and a failed load can still leave the entries read before the
 * error. The locale and the clipboard hook are shared by the whole process, so tests that change
 * them have to put them back.
 */
#include "foundation/XpIniXml.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "foundation/XpFileFault.h"
#include "foundation/XpIniDict.h"
#include "foundation/XpIniMemChunk.h"
#include "foundation/XpMemoryFile.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace fs = std::filesystem;

namespace
{

XpString S(const wchar_t* text)
{
    return XpString(text);
}

// Keeps the low byte of each unit and encodes nothing, so the result suits the searches for plain
// ASCII fragments made here.
std::string Utf8Of(const XpString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text.GetString()[i]);
    return out;
}

// The body lands inside the root dict, so callers pass only key and value pairs. Tests of the
// outer structure write out the full document instead.
XpString Plist(const wchar_t* body)
{
    XpString text(L"<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>");
    text += body;
    text += L"</dict></plist>";
    return text;
}

class XpIniXmlTest : public ::testing::Test
{
protected:
    void SetUp() override { dir_ = folder_.Native(); }
    // The locale belongs to the process, and a test may stop early on a failed ASSERT. Resetting
    // it here keeps a decimal comma from leaking into later tests.
    void TearDown() override { setlocale(LC_ALL, "C"); }
    XpString PathOf(const char* name) const { return XpString((dir_ / name).wstring().c_str()); }

    XpTestFolder folder_;
    fs::path dir_;
};

// The entries are added as b, a and must come out as a, b.
TEST_F(XpIniXmlTest, WritesEntriesInKeyOrderWithTheirForms)
{
    XpIniDict dict;
    dict.AddElement(S(L"b"), XP_INI_INT, {-5, nullptr});
    dict.AddElement(S(L"a"), XP_INI_BOOL, {1, nullptr});
    XpString text;
    ASSERT_EQ(dict.SaveText(&text), XP_S_OK);
    std::string xml = Utf8Of(text);
    // The search text stops after the element name, so it does not depend on how the empty element
    // is closed.
    EXPECT_NE(xml.find("<key>a</key><true"), std::string::npos) << xml;
    EXPECT_LT(xml.find("<key>a</key>"), xml.find("<key>b</key><integer>-5</integer>")) << xml;
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
}

// Uses values that break easily: the smallest 64-bit integer, text with markup characters and
// umlauts, bytes with a leading zero, a date that was never set and an empty string in an array.
TEST_F(XpIniXmlTest, EveryKindRoundTripsThroughAFile)
{
    XpIniDict dict;
    dict.AddElement(S(L"Bool"), XP_INI_BOOL, {0, nullptr});
    dict.AddElement(S(L"Int"), XP_INI_INT, {INT64_MIN, nullptr});
    dict.AddElement(S(L"Real"), XP_INI_REAL);
    dict.GetElement(S(L"Real"))->SetReal(-12.25);
    dict.AddElement(S(L"Text"), XP_INI_STRING, {0, L"<Grüße & \"quotes\">"});
    dict.AddElement(S(L"Data"), XP_INI_MEMCHUNK);
    // The zero in front would end a C string at once, and AB is negative where char is signed.
    char bytes[] = {0, static_cast<char>(0xAB), 0x7f};
    XpMemoryFile source(bytes, sizeof bytes, false);
    dict.GetElement(S(L"Data"))->SetMemChunk(source, 0, XP_INI_TO_END);
    // The source is reset before the save, so the bytes in the file must come from the chunk
    // itself.
    source.Reset();
    dict.AddElement(S(L"Date"), XP_INI_DATE);
    dict.GetElement(S(L"Date"))->SetDate(XpDateTime(2008, 5, 12, 13, 45, 7));
    // No date is set on this one. It still has to be saved and loaded as an entry, and come back
    // invalid.
    dict.AddElement(S(L"NoDate"), XP_INI_DATE);
    dict.AddElement(S(L"List"), XP_INI_ARRAY);
    dict.AddElement(S(L"List/-1"), XP_INI_DICT);
    // The dict appended just before is item 0 of the list, so the path can go straight through it.
    dict.AddElement(S(L"List/0/inner"), XP_INI_STRING, {0, L"deep"});
    dict.AddElement(S(L"List/-1"), XP_INI_STRING, {0, L""});

    const XpString file = PathOf("doc.plist");
    ASSERT_EQ(dict.SaveFile(file), XP_S_OK);
    std::ifstream in(fs::path(dir_ / "doc.plist"));
    std::stringstream raw;
    raw << in.rdbuf();
    // Data is written as lowercase hex, two digits a byte: 00, AB, 7F give 00ab7f.
    EXPECT_NE(raw.str().find("<data>00ab7f</data>"), std::string::npos) << raw.str();
    // Dates are written with colons between year, month and day, not with hyphens.
    EXPECT_NE(raw.str().find("2008:05:12T13:45:07Z"), std::string::npos);

    XpIniDict back;
    ASSERT_EQ(back.LoadFile(file), XP_S_OK);
    // Stops here if an entry was lost, because the lines below dereference the nodes without a
    // null check.
    ASSERT_EQ(back.GetCount(), dict.GetCount());
    int64_t n = 0;
    back.GetElement(S(L"Int"))->GetInt64(&n);
    EXPECT_EQ(n, INT64_MIN);
    double real = 0;
    back.GetElement(S(L"Real"))->GetReal(&real);
    EXPECT_EQ(real, -12.25);
    XpString text;
    back.GetElement(S(L"Text"))->GetString(&text);
    EXPECT_EQ(text, S(L"<Grüße & \"quotes\">"));
    // The cast is unchecked and relies on the loader having made a chunk out of the data element.
    auto* chunk = static_cast<XpIniMemChunk*>(back.GetElement(S(L"Data")));
    ASSERT_EQ(chunk->Size(), 3u);
    // Without the cast a signed char would compare as -85 instead of 171.
    EXPECT_EQ(static_cast<unsigned char>(chunk->Bytes()[1]), 0xAB);
    XpDateTime date;
    back.GetElement(S(L"Date"))->GetDate(&date);
    EXPECT_TRUE(date.IsValid());
    EXPECT_EQ(date.GetYear(), 2008);
    EXPECT_EQ(date.GetSecond(), 7);
    back.GetElement(S(L"NoDate"))->GetDate(&date);
    EXPECT_FALSE(date.IsValid());
    back.GetElement(S(L"List/0/inner"))->GetString(&text);
    EXPECT_EQ(text, S(L"deep"));
    EXPECT_EQ(back.GetElement(S(L"List"))->GetCount(), 2);
}

TEST_F(XpIniXmlTest, ValueTextsAreReadLeniently)
{
    struct Case
    {
        const wchar_t* element;
        const char* expectHex; // data
    };
    XpIniDict dict;
    // Hex digits are paired from the left and an odd one at the end is dropped: abc gives the
    // single byte AB, and a alone gives none. The integer skips the leading space and stops at the
    // x, which leaves -17. Dates are accepted with hyphens as well as colons.
    ASSERT_EQ(dict.LoadText(Plist(L"<key>d1</key><data>00AB</data>"
                                  L"<key>d2</key><data>abc</data>"
                                  L"<key>d3</key><data>a</data>"
                                  L"<key>date1</key><date>2008-05-12T13:45:07Z</date>"
                                  L"<key>date2</key><date>0099:05:12T13:45:07Z</date>"
                                  L"<key>date3</key><date>2008:05</date>"
                                  L"<key>i</key><integer> -17xyz</integer>"
                                  L"<key>i0</key><integer/>"
                                  L"<key>s</key><string/>")),
              XP_S_OK);
    auto bytesOf = [&](const wchar_t* key)
    {
        auto* chunk = static_cast<XpIniMemChunk*>(dict.GetElement(S(key)));
        // An empty chunk may have no buffer, hence the fallback to an empty literal. Passing the
        // size keeps zero bytes in the string.
        return std::string(chunk->Bytes() ? chunk->Bytes() : "", chunk->Size());
    };
    // The length is given because the literal starts with a zero byte and would otherwise make an
    // empty string.
    EXPECT_EQ(bytesOf(L"d1"), std::string("\x00\xab", 2));
    EXPECT_EQ(bytesOf(L"d2"), std::string("\xab"));
    EXPECT_EQ(bytesOf(L"d3"), std::string());
    XpDateTime date;
    dict.GetElement(S(L"date1"))->GetDate(&date);
    EXPECT_TRUE(date.IsValid());
    EXPECT_EQ(date.GetMinute(), 45);
    dict.GetElement(S(L"date2"))->GetDate(&date);
    EXPECT_FALSE(date.IsValid()) << "a year below 100";
    dict.GetElement(S(L"date3"))->GetDate(&date);
    EXPECT_FALSE(date.IsValid()) << "a date that ends early";
    int64_t n = 0;
    dict.GetElement(S(L"i"))->GetInt64(&n);
    EXPECT_EQ(n, -17);
    // n still holds -17 from the line before, so a 0 shows that the empty element really supplied
    // a value.
    dict.GetElement(S(L"i0"))->GetInt64(&n);
    EXPECT_EQ(n, 0);
    // Starts non-empty for the same reason: the getter has to clear it.
    XpString text(L"x");
    dict.GetElement(S(L"s"))->GetString(&text);
    EXPECT_TRUE(text.IsEmpty());
}

// Writing uses the decimal sign of the current locale, while reading has to take a point or a
// comma whatever the locale is. One dict is saved twice, so the two texts differ only through the
// locale.
TEST_F(XpIniXmlTest, RealsFollowTheLocaleAndReadUnderEither)
{
    XpIniDict dict;
    dict.AddElement(S(L"r"), XP_INI_REAL);
    dict.GetElement(S(L"r"))->SetReal(0.5);
    XpString text;
    ASSERT_EQ(dict.SaveText(&text), XP_S_OK);
    EXPECT_NE(Utf8Of(text).find("<real>0.5</real>"), std::string::npos);

    // setlocale returns null when the locale is not installed and then leaves the current one in
    // place, so there is nothing to compare.
    if (!setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    XpString comma;
    ASSERT_EQ(dict.SaveText(&comma), XP_S_OK);
    EXPECT_NE(Utf8Of(comma).find("<real>0,5</real>"), std::string::npos);
    for (const XpString* form : {&text, &comma})
    {
        XpIniDict back;
        ASSERT_EQ(back.LoadText(*form), XP_S_OK);
        double value = 0;
        back.GetElement(S(L"r"))->GetReal(&value);
        EXPECT_EQ(value, 0.5);
    }
    // Now the opposite mix: text written with a comma is read where the point is the decimal sign.
    setlocale(LC_ALL, "C");
    XpIniDict back;
    ASSERT_EQ(back.LoadText(comma), XP_S_OK);
    double value = 0;
    back.GetElement(S(L"r"))->GetReal(&value);
    EXPECT_EQ(value, 0.5);
}

// Compares with EXPECT_EQ and no tolerance, so the saved text must carry enough digits to restore
// the same double.
TEST_F(XpIniXmlTest, RealsReadBackExactlyWhateverTheirSize)
{
    // Includes 1/3, which has no finite decimal or binary form, the smallest positive double at
    // 4.9e-324 and the largest finite one.
    const double values[] = {3e225,
                             -3e225,
                             1e-20,
                             -1e-20,
                             0.1,
                             -12.25,
                             1.0 / 3,
                             4.9e-324,
                             1.7976931348623157e308,
                             123456789012345678.0};
    XpIniDict dict;
    for (size_t i = 0; i < std::size(values); ++i)
    {
        XpString key;
        // The keys are r0 to r9, and the second loop rebuilds them to find each value by name, not
        // by position.
        key.Format(L"r%d", static_cast<int>(i));
        dict.AddElement(key, XP_INI_REAL);
        dict.GetElement(key)->SetReal(values[i]);
    }
    dict.AddElement(S(L"inf"), XP_INI_REAL);
    dict.GetElement(S(L"inf"))->SetReal(-std::numeric_limits<double>::infinity());
    dict.AddElement(S(L"nan"), XP_INI_REAL);
    dict.GetElement(S(L"nan"))->SetReal(std::numeric_limits<double>::quiet_NaN());
    XpString text;
    ASSERT_EQ(dict.SaveText(&text), XP_S_OK);

    XpIniDict back;
    ASSERT_EQ(back.LoadText(text), XP_S_OK);
    for (size_t i = 0; i < std::size(values); ++i)
    {
        XpString key;
        key.Format(L"r%d", static_cast<int>(i));
        double value = 0;
        back.GetElement(key)->GetReal(&value);
        EXPECT_EQ(value, values[i]) << Utf8Of(text);
    }
    double value = 0;
    back.GetElement(S(L"inf"))->GetReal(&value);
    EXPECT_EQ(value, -std::numeric_limits<double>::infinity());
    back.GetElement(S(L"nan"))->GetReal(&value);
    // NaN is not equal even to itself, so it needs isnan where the others use a comparison.
    EXPECT_TRUE(std::isnan(value));
}

// Each case gives a document, the code the load must return and the number of entries left
// afterwards. Unknown value elements, repeated keys and a key without a value cost only that
// entry, while stray text or an empty key stops the load.
TEST_F(XpIniXmlTest, StructureRulesAndTheirCodes)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        XpError expected;
        // Checked after failures too: stray text after the first entry returns
        // XP_E_PLIST_STRUCTURE, yet that entry stays and the count is 1.
        int count;
    } cases[] = {
        {"not xml", L"this is not xml <", XP_E_PLIST_LOAD, 0},
        {"wrong root", L"<?xml version=\"1.0\"?><root><dict/></root>", XP_E_PLIST_STRUCTURE, 0},
        {"no dict", L"<plist><array/></plist>", XP_E_PLIST_STRUCTURE, 0},
        {"duplicate key keeps the first",
         L"<plist><dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict></"
         L"plist>",
         XP_S_OK, 1},
        {"comments anywhere",
         L"<plist><!--a--><dict><!--b--><key>k</key><!--c--><true/><!--d--></dict></plist>",
         XP_S_OK, 1},
        {"unknown value element is left out",
         L"<plist><dict><key>a</key><blob/><key>b</key><true/></dict></plist>", XP_S_OK, 1},
        {"text where a key belongs ends the load",
         L"<plist><dict><key>a</key><true/>stray<key>b</key><true/></dict></plist>",
         XP_E_PLIST_STRUCTURE, 1},
        {"empty key ends the load", L"<plist><dict><key></key><true/></dict></plist>",
         XP_E_PLIST_STRUCTURE, 0},
        {"key without value is dropped",
         L"<plist><dict><key>a</key><true/><key>b</key></dict></plist>", XP_S_OK, 1},
        {"entities are not expanded",
         L"<!DOCTYPE p [<!ENTITY x "
         L"\"boom\">]><plist><dict><key>a</key><string>&x;</string></dict></plist>",
         XP_S_OK, 1},
    };
    for (const Case& c : cases)
    {
        // A new dict for each case, so no count includes entries from the one before.
        XpIniDict dict;
        EXPECT_EQ(dict.LoadText(XpString(c.text)), c.expected) << c.name;
        EXPECT_EQ(dict.GetCount(), c.count) << c.name;
    }
    XpIniDict dict;
    // The table shows that one of the two entries survived but not which, so the value is read
    // here: 1 is the first.
    dict.LoadText(XpString(L"<plist><dict><key>k</key><integer>1</integer><key>k</key><integer>2</"
                           L"integer></dict></plist>"));
    int64_t n = 0;
    dict.GetElement(S(L"k"))->GetInt64(&n);
    EXPECT_EQ(n, 1);
    dict.LoadText(
        XpString(L"<!DOCTYPE p [<!ENTITY x "
                 L"\"boom\">]><plist><dict><key>a</key><string>&x;</string></dict></plist>"));
    XpString text;
    dict.GetElement(S(L"a"))->GetString(&text);
    // Find returns -1 when nothing matches: the entry exists, but the replacement text of the
    // entity did not get into it.
    EXPECT_EQ(text.Find(L"boom"), -1);
}

// In AddElement a slash separates path steps, so a key of a/planted taken as a path would put a
// string into the dict a. The loader must drop such an entry and still return XP_S_OK.
TEST_F(XpIniXmlTest, AKeyWithASlashNeverReachesAnotherDict)
{
    XpIniDict dict;
    ASSERT_EQ(dict.LoadText(Plist(L"<key>a</key><dict><key>inner</key><true/></dict>"
                                  L"<key>a/planted</key><string>evil</string>"
                                  L"<key>after</key><true/>")),
              XP_S_OK);
    // Only inner is counted, so nothing was added to the nested dict.
    EXPECT_EQ(dict.GetElement(S(L"a"))->GetCount(), 1);
    EXPECT_EQ(dict.GetElement(S(L"a/planted")), nullptr);
    EXPECT_NE(dict.GetElement(S(L"after")), nullptr) << "reading goes on after the dropped entry";
}

// With 100000 nested arrays, a reader that called itself once a level without a limit could run
// out of stack. The load has to come back with a structure error instead.
TEST_F(XpIniXmlTest, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    std::wstring body = L"<plist><dict><key>k</key>";
    for (int i = 0; i < 100000; ++i)
        body += L"<array>";
    for (int i = 0; i < 100000; ++i)
        body += L"</array>";
    body += L"</dict></plist>";
    XpIniDict dict;
    EXPECT_EQ(dict.LoadText(XpString(body.c_str())), XP_E_PLIST_STRUCTURE);

    // 100 levels are still accepted, so the limit lies somewhere between the two. The same dict is
    // used again, which shows that a refused load does not block the next one.
    std::wstring fine = L"<plist><dict><key>k</key>";
    for (int i = 0; i < 100; ++i)
        fine += L"<array>";
    for (int i = 0; i < 100; ++i)
        fine += L"</array>";
    fine += L"</dict></plist>";
    EXPECT_EQ(dict.LoadText(XpString(fine.c_str())), XP_S_OK);
}

TEST_F(XpIniXmlTest, FileErrorsAreTheFilesOwn)
{
    XpIniDict dict;
    // A file that cannot be found gives the file error, not the XML one; the XML code is for a
    // file that was read but does not parse.
    EXPECT_EQ(dict.LoadFile(PathOf("missing.plist")), XP_E_FILE_NOT_FOUND);
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before it is loaded.
    std::ofstream(dir_ / "junk.plist") << "not xml at all <<<";
    EXPECT_EQ(dict.LoadFile(PathOf("junk.plist")), XP_E_PLIST_LOAD);
}

TEST_F(XpIniXmlTest, AFailedSaveLeavesTheOldFile)
{
    XpIniDict dict;
    dict.AddElement(S(L"v"), XP_INI_INT, {1, nullptr});
    const XpString file = PathOf("keep.plist");
    ASSERT_EQ(dict.SaveFile(file), XP_S_OK);
    // Changes only the value in memory; the file still holds 1 until a save succeeds.
    dict.GetElement(S(L"v"))->SetInt64(2);
    {
        // Makes the save fail with ENOSPC, which has to arrive as XP_E_DISK_FULL. The inner block
        // ends the life of this object before the file is loaded again.
        XpFileFault diskFull(XpFileCall::Write, ENOSPC);
        EXPECT_EQ(dict.SaveFile(file), XP_E_DISK_FULL);
    }
    XpIniDict back;
    ASSERT_EQ(back.LoadFile(file), XP_S_OK);
    int64_t n = 0;
    back.GetElement(S(L"v"))->GetInt64(&n);
    // The old value shows that the failed save did not touch the existing file.
    EXPECT_EQ(n, 1);
    int files = 0;
    // Adds one for each regular file, so a leftover from the failed save would make the count 2.
    for (const auto& entry : fs::directory_iterator(dir_))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

// Stands in for the clipboard with a single slot that knows one format. Setting text in another
// format empties the slot and still reports success, so a later read fails.
class FakeClipboard : public IXpIniClipboard
{
public:
    bool GetText(const XpString& format, XpString* text) override
    {
        // An empty slot counts as no text, and the caller's string is left as it was when false is
        // returned.
        if (format != S(L"ContentInfoXML") || held_.IsEmpty())
            return false;
        *text = held_;
        return true;
    }
    bool SetText(const XpString& format, const XpString& text) override
    {
        held_ = format == S(L"ContentInfoXML") ? text : XpString();
        return true;
    }
    XpString held_;
};

// Copying saves the dict to the hook and pasting loads it back, so k has to turn up in a second
// dict. Without a hook, or when the hook has no text in the asked format, the result is
// XP_E_GENERIC.
TEST_F(XpIniXmlTest, ClipboardGoesThroughTheInstalledHook)
{
    XpIniDict dict;
    dict.AddElement(S(L"k"), XP_INI_STRING, {0, L"v"});
    EXPECT_EQ(dict.CopyToClipboard(S(L"ContentInfoXML")), XP_E_GENERIC) << "no clipboard installed";
    FakeClipboard clipboard;
    // The hook is set on the class, not on one dict, so the second dict below uses it as well.
    XpIniDict::SetClipboard(&clipboard);
    EXPECT_EQ(dict.CopyToClipboard(S(L"ContentInfoXML")), XP_S_OK);
    XpIniDict back;
    EXPECT_EQ(back.PasteFromClipboard(S(L"Other")), XP_E_GENERIC);
    EXPECT_EQ(back.PasteFromClipboard(S(L"ContentInfoXML")), XP_S_OK);
    EXPECT_NE(back.GetElement(S(L"k")), nullptr);
    // The fake is a local object, so the hook must be cleared before it goes out of scope or the
    // class would keep a dangling pointer.
    XpIniDict::SetClipboard(nullptr);
}

} // namespace
