/*
 * Checks the reading of a 32-byte record from MODELCFG.IND and the answers derived from its bytes.
 * Record builds the bytes, Put writes them to a test folder, and constructing Xp_MODELCFG_IND_File
 * with the path already loads them. Load and SetFilePath read again and return an error code.
 * Reading and accepting are separate results: a whole record with another signature is read
 * without error but does not count as loaded. The last tests cover finding the file and building
 * its path.
 */
#include "foundation/Xp_MODELCFG_IND_File.h"

#include <gtest/gtest.h>

#include <string>

#include "support/XpFakeVolumes.h"
#include "support/XpTestFolder.h"

namespace
{

// A 32-byte record with the given signature, version and feature bytes 12 and 16-19.
std::string Record(const char* signature, int major, int minor, int byte12 = 0, int byte16 = 0,
                   int byte17 = 0, int byte18 = 0, int byte19 = 0)
{
    std::string bytes(32, '\0');
    bytes[0] = signature[0];
    bytes[1] = signature[1];
    // The cast keeps the bit pattern, so 0xFF is stored as byte FF even where char is signed. The
    // feature test relies on it being read back as 255 and not as -1.
    bytes[2] = static_cast<char>(major);
    bytes[3] = static_cast<char>(minor);
    // The low byte comes first, so 34 12 is read back by GetWord4 as 0x1234.
    bytes[4] = 0x34;
    bytes[5] = 0x12;
    bytes[8] = 'a';
    bytes[9] = 'b';
    bytes[10] = 'c';
    bytes[11] = 'd';
    bytes[12] = static_cast<char>(byte12);
    bytes[16] = static_cast<char>(byte16);
    bytes[17] = static_cast<char>(byte17);
    bytes[18] = static_cast<char>(byte18);
    bytes[19] = static_cast<char>(byte19);
    return bytes;
}

class Xp_MODELCFG_IND_FileTest : public testing::Test
{
protected:
    XpString Put(const std::string& bytes, const std::string& name = "MODELCFG.IND")
    {
        folder_.Write(name, bytes);
        // The returned path ends in MODELCFG.IND whatever name the file was written under.
        return folder_.Path("MODELCFG.IND");
    }
    XpTestFolder folder_;
};

TEST_F(Xp_MODELCFG_IND_FileTest, LoadsOnlyAWholeRecordWithItsSignature)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        XpError result;
        bool loaded;
    } cases[] = {
        {"valid", Record("SM", 1, 1), XP_S_OK, true},
        {"longer file", Record("SM", 1, 1) + std::string(100, 'x'), XP_S_OK, true},
        {"31 bytes", Record("SM", 1, 1).substr(0, 31), XP_E_END_OF_DATA, false},
        {"empty", std::string(), XP_E_END_OF_DATA, false},
        {"other signature", Record("MS", 1, 1), XP_S_OK, false},
    };
    for (const Case& c : cases)
    {
        const XpString path = Put(c.bytes);
        Xp_MODELCFG_IND_File file(path);
        // The constructor has already read the file, so this holds before Load is called; Load
        // then repeats the read and must give the same result.
        EXPECT_EQ(file.IsLoaded(), c.loaded) << c.what;
        EXPECT_EQ(file.Load(), c.result) << c.what;
        EXPECT_EQ(file.GetLastError(), c.result) << c.what;
    }
}

TEST_F(Xp_MODELCFG_IND_FileTest, FeatureTestsFollowVersionAndClearBits)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        // The four flags are true when their bit is clear and the version is at least 1.1. The
        // major number decides first, so 2.0 passes although its minor is 0.
        bool flag12Bit4;
        bool flag12Bit6;
        bool flag17Bit7;
        // Also needs bit 4 of byte 12 clear: with 0x10 there it is false although byte 19 is zero.
        bool flag19Bit5;
        // Three answers: 0 for a clear bit, 1 for a set one, and 2 when the bit has no meaning,
        // because the version is below 1.1 or bit 7 of byte 12 is set.
        int flag16Bit7;
    } cases[] = {
        {"1.1, all clear", Record("SM", 1, 1), true, true, true, true, 0},
        {"1.1, byte 12 bit 4 set", Record("SM", 1, 1, 0x10), false, true, true, false, 0},
        {"1.1, byte 12 bit 7 set", Record("SM", 1, 1, 0x80, 0x80), true, true, true, true, 2},
        {"1.1, byte 16 bit 7", Record("SM", 1, 1, 0, 0x80), true, true, true, true, 1},
        {"1.1, byte 17 bit 7 set", Record("SM", 1, 1, 0, 0, 0x80), true, true, false, true, 0},
        {"1.1, byte 19 bit 5 set", Record("SM", 1, 1, 0, 0, 0, 0, 0x20), true, true, true, false,
         0},
        {"1.0 has no features", Record("SM", 1, 0), false, false, false, false, 2},
        {"2.0 counts as 1.1", Record("SM", 2, 0), true, true, true, true, 0},
        {"0xFF.0 compares unsigned", Record("SM", 0xFF, 0), true, true, true, true, 0},
    };
    for (const Case& c : cases)
    {
        Xp_MODELCFG_IND_File file(Put(c.bytes));
        EXPECT_EQ(file.CheckFlag12Bit4(), c.flag12Bit4) << c.what;
        EXPECT_EQ(file.CheckFlag12Bit6(), c.flag12Bit6) << c.what;
        EXPECT_EQ(file.CheckFlag17Bit7(), c.flag17Bit7) << c.what;
        EXPECT_EQ(file.CheckFlag19Bit5(), c.flag19Bit5) << c.what;
        EXPECT_EQ(file.GetFlag16Bit7(), c.flag16Bit7) << c.what;
    }
}

