/*
 * Checks how texts are looked up in a strings file by slash-separated keys, how references between
 * texts are followed, and how formats are filled in. The first fixture loads a manager of its own;
 * the second also loads the same file into the application's manager, because the Xf functions
 * find their texts through the application object. A lookup that finds nothing gives an empty
 * text, not an error code.
 */
#include "shell/XfStringsManager.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/CfApplication.h"
#include "shell/XfStrings.h"
#include "shell/tests/support/AppTestFolder.h"

namespace
{

// A value that starts with ::/ names its target from the root; one with :: and no slash names a
// neighbour in its own dictionary. If that neighbour is missing, the dictionary's Other entry
// stands in: Errors/Other/Bar points to a missing Foo and yields "other text", while
// Errors/Neither/Bar finds neither and yields nothing.
const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>Strings</key><dict>
  <key>ApplicationName</key><string>Trailmark</string>
  <key>Alias</key><string>::/Strings/ApplicationName</string>
  <key>AliasOfAlias</key><string>::/Strings/Alias</string>
  <key>Named</key><dict><key>Name</key><string>Group text</string><key>Child</key><string>child</string></dict>
  <key>NoName</key><dict><key>Child</key><string>child</string></dict>
  <key>Number</key><integer>7</integer>
  <key>LoopA</key><string>::/Strings/LoopB</string>
  <key>LoopB</key><string>::/Strings/LoopA</string>
</dict>
<key>Top</key><string>::Sibling</string>
<key>Errors</key><dict><key>Normal</key><dict>
  <key>Bar</key><string>::Foo</string>
  <key>Foo</key><string>foo text</string>
  <key>Baz</key><string>::Missing</string>
</dict>
<key>Other</key><dict>
  <key>Bar</key><string>::Foo</string>
  <key>Other</key><string>other text</string>
</dict>
<key>Neither</key><dict><key>Bar</key><string>::Foo</string></dict>
</dict>
<key>GPSList</key><dict><key>unit</key><dict><key>speed</key><dict>
  <key>K</key><string>km/h</string>
  <key>M</key><string>::K</string>
  <key>Other</key><string>?</string>
</dict></dict></dict>
<key>StringFormat</key><dict>
  <key>File</key><string>Cannot save %s.</string>
  <key>Bias</key><string>%c%02d:%02d</string>
  <key>Empty</key><string></string>
</dict>
</dict></plist>)";

class XfStringsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file_ = folder_.Write("Strings.xml", kStrings);
        ASSERT_EQ(manager_.Load(XpString(XpStringA(file_.c_str()))), XP_S_OK);
    }

    std::wstring Text(const wchar_t* key) { return manager_.GetText(XpString(key)).GetString(); }

    AppTestFolder folder_;
    std::filesystem::path file_;
    XfStringsManager manager_;
};

TEST_F(XfStringsManagerTest, TextsAndReferences)
{
    // AliasOfAlias takes two steps, through Strings/Alias to Strings/ApplicationName. A key that
    // stops at a dictionary gives the text of its Name entry, so NoName is empty; a value that is
    // not a string, such as the integer 7, is empty too.
    const struct
    {
        const wchar_t* key;
        const wchar_t* text;
    } cases[] = {
        {L"Strings/ApplicationName", L"Trailmark"},
        {L"Strings/Alias", L"Trailmark"},
        {L"Strings/AliasOfAlias", L"Trailmark"},
        {L"Strings/Named", L"Group text"},
        {L"Strings/Named/Child", L"child"},
        {L"Strings/NoName", L""},
        {L"Strings/Number", L""},
        {L"Strings/Missing", L""},
        {L"Errors/Normal/Bar", L"foo text"},
        {L"Errors/Normal/Baz", L""},
        {L"Errors/Other/Bar", L"other text"},
        {L"Errors/Neither/Bar", L""},
        // A relative reference at a key without '/' is returned as it stands.
        {L"Top", L"::Sibling"},
        // A chain that comes back on itself ends empty instead of recursing for ever.
        {L"Strings/LoopA", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.key), std::wstring(c.text)) << c.key;
}

