/*
 * Checks the VOLUMEID.IND reader against real files in a fresh folder for each case. The
 * constructor loads at once, so its outcome is read afterwards through GetLastError and IsLoaded;
 * SetFilePath and Load repeat the load on the same object.
 */
#include "foundation/Xp_VOLUMEID_IND_File.h"

#include <gtest/gtest.h>

#include <string>

#include "support/XpTestFolder.h"

namespace
{

TEST(Xp_VOLUMEID_IND_FileTest, IdentityIsTheFirstNineBytesInHex)
{
    struct Case
    {
        const char* what;
        // Built with an explicit length, because the second case starts with zero bytes and a
        // plain literal would end there.
        std::string bytes;
        XpError result;
        const wchar_t* id;
    } cases[] = {
        {"nine bytes", std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x0F", 9), XP_S_OK,
         L"0123456789abcdef0f"},
        {"longer",
         std::string("\x00\x00\x00\x00\x00\x00\x00\x00\xFF"
                     "tail",
                     13),
         XP_S_OK, L"0000000000000000ff"},
        {"eight bytes", std::string(8, '\x11'), XP_E_END_OF_DATA, L""},
        {"empty", std::string(), XP_E_END_OF_DATA, L""},
    };
    for (const Case& c : cases)
    {
        XpTestFolder folder;
        folder.Write("VOLUMEID.IND", c.bytes);
        Xp_VOLUMEID_IND_File file(folder.Path("VOLUMEID.IND"));
        EXPECT_EQ(file.GetLastError(), c.result) << c.what;
        EXPECT_EQ(file.IsLoaded(), c.result == XP_S_OK) << c.what;
        EXPECT_EQ(file.GetVolumeId(), XpString(c.id)) << c.what;
    }
}

TEST(Xp_VOLUMEID_IND_FileTest, FailedLoadKeepsThePreviousIdentity)
{
    XpTestFolder folder;
    folder.Write("good", std::string(9, '\x22'));
    folder.Write("short", std::string(3, '\x33'));
    Xp_VOLUMEID_IND_File file(folder.Path("good"));
    // Three bytes are too few, so this load fails, yet the nine 0x22 bytes read before remain as
    // the identity. GetVolumeId alone therefore does not tell whether the last load worked.
    EXPECT_EQ(file.SetFilePath(folder.Path("short")), XP_E_END_OF_DATA);
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(file.GetVolumeId(), XpString(L"222222222222222222"));
}

TEST(Xp_VOLUMEID_IND_FileTest, MissingFileAndCaseVariant)
{
    XpTestFolder folder;
    Xp_VOLUMEID_IND_File missing(folder.Path("VOLUMEID.IND"));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetLastError(), XP_E_FILE_NOT_FOUND);

    folder.Write("VolumeId.Ind", std::string(9, '\x0a'));
    // The same object now finds the file although its name differs in letter case. The value 0x0a
    // also shows that a byte keeps its leading zero.
    EXPECT_EQ(missing.Load(), XP_S_OK);
    EXPECT_EQ(missing.GetVolumeId(), XpString(L"0a0a0a0a0a0a0a0a0a"));
}

} // namespace
