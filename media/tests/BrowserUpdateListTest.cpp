// The photo-browser hand-off: which list file is written, what it holds, and how the
// browser is found and started. A fake browser, named by the machine hive, records its
// arguments and working folder.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XpDateTime.h"
#include "foundation/XpIniElement.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSystemInfo.h"
#include "media/BrowserUpdateList.h"
#include "media/KfContentInfoXML.h"
#include "media/tests/support/BrowserKey.h"
#include "media/tests/support/JpegTestData.h"

namespace
{

XpString Wide(const std::string& text)
{
    return XpStringA(text.c_str()).ToWide();
}

std::string Narrow(const XpString& text)
{
    return XpStringA(text).GetString();
}

// Resolves symbolic links, because the fake browser reports its folder with "pwd -P", the physical
// path. A path that cannot be resolved comes back unchanged.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// What the fake browser wrote: its working folder, then one argument per line.
std::vector<std::string> Lines(const std::string& text)
{
    // Only text ended by a newline counts as a line; a rest after the last newline is dropped.
    // "a\nb\n" gives two lines.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Gives each test its own temporary root holding the registry hives, the data folder and the fake
// browser. A test calls InstallBrowser first if a browser should be found, then runs a hand-off,
// and uses WaitForBrowser before looking at what the browser was given.
class BrowserUpdateListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the test body runs, so that the hives and the import folder are looked for
        // under this test's root. The last argument replaces values already in the environment,
        // including those of the previous test.
        setenv("TRAILMARK_REG_MACHINE", (root_ + "/machine.reg").c_str(), 1);
        setenv("TRAILMARK_REG_USER", (root_ + "/user.reg").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    }

    // A browser under its own folder and name, named by the machine hive.
    void InstallBrowser()
    {
        ASSERT_EQ(mkdir(browserFolder_.c_str(), 0700), 0);
        const std::string exe = browserFolder_ + "/Fake Browser";
        // The script writes to a temporary name and renames the file when it is complete, so a
        // poll that finds record.txt does not catch a half-written record.
        WriteBytes(exe,
                   "#!/bin/sh\n"
                   "out=\"$(dirname \"$0\")/record\"\n"
                   "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\"\n"
                   "mv \"$out.tmp\" \"$out.txt\"\n");
        // Without the execute permission the script could not be started as a program.
        ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
        NameBrowserInMachineHive(browserFolder_, L"Fake Browser");
    }

    // The browser's record once it has run; fails the test when it never comes.
    std::vector<std::string> WaitForBrowser()
    {
        const std::string record = browserFolder_ + "/record.txt";
        struct stat info
        {
        };
        // The browser runs as a separate process, so its record is polled for: 3000 tries 20 ms
        // apart, about a minute at most.
        for (int i = 0; i < 3000 && stat(record.c_str(), &info) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // EXPECT does not stop the test, so callers check the size of the record before they index
        // it.
        std::vector<std::string> lines = Lines(ReadBytes(record));
        EXPECT_FALSE(lines.empty()) << "the browser did not run";
        return lines;
    }

    std::vector<std::string> ImportFiles() { return FolderNames(importFolder_); }

    // Must stay the first of these members: they are initialised in order of declaration, and the
    // two paths below are built from it.
    std::string root_ = MakeTempFolder();
    std::string browserFolder_ = root_ + "/browser";
    std::string importFolder_ = root_ + "/data/Vemo Corporation/Lumenade/ImportData";
};

TEST_F(BrowserUpdateListTest, ChangeHandOffListsEveryFileWithItsCaptureTime)
{
    InstallBrowser();
    BrowserUpdateList list;
    // Day numbers have the time of day as their fraction: noon on 1 May 2008 is 39569.5, the value
    // expected back from the list file below.
    list.Add(L"/photos/a.jpg", XpDateTime(2008, 5, 1, 12, 0, 0).GetDays());
    list.Add(L"/photos/b c.jpg", 40000.25);
    list.AddPath(L"/photos/kept.jpg");
    list.NotifyUpdate();
    // The change hand-off empties the dated list and leaves the undated paths for the GPS
    // hand-off.
    EXPECT_EQ(list.GetDatedCount(), 0u);
    EXPECT_EQ(list.GetPathCount(), 1u);

    const std::vector<std::string> record = WaitForBrowser();
    const std::vector<std::string> files = ImportFiles();
    // Checked before files[0] is used; it also shows that one hand-off writes one list file.
    ASSERT_EQ(files.size(), 1u);
    const std::string listPath = importFolder_ + "/" + files[0];
    // Three lines: the working folder, then the two arguments. The path "b c.jpg" has a space but
    // travels inside the list file, not on the command line.
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0], RealPath(browserFolder_));
    EXPECT_EQ(record[1], "/w");
    EXPECT_EQ(record[2], listPath);