// M is itself a reference to K, so choices are resolved like other texts. N is not listed and gets
// the Other entry. With no Other, or with a key that leads to a string instead of a dictionary,
// the result is empty.
TEST_F(XfStringsManagerTest, ChoicesFallBackToOther)
{
    const XpString speed(L"GPSList/unit/speed");
    EXPECT_EQ(manager_.GetChoiceText(speed, XpString(L"K")), L"km/h");
    EXPECT_EQ(manager_.GetChoiceText(speed, XpString(L"M")), L"km/h");
    EXPECT_EQ(manager_.GetChoiceText(speed, XpString(L"N")), L"?");
    EXPECT_EQ(manager_.GetChoiceText(XpString(L"Errors/Neither"), XpString(L"X")), L"");
    EXPECT_EQ(manager_.GetChoiceText(XpString(L"Strings/ApplicationName"), XpString(L"K")), L"");
}

TEST_F(XfStringsManagerTest, FailedLoadLeavesNoTexts)
{
    // This manager was loaded in SetUp, so a failed reload must also drop the texts it had.
    EXPECT_NE(manager_.Load(XpString()), XP_S_OK);
    EXPECT_EQ(Text(L"Strings/ApplicationName"), L"");
    XfStringsManager other;
    EXPECT_NE(other.Load(XpString(XpStringA((folder_.Path() / "missing.xml").c_str()))), XP_S_OK);
    EXPECT_EQ(other.GetText(XpString(L"Strings/ApplicationName")), L"");
}

class XfStringsTest : public XfStringsManagerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it writes the file that the application's manager then
        // loads.
        XfStringsManagerTest::SetUp();
        XfSetApplication(new CfApplication());
        ASSERT_EQ(XfGetApplication()->GetStringsManager()->Load(XpString(XpStringA(file_.c_str()))),
                  XP_S_OK);
    }
    void TearDown() override { XfDestroyApplication(); }
};

TEST_F(XfStringsTest, LookupsGoThroughTheFrameworkObject)
{
    EXPECT_EQ(XfGetString(XpString(L"Strings/Alias")), L"Trailmark");
    EXPECT_EQ(XfGetChoiceString(XpString(L"GPSList/unit/speed"), XpString(L"N")), L"?");
    XfDestroyApplication();
    EXPECT_EQ(XfGetString(XpString(L"Strings/ApplicationName")), L"");
}

TEST_F(XfStringsTest, FormatsWithTheFilesConventions)
{
    EXPECT_EQ(XfFormatString(XpString(L"StringFormat/File"), XpString(L"a.log")),
              L"Cannot save a.log.");
    // The format pads numbers to two digits, so 9 and 0 become 09 and 00.
    EXPECT_EQ(XfFormatString(XpString(L"StringFormat/Bias"), L'+', 9, 0), L"+09:00");
    EXPECT_EQ(XfFormatString(XpString(L"StringFormat/Missing"), 1), L"");
    EXPECT_EQ(XfFormatString(XpString(L"StringFormat/Empty")), L"");
    // An argument of the wrong kind gives a marker, not undefined behaviour.
    EXPECT_NE(XfFormatString(XpString(L"StringFormat/File"), 12).Find(L"<!"), -1);
}

TEST_F(XfStringsTest, LongResultsAreCut)
{
    // Uncut, the text would have 12 + 5000 + 1 = 5013 characters; the result must stop at exactly
    // the limit.
    const std::wstring longName(5000, L'x');
    const XpString text = XfFormatString(XpString(L"StringFormat/File"), longName);
    EXPECT_EQ(text.GetLength(), kXfFormatMaxLength);
}

TEST_F(XfStringsTest, LoadStringsFailureLeavesOneEmptyManager)
{
    XfApplication* application = XfGetApplication();
    const XpString good(XpStringA(file_.c_str()));
    const XpString bad(XpStringA((folder_.Path() / "missing.xml").c_str()));
    EXPECT_EQ(application->LoadStrings({good, good}), XP_S_OK);
    EXPECT_EQ(application->GetStringsManagers().size(), 2u);
    // The good file comes first, so its texts are discarded although it loaded; one empty manager
    // stays, and lookups through it find nothing.
    EXPECT_NE(application->LoadStrings({good, bad}), XP_S_OK);
    ASSERT_EQ(application->GetStringsManagers().size(), 1u);
    EXPECT_EQ(XfGetString(XpString(L"Strings/ApplicationName")), L"");
}

} // namespace
