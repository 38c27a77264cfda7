// Typing paths by their extension, and folders by what they are.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "foundation/tests/support/XpTestFolder.h"
#include "media/XpFormatChecker.h"

namespace
{

TEST(XpFormatChecker, TypeByExtension)
{
    struct Case
    {
        const wchar_t* path;
        int id;
    };
    // Letter case does not matter, and what follows the last dot of the file name decides:
    // "archive.tar.gz" counts as "gz", and the dot in "/dir.jpg/file" belongs to the folder. Ids
    // from 0x80000000 up need the cast because they do not fit a positive int, and braces refuse
    // such a narrowing.
    const Case cases[] = {
        {L"/photos/A.JPG", 0x10000100}, {L"a.jpg", 0x10000100},
        {L"b.jpeg", 0x10000100},        {L"c.Jpe", 0x10000100},
        {L"d.thm", 0x10000105},         {L"e.VR2", 0x10010402},
        {L"f.vrf", 0x10010401},         {L"g.qrw", 0x10030400},
        {L"h.mrw", 0x10020401},         {L"i.tif", 0x10000201},
        {L"j.TIFF", 0x10000201},        {L"k.gif", 0x10000301},
        {L"l.mpg", 0x20001100},         {L"m.mpeg", 0x20001100},
        {L"n.m2p", 0x20021100},         {L"o.m2t", 0x20021100},
        {L"p.MTS", 0x20021100},         {L"q.m2ts", 0x20021100},
        {L"r.mmv", 0x20021103},         {L"s.mp4", 0x20031100},
        {L"t.avi", 0x20001200},         {L"u.wmv", 0x20001301},
        {L"v.MODD", int(0x80000002)},   {L"w.rodd", int(0x80000002)},
        {L"x.moff", int(0x80000003)},   {L"y.vmlp", int(0x80000004)},
        {L"z.vmlt", int(0x80003101)},   {L"z.vmlf", int(0x80003102)},
        {L"README", 0x01000000},        {L"archive.tar.gz", 0x01000000},
        {L"/dir.jpg/file", 0x01000000}, {L"", 0x01000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XpFormatChecker::GetTypeByExtension(c.path), c.id)
            << XpString(c.path).ToNarrow().GetString();
}

TEST(XpFormatChecker, FoldersAreTypedAsFolders)
{
    XpTestFolder temp;
    const std::string folder = temp.Native();
    const std::string movieFolder = folder + "/x.mp4";
    // The folder carries a movie extension on purpose, so the two functions must disagree about
    // the same path.
    ASSERT_EQ(mkdir(movieFolder.c_str(), 0700), 0);
    const XpString path = XpStringA(movieFolder.c_str()).ToWide();
    EXPECT_EQ(XpFormatChecker::GetTypeOfPath(path), int(0x80000001));
    // The extension alone is looked at here, so the folder on disk makes no difference.
    EXPECT_EQ(XpFormatChecker::GetTypeByExtension(path), 0x20031100);
    // Nothing exists at this path, so it is no folder and its extension decides.
    EXPECT_EQ(XpFormatChecker::GetTypeOfPath(path + L"/missing.jpg"), 0x10000100);
}

} // namespace
