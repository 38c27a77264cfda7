// Contents lists: building them as the hand-off does, reading them as the command line
// and the drop target do, and surviving lists of an unexpected shape.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/XpIniElement.h"
#include "media/KfContentInfoXML.h"
#include "media/tests/support/JpegTestData.h"

namespace
{

// Checks how contents lists are built, saved and read back through KfContentInfoXML, using real
// documents in memory, in a temporary file or from literal plist text. Lists are nested as groups,
// entries and files, and each level is reached through the pointer the level above returned, so a
// null or -1 from one step has to be accepted by the next. SelectedFiles walks that chain as a
// reader would and is the yardstick for both the save test and the table of odd shapes. Wide turns
// the narrow test text into the string type the class takes.
XpString Wide(const std::string& text)
{
    return XpStringA(text.c_str()).ToWide();
}

// The files the readers take: the first file of every selected entry, in list order.
std::vector<XpString> SelectedFiles(KfContentInfoXML& list)
{
    // A missing or misshapen level reports a count of -1, so the loop over it simply does not run
    // and no separate check is needed.
    std::vector<XpString> files;
    for (int g = 0; g < list.GetGroupCount(); ++g)
    {
        XpIniElement* group = list.GetGroup(g);
        for (int c = 0; c < KfContentInfoXML::GetContentsCount(group); ++c)
        {
            XpIniElement* contents = KfContentInfoXML::GetContents(group, c);
            // Declared afresh for each entry because GetFile can return XP_S_OK without writing to
            // it; a path shared by the loop could then repeat the file of the entry before.
            XpString path;
            // An entry that is selected but has no file at index 0 is left out rather than added
            // as an empty path.
            if (KfContentInfoXML::IsSelected(contents) &&
                KfContentInfoXML::GetFile(contents, 0, &path) == XP_S_OK)
                files.push_back(path);
        }
    }
    return files;
}

TEST(KfContentInfoXML, AnEmptyDocumentHasNoGroups)
{
    KfContentInfoXML list;
    // -1 means there is no group list at all, which is different from a list that is there and
    // holds nothing.
    EXPECT_EQ(list.GetGroupCount(), -1);
    EXPECT_EQ(list.GetGroup(0), nullptr);
    EXPECT_EQ(KfContentInfoXML::GetContentsCount(nullptr), -1);
    EXPECT_EQ(KfContentInfoXML::GetContents(nullptr, 0), nullptr);
    EXPECT_EQ(KfContentInfoXML::AddContents(nullptr), nullptr);
    XpString path(L"untouched");
    EXPECT_EQ(KfContentInfoXML::GetFile(nullptr, 0, &path), XP_E_VALUE_MISSING);
    EXPECT_EQ(KfContentInfoXML::AddFile(nullptr, L"/a.jpg"), XP_E_VALUE_MISSING);
}

TEST(KfContentInfoXML, HeaderIsWrittenOnce)
{
    KfContentInfoXML list;
    // With both optional arguments null the document ends up with two elements; no empty
    // placeholders are written for the missing values.
    ASSERT_EQ(list.SetHeader(L"Trailmark", nullptr, nullptr), XP_S_OK);
    EXPECT_EQ(list.GetCount(), 2);
    // The refused call does bring an import path and a database id, so the unchanged count and the
    // absent ImportDirPath show that it stops before writing any part of them.
    EXPECT_EQ(list.SetHeader(L"Other", L"/import", L"db"), XP_E_VALUE_EXISTS);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetElement(L"ImportDirPath"), nullptr);

    // A second document is needed because the first already has its header and would refuse this
    // one.
    KfContentInfoXML full;
    ASSERT_EQ(full.SetHeader(L"Browser", L"/import", L"{42}"), XP_S_OK);
    XpString id;
    full.GetElement(L"DatabaseID")->GetString(&id);
    EXPECT_EQ(id, XpString(L"{42}"));
}

