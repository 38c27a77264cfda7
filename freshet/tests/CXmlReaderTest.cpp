/*
 * Checks how CXmlReader turns key and value elements into a version, a title, settings or a list
 * of files to download. The Parse helper writes the text to a file and reads it with a new reader,
 * whose results the tests then take from reader_ and items_. Update-list mode is the default; one
 * test uses settings mode. Further tests cover hostile paths, external entities and extreme
 * nesting.
 */
#include <gtest/gtest.h>

#include "freshet/CXmlReader.h"
#include "support/UpdateFixture.h"

namespace
{

class CXmlReaderTest : public TemplateStoreTest
{
protected:
    bool Parse(const std::string& xml, int32_t mode = CXmlReader::MODE_UPDATE_LIST)
    {
        WriteFile(root_ / "list.xml", xml);
        // The list is emptied and the reader rebuilt for each document, so a value left from the
        // case before cannot make the next one pass.
        items_.clear();
        reader_ = std::make_unique<CXmlReader>(&items_, XpString(L"/store/Update"));
        return reader_->Parse(XpString((root_ / "list.xml").wstring().c_str()), mode);
    }
    std::vector<std::wstring> LocalPaths() const
    {
        std::vector<std::wstring> paths;
        for (const DownloadItem& item : items_)
            paths.push_back(item.localPath);
        return paths;
    }

    std::vector<DownloadItem> items_;
    // Declared after items_ and so destroyed before it: the reader was given a pointer to that
    // list.
    std::unique_ptr<CXmlReader> reader_;
};

// Keys pair with the element that ends right after them, whatever the element names.
TEST_F(CXmlReaderTest, PairsKeysWithTheNextElement)
{
    struct Case
    {
        const char* why;
        std::string xml;
        const wchar_t* version;
    };
    // In the comment row the chunks "1.0" and ".0.2" are joined to 1.0.0.2. In the CDATA row the
    // line breaks on both sides are dropped. In the last row <x/> is the element that ends right
    // after the key, so it uses the key up and the version stays empty.
    const Case cases[] = {
        {"plist form", "<plist><dict><key>version</key><string>1.0.0.2</string></dict></plist>",
         L"1.0.0.2"},
        {"upper-case key", "<r><KEY>version</KEY><v>1.0.0.3</v></r>", L"1.0.0.3"},
        {"keyword is a key", "<r><keyword>version</keyword><v>1.0.0.4</v></r>", L"1.0.0.4"},
        {"key text by prefix", "<r><key>versionInfo</key><v>1.0.0.5</v></r>", L"1.0.0.5"},
        {"key case", "<r><key>VERSION</key><v>1.0.0.6</v></r>", L"1.0.0.6"},
        {"split by a comment", "<r><key>version</key><v>1.0<!-- c -->.0.2</v></r>", L"1.0.0.2"},
        {"line break only chunk dropped", "<r><key>version</key><v>\n<![CDATA[1.0.0.7]]>\n</v></r>",
         L"1.0.0.7"},
        {"namespace prefix",
         "<p:r xmlns:p=\"urn:x\"><p:key>version</p:key><p:v>1.0.0.8</p:v></p:r>", L"1.0.0.8"},
        {"unpaired value", "<r><string>1.0.0.9</string></r>", L""},
        {"element between", "<r><key>version</key><x/><v>1.0.0.9</v></r>", L""},
    };
    for (const Case& c : cases)
    {
        // Parsing succeeds even where no version is found; a value without its key is no error.
        EXPECT_TRUE(Parse(c.xml)) << c.why;
        EXPECT_EQ(XpString(c.version), reader_->GetVersion()) << c.why;
    }
}

TEST_F(CXmlReaderTest, FileEntriesLandInsideTheWorkFolder)
{
    ASSERT_TRUE(Parse("<r><key>title</key><s>Maps</s>"
                      "<key>downloadurl</key><s>/cartela.html</s>"
                      "<key>downloadurl</key><s>/js/a b.js</s></r>"));
    EXPECT_EQ(XpString(L"Maps"), reader_->GetTitle());
    EXPECT_EQ(
        (std::vector<std::wstring>{L"/store/Update/cartela.html", L"/store/Update/js/a b.js"}),
        LocalPaths());
    // The remote path keeps its leading '/' and its space unescaped, just as the document has
    // them.
    EXPECT_EQ(L"/js/a b.js", items_[1].remotePath);
}

TEST_F(CXmlReaderTest, RefusesDocumentsItCannotTrust)
{
    // The paths fail on a ".." or "." step, a doubled '/', a start other than '/', a missing file
    // name and a tab. The cut-off document is refused although its one path is usable.
    const std::string cases[] = {
        "<r><key>downloadurl</key><s>/../evil</s></r>",
        "<r><key>downloadurl</key><s>/a/./b</s></r>",
        "<r><key>downloadurl</key><s>//etc/passwd</s></r>",
        "<r><key>downloadurl</key><s>C:/evil</s></r>",
        "<r><key>downloadurl</key><s>/a/</s></r>",
        "<r><key>downloadurl</key><s>/a\tb</s></r>",
        "<r><key>version</key><s>1.0</s><key>downloadurl</key><s>/a</s>", // cut off
        "",
    };
    for (const std::string& xml : cases)
        EXPECT_FALSE(Parse(xml)) << xml;
}

TEST_F(CXmlReaderTest, ExternalEntitiesAreNeverRead)
{
    WriteFile(root_ / "secret.txt", "secret");
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" +
                            (root_ / "secret.txt").string() +
                            "\">]>\n<r><key>version</key><v>&x;</v></r>";
    // The result is left unchecked, because refusing the document and dropping the entity are both
    // acceptable. What counts is that the file's text does not reach the version.
    Parse(xml);
    EXPECT_EQ(std::wstring::npos, std::wstring(reader_->GetVersion().View()).find(L"secret"));
}

TEST_F(CXmlReaderTest, SettingsFormKeepsAKeyOverAnEmptyValue)
{
    // Here the empty <s/> leaves the key waiting, so the next <s> supplies the server name. In
    // update-list mode an empty element uses the key up.
    ASSERT_TRUE(Parse("<r><key>servername</key><s/><s>update.example</s>"
                      "<key>port</key><i>8443</i><key>downloadurl</key><s>/t/</s></r>",
                      CXmlReader::MODE_SETTINGS));
    EXPECT_EQ(XpString(L"update.example"), reader_->GetSettings().servername);
    EXPECT_EQ(8443, reader_->GetSettings().port);
    EXPECT_EQ(XpString(L"/t/"), reader_->GetSettings().downloadurl);
    // In this mode downloadurl is a setting and adds no file to the list.
    EXPECT_TRUE(items_.empty());
}

TEST_F(CXmlReaderTest, DeepNestingDoesNotExhaustTheStack)
{
    // With 200000 open elements, a reader that called itself once per level would risk running out
    // of stack.
    std::string xml;
    for (int i = 0; i < 200000; ++i)
        xml += "<a>";
    xml += "<key>version</key><v>1.0.0.1</v>";
    for (int i = 0; i < 200000; ++i)
        xml += "</a>";
    EXPECT_TRUE(Parse(xml));
    EXPECT_EQ(XpString(L"1.0.0.1"), reader_->GetVersion());
}

} // namespace
