/*
 * Checks the path helpers as pure text operations, so none of the paths has to exist. Most tests
 * run a table of inputs through one helper and compare the narrowed result, printing the input on
 * a mismatch. Together they fix how separators, dots and the root folder are treated.
 */
#include "foundation/XpPath.h"

#include <gtest/gtest.h>

namespace
{

// The std::string is built before the temporary narrow string is destroyed, so the result may
// outlive this call.
std::string Narrow(const XpString& text)
{
    return text.ToNarrow().GetString();
}

struct CombineCase
{
    const wchar_t* folder;
    const wchar_t* name;
    const char* expected;
};

TEST(XpPathTest, CombineJoinsWithOneSeparator)
{
    // A separator goes in only where one is lacking, and two that meet become one. An empty folder
    // gets none, so the name stays relative, while an empty name still leaves the folder with its
    // closing separator.
    const CombineCase cases[] = {
        {L"/photos", L"/a.jpg", "/photos/a.jpg"},
        {L"/photos/", L"a.jpg", "/photos/a.jpg"},
        {L"", L"a.jpg", "a.jpg"},
        {L"/", L"a.jpg", "/a.jpg"},
        {L"/photos", L"", "/photos/"},
    };
    for (const CombineCase& c : cases)
        EXPECT_EQ(Narrow(XpPathCombine(c.folder, c.name)), c.expected) << Narrow(c.folder);
}

struct SplitCase
{
    const wchar_t* path;
    const char* folder;
    const char* title;
    const char* extension;
};

TEST(XpPathTest, SplitTakesFolderTitleAndExtension)
{
    // A closing separator is ignored before the split, so "/dir/name.ext/" yields "name" and
    // ".ext" and not an empty title. The last dot of the final level divides title from extension,
    // even when it is the first character, which leaves ".hidden" with an empty title.
    const SplitCase cases[] = {
        {L"/dir/name.ext/", "/dir/", "name", ".ext"},
        {L"/dir/file.tar.gz", "/dir/", "file.tar", ".gz"},
        {L"/a.b/file", "/a.b/", "file", ""},
        {L"file", "", "file", ""},
        {L"/", "/", "", ""},
        {L"/dir/.hidden", "/dir/", "", ".hidden"},
        {L"/dir/2008.05", "/dir/", "2008", ".05"},
    };
    for (const SplitCase& c : cases)
    {
        XpString folder, title, extension;
        XpPathSplit(c.path, &folder, &title, &extension);
        EXPECT_EQ(Narrow(folder), c.folder) << Narrow(c.path);
        EXPECT_EQ(Narrow(title), c.title) << Narrow(c.path);
        EXPECT_EQ(Narrow(extension), c.extension) << Narrow(c.path);
        // The single-part helpers must agree with the full split on the same inputs.
        EXPECT_EQ(Narrow(XpPathGetFolder(c.path)), c.folder);
        EXPECT_EQ(Narrow(XpPathGetFileTitle(c.path)), c.title);
    }
}

struct OneCase
{
    const wchar_t* path;
    const char* expected;
};

TEST(XpPathTest, FileNameSkipsTrailingSeparators)
{
    const OneCase cases[] = {
        {L"/dir/sub/", "sub"},
        {L"/dir/sub//", "sub"},
        {L"/dir/a.jpg", "a.jpg"},
        {L"a.jpg", "a.jpg"},
        {L"/", ""},
    };
    for (const OneCase& c : cases)
        EXPECT_EQ(Narrow(XpPathGetFileName(c.path)), c.expected) << Narrow(c.path);
}

TEST(XpPathTest, ExtensionIsTakenFromTheLastLevelOnly)
{
    // Only the slash ends a level here. The backslash in "a.b\c" is an ordinary character, so
    // everything from the dot on is the extension.
    const OneCase cases[] = {
        {L"/a.b/file", ""}, {L"file.tar.gz", ".gz"}, {L"/dir/A.JPG", ".JPG"},
        {L"noext", ""},     {L"a.b\\c", ".b\\c"},
    };
    for (const OneCase& c : cases)
        EXPECT_EQ(Narrow(XpPathGetExtension(c.path)), c.expected) << Narrow(c.path);
}

TEST(XpPathTest, FolderFormsKeepTheRoot)
{
    // The root is the exception to dropping the closing separator: stripping "/" would leave an
    // empty path.
    const OneCase normalized[] = {
        {L"/photos/", "/photos"}, {L"/photos", "/photos"}, {L"/", "/"}, {L"", ""}};
    for (const OneCase& c : normalized)
        EXPECT_EQ(Narrow(XpPathNormalizeFolder(c.path)), c.expected) << Narrow(c.path);

    const OneCase names[] = {
        {L"/photos/", "photos"}, {L"/a/b", "b"}, {L"/", ""}, {L"", ""}, {L"rel", "rel"}};
    for (const OneCase& c : names)
        EXPECT_EQ(Narrow(XpPathGetFolderName(c.path)), c.expected) << Narrow(c.path);
}

TEST(XpPathTest, TrailingSeparatorIsAddedAndRemovedOnce)
{
    XpString path(L"/photos");
    XpPathAddBackslash(path);
    EXPECT_EQ(Narrow(path), "/photos/");
    XpPathAddBackslash(path);
    EXPECT_EQ(Narrow(path), "/photos/");
    XpPathRemoveBackslash(path);
    EXPECT_EQ(Narrow(path), "/photos");

    // Adding to an empty path makes it the root, and removing then changes nothing, so the pair
    // does not restore an empty path.
    XpString empty;
    XpPathAddBackslash(empty);
    EXPECT_EQ(Narrow(empty), "/");
    XpPathRemoveBackslash(empty);
    EXPECT_EQ(Narrow(empty), "/");
}

TEST(XpPathTest, FileNamesRefuseTheReservedCharacters)
{
    EXPECT_TRUE(XpIsValidFileName(L"IMG_0001.JPG"));
    EXPECT_TRUE(XpIsValidFileName(L"caf\u00e9 2008"));
    for (const wchar_t* name :
         {L"a,b", L"a;b", L"a/b", L"a\\b", L"a:b", L"a*", L"a?", L"\"a\"", L"<a>", L"a|b"})
        EXPECT_FALSE(XpIsValidFileName(name)) << Narrow(name);
}

} // namespace