TEST(KfContentInfoXML, GroupsEntriesAndFilesSurviveASave)
{
    KfContentInfoXML list;
    ASSERT_EQ(list.SetHeader(L"Trailmark", nullptr, nullptr), XP_S_OK);
    XpIniElement* first = list.AddGroup(L"GPS");
    XpIniElement* second = list.AddGroup(L"More");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(list.GetGroupCount(), 2);
    // A group made by AddGroup counts 0 entries, not -1: its entry list exists from the start,
    // unlike the bare dictionary in the table of odd shapes below.
    EXPECT_EQ(KfContentInfoXML::GetContentsCount(first), 0);

    XpIniElement* both = KfContentInfoXML::AddContents(first);
    ASSERT_EQ(KfContentInfoXML::AddFile(both, L"/cards/DSC1.JPG"), XP_S_OK);
    // The second file of the same entry. SelectedFiles reads index 0 only, so this path must not
    // turn up in the expected list.
    ASSERT_EQ(KfContentInfoXML::AddFile(both, L"/cards/DSC1.VR2"), XP_S_OK);
    both->AddElement(L"Selected", XP_INI_BOOL, {1, nullptr});
    // This entry gets no Selected key at all, while the next one stores it as 0; both have to
    // count as not selected.
    XpIniElement* unselected = KfContentInfoXML::AddContents(first);
    KfContentInfoXML::AddFile(unselected, L"/cards/DSC2.JPG");
    XpIniElement* no = KfContentInfoXML::AddContents(second);
    KfContentInfoXML::AddFile(no, L"/cards/DSC3.JPG");
    no->AddElement(L"Selected", XP_INI_BOOL, {0, nullptr});
    XpIniElement* yes = KfContentInfoXML::AddContents(second);
    KfContentInfoXML::AddFile(yes, L"/cards/MOV4.MPG");
    yes->AddElement(L"Selected", XP_INI_BOOL, {1, nullptr});

    const std::string file = MakeTempFolder() + "/list.xml";
    ASSERT_EQ(list.SaveFile(Wide(file)), XP_S_OK);
    // Reading through a second object proves that the values came from the file and not from the
    // tree still held in memory.
    KfContentInfoXML loaded;
    ASSERT_EQ(loaded.LoadFile(Wide(file)), XP_S_OK);
    // Of four entries two remain: DSC2 has no Selected key and DSC3 has it as false. Group order
    // and entry order are kept.
    const std::vector<XpString> expected{XpString(L"/cards/DSC1.JPG"),
                                         XpString(L"/cards/MOV4.MPG")};
    EXPECT_EQ(SelectedFiles(loaded), expected);

    XpIniElement* entry = KfContentInfoXML::GetContents(loaded.GetGroup(0), 0);
    XpString path;
    // File indexes start at 0, so 1 is the .VR2 file, and 2 and -1 both fall outside this entry of
    // two files.
    EXPECT_EQ(KfContentInfoXML::GetFiles(entry, 1, &path), XP_S_OK);
    EXPECT_EQ(path, XpString(L"/cards/DSC1.VR2"));
    EXPECT_EQ(KfContentInfoXML::GetFile(entry, 2, &path), XP_E_VALUE_MISSING);
    EXPECT_EQ(KfContentInfoXML::GetFile(entry, -1, &path), XP_E_VALUE_MISSING);
    EXPECT_EQ(
        KfContentInfoXML::GetFile(KfContentInfoXML::GetContents(loaded.GetGroup(1), 1), 1, &path),
        XP_E_VALUE_MISSING);
    // Two groups were saved, so index 2 is the first one past the end.
    EXPECT_EQ(loaded.GetGroup(2), nullptr);
}

