/*
 * Checks how command-line parameters are sorted into a file list, a drive, a parent window handle
 * and option flags. A switch that needs a value claims the next free plain parameter, and the
 * plain ones left over become files. A contents list named after the input switch is expanded
 * during parsing into the files of its selected entries, while its removal is a separate, later
 * call to DeleteInputList. StartupFileFlags is shared state outside the parsed object, so the
 * fixture clears it before each test. Tests that depend on files existing create them in a
 * temporary AppTestFolder.
 */
#include "shell/CMurCmdLineInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/XpFileSys.h"
#include "shell/StartupFileFlags.h"
#include "shell/tests/support/AppTestFolder.h"

namespace
{

std::vector<XpString> Args(std::initializer_list<const wchar_t*> texts)
{
    std::vector<XpString> args;
    for (const wchar_t* text : texts)
        args.push_back(XpString(text));
    return args;
}

std::vector<std::wstring> Wide(const std::vector<XpString>& files)
{
    // Turned into standard strings so the lists can be compared with wide literals in a single
    // check.
    std::vector<std::wstring> out;
    for (const XpString& file : files)
        out.emplace_back(file.GetString());
    return out;
}

// Group 0: e0 selected with two files, e1 not selected; group 1: e0 without "Selected",
// e1 selected.
const char kContentsList[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>XMLFileType</key><string>ContentInfoXML</string>
<key>ContentsGroupList</key><array>
 <dict><key>ContentsList</key><array>
  <dict><key>Files</key><array><string>/p/g0e0.jpg</string><string>/p/g0e0.thm</string></array><key>Selected</key><true/></dict>
  <dict><key>Files</key><array><string>/p/g0e1.jpg</string></array><key>Selected</key><false/></dict>
 </array></dict>
 <dict><key>ContentsList</key><array>
  <dict><key>Files</key><array><string>/p/g1e0.jpg</string></array></dict>
  <dict><key>Files</key><array><string>/p/g1e1.jpg</string></array><key>Selected</key><true/></dict>
 </array></dict>
</array></dict></plist>)";

class CMurCmdLineInfoTest : public ::testing::Test
{
protected:
    // Parsing an input switch sets bits here that would otherwise carry over and let a later test
    // pass for the wrong reason.
    void SetUp() override { StartupFileFlags = 0; }
};

TEST_F(CMurCmdLineInfoTest, SwitchesTakeTheNextFreePlainParameter)
{
    struct Case
    {
        std::vector<XpString> args;
        std::vector<std::wstring> files;
        std::wstring drive;
        uintptr_t parent;
        bool autoImport;
        bool removeGps;
    };
    // Switches are accepted with one or two dashes and in any case, and an unknown one is dropped
    // without becoming a file. A value that is already set is kept: the second -drive finds d1 in
    // place, so d2 stays a plain parameter and ends up in the file list.
    const Case cases[] = {
        {Args({L"a.jpg", L"b.jpg"}), {L"a.jpg", L"b.jpg"}, L"", 0, false, false},
        {Args({L"-drive", L"/media/gps", L"x.jpg"}), {L"x.jpg"}, L"/media/gps", 0, false, false},
        {Args({L"--DRIVE", L"/m"}), {}, L"/m", 0, false, false},
        {Args({L"-autoimport"}), {}, L"", 0, true, false},
        {Args({L"-removegps", L"/home/u/a.jpg"}), {L"/home/u/a.jpg"}, L"", 0, false, true},
        {Args({L"-parentwindow", L"00A1B2C3", L"y.jpg"}), {L"y.jpg"}, L"", 0xA1B2C3, false, false},
        // A text that is no handle is used up and the handle stays null, so the next
        // plain parameter is read as the handle too.
        {Args({L"-parentwindow", L"z.jpg", L"1f", L"w.jpg"}), {L"w.jpg"}, L"", 0x1F, false, false},
        {Args({L"-bogus", L"x.jpg"}), {L"x.jpg"}, L"", 0, false, false},
        // '/' starts a path here, never a switch.
        {Args({L"/drive", L"/x.jpg"}), {L"/drive", L"/x.jpg"}, L"", 0, false, false},
        {Args({L"-drive", L"d1", L"-drive", L"d2"}), {L"d2"}, L"d1", 0, false, false},
    };
    for (const Case& c : cases)
    {
        CMurCmdLineInfo info;
        info.ParseCommandLine(c.args);
        EXPECT_EQ(Wide(info.GetFiles()), c.files);
        EXPECT_EQ(std::wstring(info.GetDrive().GetString()), c.drive);
        EXPECT_EQ(info.GetParentWindow(), c.parent);
        EXPECT_EQ(info.HasAutoImport(), c.autoImport);
        EXPECT_EQ(info.HasRemoveGPS(), c.removeGps);
    }
}

TEST_F(CMurCmdLineInfoTest, WindowHandleNeedsHexadecimalOnly)
{
    EXPECT_EQ(CMurCmdLineInfo::ParseWindowHandle(XpString(L"0x10")), uintptr_t(0x10));
    // One wrong character voids the whole text; the leading 12 is not used on its own.
    EXPECT_EQ(CMurCmdLineInfo::ParseWindowHandle(XpString(L"12g")), uintptr_t(0));
    EXPECT_EQ(CMurCmdLineInfo::ParseWindowHandle(XpString(L"")), uintptr_t(0));
    // Seventeen hexadecimal digits do not fit in 64 bits, and the answer is 0 rather than a handle
    // with its top digits cut off.
    EXPECT_EQ(CMurCmdLineInfo::ParseWindowHandle(XpString(L"11112222333344445")), uintptr_t(0));
}

TEST_F(CMurCmdLineInfoTest, InputListAddsSelectedFilesInOrderAndIsRemoved)
{
    AppTestFolder folder;
    const auto list = folder.Write("list.xml", kContentsList);
    CMurCmdLineInfo info;
    info.ParseCommandLine(std::vector<XpString>{XpString(L"a.jpg"), XpString(L"-Input"),
                                                XpString(XpStringA(list.c_str())),
                                                XpString(L"b.jpg")});
    // The files of the list take the place of the switch, between a.jpg and b.jpg. Only the first
    // file of a selected entry is used, so g0e0.thm is left out, and g1e0 is missing because an
    // entry without a Selected key counts as not selected.
    const std::vector<std::wstring> expected = {L"a.jpg", L"/p/g0e0.jpg", L"/p/g1e1.jpg", L"b.jpg"};
    EXPECT_EQ(Wide(info.GetFiles()), expected);
    EXPECT_TRUE(info.HasInput());
    // The list goes only once its pictures were handed on.
    EXPECT_TRUE(std::filesystem::exists(list));
    info.DeleteInputList();
    EXPECT_FALSE(std::filesystem::exists(list));
    // Compared under the mask, so other bits in the shared flags do not matter.
    EXPECT_EQ(StartupFileFlags & kStartupFilesNamed, kStartupFilesNamed);
}

TEST_F(CMurCmdLineInfoTest, InputWithoutListStillMarksFilesNamed)
{
    CMurCmdLineInfo info;
    // The switch comes last and has no value, so the flag must be set by the switch itself and not
    // by reading a list.
    info.ParseCommandLine(Args({L"--input"}));
    EXPECT_TRUE(info.GetFiles().empty());
    EXPECT_EQ(StartupFileFlags & kStartupFilesNamed, kStartupFilesNamed);
}

// A parameter after "input" that is not a contents list (a mistyped picture, say) must
// not be deleted.
TEST_F(CMurCmdLineInfoTest, InputNamingAnotherFileLeavesItAlone)
{
    AppTestFolder folder;
    const auto picture = folder.Write("photo.jpg", "\xFF\xD8\xFF\xE0 not a list");
    // The harder of the two: a well-formed property list that lacks the ContentInfoXML file type,
    // so being readable XML is not enough to be taken for a contents list.
    const auto plist =
        folder.Write("other.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                    "<key>Name</key><string>x</string></dict></plist>");
    for (const auto& file : {picture, plist})
    {
        CMurCmdLineInfo info;
        info.ParseCommandLine(
            std::vector<XpString>{XpString(L"-input"), XpString(XpStringA(file.c_str()))});
        // Has to do nothing here, because neither file was accepted as a list during parsing.
        info.DeleteInputList();
        EXPECT_TRUE(info.GetFiles().empty());
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
}

// A shell pattern hands over whatever the folder holds: names that look like switches
// are files, and no contents list is read or removed unless it was meant as one.
TEST_F(CMurCmdLineInfoTest, NamesThatLookLikeSwitchesAreFilesWhereMeant)
{
    AppTestFolder folder;
    folder.Write("-input", "a picture named like a switch");
    folder.Write("-lead.jpg", "a picture named like a switch");
    const auto list = folder.Write("album.xml", kContentsList);
    folder.Write("photo.jpg", "a picture");
    const auto cwd = std::filesystem::current_path();
    // The names in the cases are relative, and whether one that starts with a dash counts as a
    // file can depend on it existing, so the parser has to look in this folder.
    std::filesystem::current_path(folder.Path());
    struct Case
    {
        std::vector<XpString> args;
        std::vector<std::wstring> files;
        bool input;
    };
    // After -RemoveGPS the remaining names are files, even -input, so album.xml is listed rather
    // than read. A bare -- has the same effect on what follows it. With neither in front, a dashed
    // name is kept only if such a file exists: -lead.jpg stays and -missing.jpg is dropped.
    const Case cases[] = {
        {Args({L"-RemoveGPS", L"-input", L"-lead.jpg", L"album.xml", L"photo.jpg"}),
         {L"-input", L"-lead.jpg", L"album.xml", L"photo.jpg"},
         false},
        {Args({L"--", L"-input", L"album.xml"}), {L"-input", L"album.xml"}, false},
        {Args({L"-drive", L"--", L"-x"}), {}, false},
        {Args({L"-lead.jpg", L"-missing.jpg", L"photo.jpg"}), {L"-lead.jpg", L"photo.jpg"}, false},
    };
    for (const Case& c : cases)
    {
        CMurCmdLineInfo info;
        info.ParseCommandLine(c.args);
        // Called in every case although none of them names an input list, to show that album.xml
        // survives.
        info.DeleteInputList();
        EXPECT_EQ(Wide(info.GetFiles()), c.files);
        EXPECT_EQ(info.HasInput(), c.input);
        EXPECT_TRUE(std::filesystem::exists(list));
    }
    // The working directory belongs to the whole process, so it is put back before the temporary
    // folder goes and other tests run.
    std::filesystem::current_path(cwd);
}

// File names are bytes: one that is not UTF-8 reaches the file list and names the same
// file again; the toolkit's own options do not.
TEST_F(CMurCmdLineInfoTest, NamesThatAreNotTextArriveIntact)
{
    // The byte E9 followed by a dot is not valid UTF-8. The first argument is the program name and
    // is skipped, so three arguments give two files.
    const char* argv[] = {"trailmark", "caf\xE9.jpg", "plain.jpg"};
    CMurCmdLineInfo info;
    info.ParseCommandLine(3, argv);
    ASSERT_EQ(info.GetFiles().size(), 2u);
    EXPECT_EQ(XpFileSys::Native(info.GetFiles()[0]), "caf\xE9.jpg");

    // The first list holds the raw arguments, the second what the toolkit left over. --sync is
    // missing from the second and is dropped as the toolkit's own option; the name with the byte
    // FF is missing too, but is kept because it is not valid text. That leaves three arguments in
    // their original order.
    const std::vector<std::string> system = {"a.jpg", "--sync", "b\xFF.jpg", "c.jpg"};
    const std::vector<XpString> toolkit = {XpString(L"a.jpg"), XpString(L"c.jpg")};
    const std::vector<XpString> arguments = CMurCmdLineInfo::ProgramArguments(system, toolkit);
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(XpFileSys::Native(arguments[1]), "b\xFF.jpg");
    EXPECT_EQ(arguments[2], XpString(L"c.jpg"));
}

} // namespace
