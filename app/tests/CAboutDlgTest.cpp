// The About box: its title from the strings file with the application name, its text the
// template filled with the name and the version, and where the version comes from (a
// "version.txt" beside the program, else the program's file version).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/stattext.h>

#include "app/CAboutDlg.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpSpecialFolder.h"
#include "foundation/XpSystemInfo.h"
#include "shell/CfApplication.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_CAboutDlgTest", WxTestEnvironment::WxChecks::FailTheTest));

std::filesystem::path VersionFile()
{
    const XpString folder = XpPathGetFolder(XpGetSpecialFolderPath(false, XP_FOLDER_PROGRAM_PATH));
    return std::filesystem::path(XpFileSys::Native(folder)) / "version.txt";
}

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), size_t(text.GetLength()));
}

class CAboutDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XfSetApplication(new CfApplication());
        XfGetApplication()->LoadStrings(
            {XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))});
        std::filesystem::remove(VersionFile());
    }
    void TearDown() override
    {
        std::filesystem::remove(VersionFile());
        XfDestroyApplication();
    }
};

TEST_F(CAboutDlgTest, TitleAndTextNameTheApplicationAndTheVersionBesideTheProgramOrOfIt)
{
    const std::wstring fileVersion = W(XpGetModuleFileVersion(nullptr));
    ASSERT_FALSE(fileVersion.empty());
    struct Case
    {
        const char* what;
        bool write;
        const char* content;
        std::wstring expected;
    };
    const Case cases[] = {
        {"no file", false, "", fileVersion},
        {"first line", true, "2.1.7 beta\nsecond line\n", L"2.1.7 beta"},
        {"empty first line", true, "\n2.0\n", fileVersion},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(VersionFile());
        if (c.write)
            std::ofstream(VersionFile()) << c.content;
        EXPECT_EQ(c.expected, W(CAboutDlg::ReadVersionText()));
    }

    // One test: the version file beside the program is shared by everything in it.
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    std::ofstream(VersionFile()) << "3.4.5\n";
    CAboutDlg about(nullptr);
    EXPECT_EQ(wxString("About Trailmark"), about.GetTitle());
    auto* text = dynamic_cast<wxStaticText*>(about.FindWindow(CAboutDlg::kIdText));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(wxString("Trailmark\nVersion 3.4.5"), text->GetLabel());
    ASSERT_NE(about.FindWindow(CAboutDlg::kIdIcon), nullptr);
    // The text is laid out whole.
    EXPECT_GE(text->GetSize().x, text->GetBestSize().x);
    EXPECT_GE(text->GetSize().y, text->GetBestSize().y);
}

} // namespace