// Lists arrive by drag and drop and on the command line from other programs: whatever
// their shape, reading gives counts, nulls and codes, never a crash.
TEST(KfContentInfoXML, ListsOfAnUnexpectedShapeReadAsMissingStructure)
{
    struct Case
    {
        // Label added to every failure message, since all cases share the same checks.
        const char* what;
        // Goes between the root dictionary's tags, so it has to be complete key and value pairs.
        const char* body;
        // -1 when ContentsGroupList is not an array; otherwise the number of its items, whatever
        // kind they are.
        int groups;
        int contents; // of group 0, when it exists
        size_t selected;
    };
    // The cases move inwards from the group list to the entry's own keys, each spoiling one level.
    // The last is the same skeleton undamaged and yields one file, which shows that the zeros
    // above it come from the damage.
    const Case cases[] = {
        {"group list is a text", "<key>ContentsGroupList</key><string>x</string>", -1, -1, 0},
        {"group list is a dict", "<key>ContentsGroupList</key><dict><key>a</key><dict/></dict>", -1,
         -1, 0},
        {"group is a text", "<key>ContentsGroupList</key><array><string>g</string></array>", 1, -1,
         0},
        {"group without entries", "<key>ContentsGroupList</key><array><dict/></array>", 1, -1, 0},
        {"entries are a dict",
         "<key>ContentsGroupList</key><array><dict><key>ContentsList</key><dict/></dict></array>",
         1, -1, 0},
        {"entry is an integer",
         "<key>ContentsGroupList</key><array><dict><key>ContentsList</key><array><integer>5</"
         "integer></array>"
         "</dict></array>",
         1, 1, 0},
        {"files are a text",
         "<key>ContentsGroupList</key><array><dict><key>ContentsList</key><array><dict>"
         "<key>Selected</key><true/><key>Files</key><string>/a.jpg</string></dict></array></dict></"
         "array>",
         1, 1, 0},
        {"selected is a text",
         "<key>ContentsGroupList</key><array><dict><key>ContentsList</key><array><dict>"
         "<key>Selected</key><string>yes</string><key>Files</key><array><string>/a.jpg</string></"
         "array>"
         "</dict></array></dict></array>",
         1, 1, 0},
        {"selected without files",
         "<key>ContentsGroupList</key><array><dict><key>ContentsList</key><array><dict>"
         "<key>Selected</key><true/><key>Files</key><array/></dict></array></dict></array>",
         1, 1, 0},
        {"a normal entry",
         "<key>ContentsGroupList</key><array><dict><key>ContentsList</key><array><dict>"
         "<key>Selected</key><true/><key>Files</key><array><string>/a.jpg</string></array>"
         "</dict></array></dict></array>",
         1, 1, 1},
    };
    for (const Case& c : cases)
    {
        KfContentInfoXML list;
        const std::string text =
            std::string("<plist version=\"1.0\"><dict>") + c.body + "</dict></plist>";
        // Loading has to succeed for every case: the shape is not judged here but by the accessors
        // when they are asked.
        ASSERT_EQ(list.LoadText(Wide(text)), XP_S_OK) << c.what;
        EXPECT_EQ(list.GetGroupCount(), c.groups) << c.what;
        // Where there is no group list, GetGroup(0) is null and the count of a null group is -1,
        // so this line needs no condition.
        EXPECT_EQ(KfContentInfoXML::GetContentsCount(list.GetGroup(0)), c.contents) << c.what;
        EXPECT_EQ(SelectedFiles(list).size(), c.selected) << c.what;
        // A group list of another kind is not replaced by a new one.
        EXPECT_EQ(list.AddGroup(L"GPS") != nullptr, c.groups >= 0) << c.what;
    }
}

TEST(KfContentInfoXML, AFileThatIsNotATextLeavesTheOutputAlone)
{
    KfContentInfoXML list;
    ASSERT_EQ(list.LoadText(Wide(
                  "<plist version=\"1.0\"><dict><key>ContentsGroupList</key><array><dict>"
                  "<key>ContentsList</key><array><dict><key>Files</key><array><integer>7</integer>"
                  "</array></dict></array></dict></array></dict></plist>")),
              XP_S_OK);
    // A marker value, so that an output that was cleared would be noticed as well as one that was
    // filled.
    XpString path(L"before");
    // XP_S_OK says only that an item exists at that index. Here it is the integer 7, so nothing is
    // written, and a caller who needs a path must start from a known value.
    EXPECT_EQ(
        KfContentInfoXML::GetFile(KfContentInfoXML::GetContents(list.GetGroup(0), 0), 0, &path),
        XP_S_OK);
    EXPECT_EQ(path, XpString(L"before"));
}

} // namespace
