/*
 * Checks the file dialogs without anybody choosing in them. Most tests call static helpers that
 * build and walk the buffer of chosen paths, judge a chosen name, tidy a filter or propose a
 * folder name. Two tests drive whole dialog objects, one with a chooser lambda in place of the
 * user and one with its confirm step called directly. The fixture gives each of its tests a fresh
 * set of strings and a temporary folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "foundation/XpFileSys.h"
#include "shell/XfApplication.h"
#include "shell/XfStrings.h"
#include "ui/DlgDuplicateSave.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/tests/support/DialogTestSupport.h"
#include "ui/tests/support/SaveDialogsTestSupport.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

XpString Wide(const std::string& text)
{
    return XpFileSys::FromNative(text.c_str());
}

// NextPathName moves the position on through its reference argument and sets it to null after the
// last path, which ends the loop.
std::vector<XpString> AllPaths(const std::vector<wchar_t>& buffer, bool multiSelect)
{
    std::vector<XpString> paths;
    const wchar_t* position = buffer.data();
    // The limit of ten paths ends the loop even when the position does not reach null, so a
    // failure shows as a wrong list and not as a hang.
    while (position != nullptr && paths.size() < 10)
        paths.push_back(DlgFileOpenSave::NextPathName(buffer.data(), multiSelect, position));
    return paths;
}

struct BufferCase
{
    // Becomes the suffix of the generated test name, so it must be unique and use only letters,
    // digits and underscores.
    const char* name;
    XpString folder;
    std::vector<XpString> names;
    bool multiSelect;
    std::vector<XpString> expected;
};

class NextPathNameTest : public ::testing::TestWithParam<BufferCase>
{
};

TEST_P(NextPathNameTest, HandsOutEveryChosenPathOnce)
{
    const BufferCase& c = GetParam();
    EXPECT_EQ(AllPaths(DlgFileOpenSave::MakeBuffer(c.folder, c.names), c.multiSelect), c.expected);
}

// A root folder already ends in its separator, so / and a.log give /a.log and not //a.log. In
// single select the space in "a b.log" belongs to the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextPathNameTest,
    ::testing::Values(
        BufferCase{"ThreeInAFolder",
                   L"/logs",
                   {L"a.log", L"b.log", L"c.log"},
                   true,
                   {L"/logs/a.log", L"/logs/b.log", L"/logs/c.log"}},
        BufferCase{"RootNotDoubled", L"/", {L"a.log", L"b.log"}, true, {L"/a.log", L"/b.log"}},
        BufferCase{"OneInMultiSelect", L"/logs", {L"a.log"}, true, {L"/logs/a.log"}},
        BufferCase{"SingleSelect", L"/logs", {L"a b.log"}, false, {L"/logs/a b.log"}}),
    [](const ::testing::TestParamInfo<BufferCase>& info) { return std::string(info.param.name); });

class FileDialogsTest : public ::testing::Test
{
protected:
    uitest::ScopedStrings strings_{uitest::ProgramStringsText()};
    uitest::TempFolder folder_;
};

TEST_F(FileDialogsTest, SaveAsNamesAreRefusedForTheRightReasons)
{
    const std::string existing = (folder_.Path() / "there.jpg").string();
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // names are checked.
    std::ofstream(existing).put('x');
    const XpString own = Wide((folder_.Path() / "own.jpg").string());
    const XpString free = Wide((folder_.Path() / "free.jpg").string());
    // An empty refusal means that the name is accepted. A name of 259 letters fails although its
    // path has only 260 characters, since one name may take 255 bytes on Linux, while the path
    // with two 250-letter names passes. The 4096 slashes push the path to d.jpg past the limit
    // without an overlong name in it.
    struct Case
    {
        XpString path;
        XpString excluded;
        XpString refusal;
    } cases[] = {
        {free, own, XpString()},
        {own, own, L"The source and the copy are the same file."},
        {Wide(existing), own,
         XfFormatString(L"Errors/Normal/015FileAlreadyExists", Wide(existing))},
        {XpString(L"/") + XpString(std::wstring(259, L'a').c_str()), own,
         L"The file name is too long."},
        // Only the system's limits count: a long path of short names is fine, one past
        // PATH_MAX is not.
        {Wide((folder_.Path() / std::string(250, 'b') / std::string(250, 'c')).string()), own,
         XpString()},
        {Wide((folder_.Path() / std::string(250, 'b')).string()) +
             XpString(std::wstring(4096, L'/').c_str()) + L"d.jpg",
         own, L"The file name is too long."},
        {Wide(existing), XpString(), XpString()}, // nothing to avoid: the platform decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(DlgFileOpenSave::CheckChosenName(c.path, c.excluded), c.refusal)
            << c.path.ToNarrow().GetString();
}

TEST_F(FileDialogsTest, ARefusedNameOpensTheDialogAgainAtThatName)
{
    uitest::RecordingPresenter presenter;
    const XpString own = Wide((folder_.Path() / "own.jpg").string());
    const XpString free = Wide((folder_.Path() / "free.jpg").string());
    DlgFileOpenSave dialog(false, L"jpg", L"own(1).jpg", kFileHideReadOnly,
                           XfGetString(L"Strings/CommonDialog/002Filter"), nullptr);
    dialog.SetExcludedPath(own);
    std::vector<XpString> offered;
    // The lambda stands for the user: it notes what the dialog was opened with, then picks the
    // excluded path the first time and a free one after that.
    dialog.SetChooserForTest(
        [&](const XpString& folder, const XpString& name)
        {
            offered.push_back(folder + L"|" + name);
            return offered.size() == 1 ? std::vector<XpString>{own} : std::vector<XpString>{free};
        });
    ASSERT_EQ(dialog.DoModal(), kFileDialogOk);
    ASSERT_EQ(offered.size(), 2u);
    // The second opening starts in the folder of the refused path and with its name, not with the
    // own(1).jpg proposed at first.
    EXPECT_EQ(offered[1], Wide(folder_.Path().string() + "/|own.jpg"));
    EXPECT_EQ(presenter.Texts(),
              std::vector<XpString>{L"The source and the copy are the same file."});
    const wchar_t* position = dialog.GetFileBuffer();
    EXPECT_EQ(dialog.GetNextPathName(position), free);
    EXPECT_EQ(position, nullptr);
}

TEST_F(FileDialogsTest, StringsFileFiltersPairDescriptionsWithPatterns)
{
    for (const wchar_t* key :
         {L"Strings/CommonDialog/002Filter", L"Strings/CommonDialog/005Filter"})
    {
        const XpString filter = DlgFileOpenSave::ToDialogFilter(XfGetString(key));
        // Stops the test for an empty filter, because the last character is read below at the
        // length minus one.
        ASSERT_FALSE(filter.IsEmpty()) << key;
        int bars = 0;
        for (int i = 0; i < filter.GetLength(); ++i)
            bars += filter.GetString()[i] == L'|' ? 1 : 0;
        EXPECT_EQ(bars % 2, 1) << key; // description|patterns pairs, no trailing bar
        EXPECT_NE(filter.GetString()[filter.GetLength() - 1], L'|') << key;
    }
    // Patterns are matched with case on this system: both spellings are listed.
    const XpString pictures = XfGetString(L"Strings/CommonDialog/002Filter");
    EXPECT_NE(pictures.Find(L"*.jpg"), -1);
    EXPECT_NE(pictures.Find(L"*.JPG"), -1);
    EXPECT_EQ(DlgFileOpenSave::ToDialogFilter(L"Logs|*.log||"), XpString(L"Logs|*.log"));
}

TEST_F(FileDialogsTest, NewFolderNamesFollowThePreviousTarget)
{
    // The first argument is the previous target. Without one the default name is proposed; when it
    // is the parent folder itself, the proposal is empty, which the dialog accepts as a copy
    // straight into the parent.
    EXPECT_EQ(DlgDuplicateSave::ProposedName(XpString(), L"/home/u/Pictures"),
              XpString(L"GPS pictures"));
    EXPECT_EQ(
        DlgDuplicateSave::ProposedName(L"/home/u/Pictures/GPS pictures/", L"/home/u/Pictures"),
        XpString(L"GPS pictures"));
    EXPECT_EQ(DlgDuplicateSave::ProposedName(L"/home/u/Pictures/", L"/home/u/Pictures"),
              XpString());
}

TEST_F(FileDialogsTest, NewFolderDialogRefusesInvalidNamesAndKeepsTheParent)
{
    if (!uitest::WxReady())
        GTEST_SKIP() << "no display";
    uitest::WxAssertsFail assertsFail;
    uitest::ScopedHive hive;
    ASSERT_EQ(XfGetApplication()->SetRegistryKey(L"Software/Vemo", L"Trailmark"), XP_S_OK);
    uitest::RecordingPresenter presenter;
    uitest::TestFrame frame;
    DlgDuplicateSave dialog(frame.Get());
    dialog.SetParentFolder(L"/home/u/Pictures");

    dialog.SetFolderName(L"a:b");
    EXPECT_FALSE(dialog.ConfirmName());
    ASSERT_EQ(presenter.Texts().size(), 1u);
    EXPECT_NE(presenter.Texts()[0].Find(L"is not valid"), -1);

    // An empty name is valid and yields the parent folder with a closing slash.
    dialog.SetFolderName(L"");
    ASSERT_TRUE(dialog.ConfirmName());
    EXPECT_EQ(dialog.GetTargetFolder(), XpString(L"/home/u/Pictures/"));

    dialog.SetFolderName(L"Trip");
    ASSERT_TRUE(dialog.ConfirmName());
    EXPECT_EQ(dialog.GetTargetFolder(), XpString(L"/home/u/Pictures/Trip"));

    // The confirmed parent is where the next copy starts, with the name given before.
    DlgDuplicateSave again(frame.Get());
    again.SetFolder(L"/home/u/Pictures/Trip");
    again.InitControls();
    EXPECT_EQ(again.GetParentFolder(), XpString(L"/home/u/Pictures"));
    EXPECT_EQ(again.GetFolderName(), XpString(L"Trip"));
}

} // namespace