TEST_F(Xp_MODELCFG_IND_FileTest, ValuesOfALoadedRecord)
{
    Xp_MODELCFG_IND_File file(Put(Record("SM", 1, 1)));
    EXPECT_EQ(file.GetWord4(), 0x1234);
    uint8_t bytes[4] = {};
    EXPECT_EQ(file.GetBytes8(bytes, 4), XP_S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "abcd");
    // A length of 3 is refused rather than filled in part.
    EXPECT_EQ(file.GetBytes8(bytes, 3), XP_E_INVALID_ARG);
    EXPECT_EQ(file.GetBytes8(nullptr, 4), XP_E_INVALID_ARG);
}

// A file that cannot be read leaves no trace of a record read before.
TEST_F(Xp_MODELCFG_IND_FileTest, AFailedLoadForgetsTheEarlierRecord)
{
    Xp_MODELCFG_IND_File file(Put(Record("SM", 1, 1)));
    // Proves that a record was loaded first; without it the false results below would show
    // nothing.
    ASSERT_TRUE(file.CheckFlag12Bit4());
    EXPECT_EQ(file.SetFilePath(folder_.Path("missing/MODELCFG.IND")), XP_E_PATH_NOT_FOUND);
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_FALSE(file.CheckFlag12Bit4());
    EXPECT_EQ(file.GetFlag16Bit7(), 2);
    EXPECT_EQ(file.GetWord4(), 0);

    // Signature and version are valid, but the file is 28 bytes short of a record, so none of it
    // may be used.
    folder_.Write("short", "SM\x01\x01");
    EXPECT_EQ(file.SetFilePath(folder_.Path("short")), XP_E_END_OF_DATA);
    EXPECT_FALSE(file.CheckFlag12Bit4());
}

TEST_F(Xp_MODELCFG_IND_FileTest, MissingFileOrFolderInItsPlace)
{
    Xp_MODELCFG_IND_File missing(folder_.Path("MODELCFG.IND"));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetLastError(), XP_E_FILE_NOT_FOUND);

    folder_.MakeFolder("MODELCFG.IND");
    Xp_MODELCFG_IND_File folder(folder_.Path("MODELCFG.IND"));
    EXPECT_FALSE(folder.IsLoaded());
    // Only the failure is required here, not a particular code.
    EXPECT_NE(folder.GetLastError(), XP_S_OK);
}

TEST_F(Xp_MODELCFG_IND_FileTest, NameIsMatchedWithoutCase)
{
    Put(Record("SM", 1, 1), "modelcfg.ind");
    Xp_MODELCFG_IND_File file(folder_.Path("MODELCFG.IND"));
    EXPECT_TRUE(file.IsLoaded());
}

TEST(Xp_MODELCFG_IND_FilePathTest, PathIsInTheRootOfTheVolume)
{
    XpFakeVolumes machine;
    const std::string card = machine.Add(XpFakeVolumeSpec{});
    const XpString expected = XpStringA((card + "/MODELCFG.IND").c_str()).ToWide();
    // A file path and a folder path below the mount point both lead to the same file in the
    // volume's root, though neither path exists on the fake card.
    EXPECT_EQ(
        Xp_MODELCFG_IND_File::GetPathForRoot(XpStringA((card + "/DCIM/x.jpg").c_str()).ToWide()),
        expected);
    EXPECT_EQ(Xp_MODELCFG_IND_File::GetPathForDir(XpStringA((card + "/DCIM").c_str()).ToWide()),
              expected);
}

} // namespace