    KfContentInfoXML sent;
    ASSERT_EQ(sent.LoadFile(Wide(listPath)), XP_S_OK);
    XpString text;
    sent.GetElement(L"XMLFileType")->GetString(&text);
    EXPECT_EQ(text, XpString(L"ContentInfoXML"));
    sent.GetElement(L"SourceApp")->GetString(&text);
    EXPECT_EQ(text, XpString(L"Trailmark"));
    sent.GetElement(L"Update")->GetString(&text);
    EXPECT_EQ(text, XpString(L"SetMainFileOnly"));
    // The two kinds of hand-off are told apart by which element is present: "Update" here,
    // "GPSUpdate" in the GPS tests.
    EXPECT_EQ(sent.GetElement(L"GPSUpdate"), nullptr);
    ASSERT_EQ(sent.GetGroupCount(), 1);
    XpIniElement* group = sent.GetGroup(0);
    group->GetElement(L"GroupName")->GetString(&text);
    EXPECT_EQ(text, XpString(L"GPS"));
    // Two and not three: the path added without a date is not part of this list.
    ASSERT_EQ(KfContentInfoXML::GetContentsCount(group), 2);
    XpString path;
    double days = 0;
    // Contents keep the order in which the files were added, so index 1 is the second Add.
    ASSERT_EQ(KfContentInfoXML::GetFile(KfContentInfoXML::GetContents(group, 1), 0, &path),
              XP_S_OK);
    EXPECT_EQ(path, XpString(L"/photos/b c.jpg"));
    KfContentInfoXML::GetContents(group, 0)->GetElement(L"DateTimeOriginal")->GetReal(&days);
    EXPECT_EQ(days, 39569.5);

    // The dated files are gone, so a second call does nothing.
    list.NotifyUpdate();
    // The count is still that of the first hand-off, so no further list file was written.
    EXPECT_EQ(ImportFiles().size(), 1u);
}

