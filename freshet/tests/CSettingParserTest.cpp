/*
 * Checks how CSettingParser::AnalysisURL takes a server address apart. One call fills the
 * connection settings and the download item and cuts the address itself down to its path. The
 * first test compares these results for usable addresses, the second expects the refusal code 4
 * for unusable ones.
 */
#include <gtest/gtest.h>

#include "freshet/CSettingParser.h"
#include "support/UpdateFixture.h"

namespace
{

class CSettingParserTest : public TemplateStoreTest
{
};

TEST_F(CSettingParserTest, SplitsTheServerAddress)
{
    struct Case
    {
        const wchar_t* url;
        const wchar_t* scheme;
        const wchar_t* host;
        int32_t port;
        const wchar_t* object;
        const wchar_t* listRemote;
    };
    const Case cases[] = {
        {L"http://127.0.0.1:8080/templates/", L"http", L"127.0.0.1", 8080, L"/templates/",
         L"/templates/TemplateFileList.xml"},
        // Joined as they stand: without the final '/' the names run together.
        {L"http://S/templates", L"http", L"S", 80, L"/templates",
         L"/templatesTemplateFileList.xml"},
        {L"HTTPS://update.example", L"https", L"update.example", 443, L"/",
         L"/TemplateFileList.xml"},
        {L"https://user@update.example:8443/t/", L"https", L"update.example", 8443, L"/t/",
         L"/t/TemplateFileList.xml"},
        {L"http://[::1]:9000/t/", L"http", L"[::1]", 9000, L"/t/", L"/t/TemplateFileList.xml"},
    };
    for (const Case& c : cases)
    {
        XpString url(c.url);
        ConnectSettings settings;
        DownloadItem item;
        // The message builds the address anew from the case, because the call overwrites url.
        ASSERT_EQ(0, CSettingParser::AnalysisURL(url, &settings, &item)) << XpString(c.url);
        EXPECT_EQ(c.scheme, settings.scheme);
        EXPECT_EQ(c.host, settings.host);
        EXPECT_EQ(c.port, settings.port);
        // For the row with port 8443, url comes back as "/t/"; the user name before '@' shows up
        // in none of the compared parts.
        EXPECT_EQ(XpString(c.object), url);
        EXPECT_EQ(c.listRemote, item.remotePath);
        const fs::path local(item.localPath);
        // The folder alone is compared; the local file name is left open.
        EXPECT_EQ(Base() / "Update", local.parent_path());
    }
}

TEST_F(CSettingParserTest, RefusesUnusableAddresses)
{
    // Ports 0 and 65536 lie just outside the valid range of 1 to 65535.
    for (const wchar_t* text :
         {L"", L"update.example/t/", L"ftp://h/t/", L"http:///t/", L"http://h:0/",
          L"http://h:65536/", L"http://h:x/", L"http://[::1/"})
    {
        XpString url(text);
        ConnectSettings settings;
        DownloadItem item;
        EXPECT_EQ(4, CSettingParser::AnalysisURL(url, &settings, &item)) << url;
    }
}

} // namespace