TEST_F(BrowserUpdateListTest, GpsHandOffStartsTheBrowserEvenWithoutFiles)
{
    InstallBrowser();
    BrowserUpdateList list;
    list.Add(L"/photos/dated.jpg", 1.0);
    list.NotifyGPSUpdate();
    // The GPS hand-off does not touch dated files; the one added above is still waiting and is
    // also missing from the list checked below.
    EXPECT_EQ(list.GetDatedCount(), 1u);

    const std::vector<std::string> record = WaitForBrowser();
    ASSERT_EQ(ImportFiles().size(), 1u);
    ASSERT_EQ(record.size(), 3u);
    KfContentInfoXML sent;
    ASSERT_EQ(sent.LoadFile(Wide(record[2])), XP_S_OK);
    // Starts with a text of its own, so that finding it empty afterwards shows that the element's
    // empty value was really fetched.
    XpString text(L"unset");
    ASSERT_NE(sent.GetElement(L"GPSUpdate"), nullptr);
    sent.GetElement(L"GPSUpdate")->GetString(&text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(sent.GetElement(L"Update"), nullptr);
    // The group is written even when it has no contents.
    ASSERT_EQ(sent.GetGroupCount(), 1);
    EXPECT_EQ(KfContentInfoXML::GetContentsCount(sent.GetGroup(0)), 0);
}

TEST_F(BrowserUpdateListTest, GpsHandOffListsPathsWithoutTimes)
{
    InstallBrowser();
    BrowserUpdateList list;
    list.AddPath(L"/photos/one.jpg");
    list.AddPath(L"/photos/two.jpg");
    list.NotifyGPSUpdate();
    // The mirror image of the change hand-off: here the undated paths are used up.
    EXPECT_EQ(list.GetPathCount(), 0u);
    const std::vector<std::string> record = WaitForBrowser();
    ASSERT_EQ(record.size(), 3u);
    KfContentInfoXML sent;
    ASSERT_EQ(sent.LoadFile(Wide(record[2])), XP_S_OK);
    XpIniElement* group = sent.GetGroup(0);
    ASSERT_EQ(KfContentInfoXML::GetContentsCount(group), 2);
    XpIniElement* second = KfContentInfoXML::GetContents(group, 1);
    XpString path;
    ASSERT_EQ(KfContentInfoXML::GetFile(second, 0, &path), XP_S_OK);
    EXPECT_EQ(path, XpString(L"/photos/two.jpg"));
    // A path without a capture time gets no DateTimeOriginal element at all, rather than an empty
    // or zero one.
    EXPECT_EQ(second->GetElement(L"DateTimeOriginal"), nullptr);
}

TEST_F(BrowserUpdateListTest, WithoutABrowserNothingIsWrittenOrForgotten)
{
    // No key: the browser would be "KVXBrowser" beside this test program, which is not there.
    EXPECT_EQ(GetBrowserExePath(), XpGetModuleFolder() + L"KVXBrowser");
    BrowserUpdateList list;
    list.Add(L"/photos/a.jpg", 39569.5);
    list.AddPath(L"/photos/b.jpg");
    list.NotifyUpdate();
    list.NotifyGPSUpdate();
    // Both lists survive a hand-off that found no browser, so the files can still be sent by a
    // later call.
    EXPECT_EQ(list.GetDatedCount(), 1u);
    EXPECT_EQ(list.GetPathCount(), 1u);
    struct stat info
    {
    };
    // stat fails even for the folder, so the browser is looked for before anything is created on
    // disk.
    EXPECT_NE(stat(importFolder_.c_str(), &info), 0);
}

TEST_F(BrowserUpdateListTest, AChangeHandOffWithoutFilesDoesNothing)
{
    InstallBrowser();
    BrowserUpdateList list;
    list.AddPath(L"/photos/b.jpg");
    list.NotifyUpdate();
    // With no dated files the hand-off ends early, unlike the GPS one, and the undated path stays
    // in its list.
    EXPECT_EQ(list.GetPathCount(), 1u);
    struct stat info
    {
    };
    EXPECT_NE(stat(importFolder_.c_str(), &info), 0);
    EXPECT_NE(stat((browserFolder_ + "/record.txt").c_str(), &info), 0);
}

TEST_F(BrowserUpdateListTest, ListFilesAreNumberedByTimeAndNeverShared)
{
    const XpString first = BrowserImportDataPath();
    ASSERT_FALSE(first.IsEmpty());
    const XpString second = BrowserImportDataPath();
    ASSERT_FALSE(second.IsEmpty());
    // The two calls normally fall into the same second, so the time alone would give them the same
    // name.
    EXPECT_NE(first, second);
    // Asking for a path already creates the file, which is what reserves the name for the next
    // caller.
    EXPECT_EQ(ImportFiles().size(), 2u);

    // Names already taken are passed over, one number at a time.
    const long now = long(XpGetTime64());
    for (long n = now; n <= now + 5; ++n)
        WriteBytes(importFolder_ + "/" + std::to_string(n) + ".xml", "taken");
    // Cuts off the folder and its slash, then the four characters of ".xml", which leaves the
    // number.
    const std::string name = Narrow(BrowserImportDataPath()).substr(importFolder_.size() + 1);
    const long number = std::stol(name.substr(0, name.size() - 4));
    EXPECT_GT(number, now + 5);
    // The clock is read again because it may have moved on since now was taken; the upper bound
    // moves with it.
    EXPECT_LE(number, long(XpGetTime64()) + 6);
    // The new file is empty and not one of those holding "taken", so no existing file was handed
    // out.
    EXPECT_EQ(ReadBytes(importFolder_ + "/" + name), "");
}

TEST_F(BrowserUpdateListTest, ABrowserNamedOnlyByARelativePathIsNotStarted)
{
    // A program found through the current folder could be anyone's: even with one lying
    // there, nothing is written and nothing is started.
    InstallBrowser();
    XpRegistry* version =
        XpRegistry::OpenKey(L"Software/Vemo Corporation/Lumenade/Browser/3.1", XP_REG_ROOT_MACHINE,
                            XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE);
    ASSERT_NE(version, nullptr);
    // Replaces the absolute folder stored by InstallBrowser with a relative one; the program name
    // in the key stays as it was.
    version->SetString(L"InstalledLocation", L"browser");
    XpRegistry::Release(version);
    EXPECT_EQ(GetBrowserExePath(), XpString(L"browser/Fake Browser"));

    // With a null buffer getcwd allocates the result itself, hence the free below.
    char* previous = getcwd(nullptr, 0);
    // From this folder "browser/Fake Browser" does name the installed script, so a missing file
    // cannot be the reason for the refusal.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    BrowserUpdateList list;
    list.Add(L"/photos/a.jpg", 39569.5);
    list.NotifyUpdate();
    list.NotifyGPSUpdate();
    // The current folder belongs to the whole process and is put back before the remaining checks.
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_EQ(list.GetDatedCount(), 1u);
    struct stat info
    {
    };
    EXPECT_NE(stat(importFolder_.c_str(), &info), 0);
}

} // namespace
