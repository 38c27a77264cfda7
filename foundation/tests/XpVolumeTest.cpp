/*
 * Checks what XpVolume reports about a mounted medium: its path, media type, drive kind, file
 * system, identity and name. The fixture's Card mounts a volume on a fake machine, fills it with
 * files and returns its root, from which a test builds an XpVolume and queries it. Device
 * properties come from the spec, marker files from the file list. The identity tests also look at
 * the file left on the card and use injected faults to make opening or writing it fail.
 */
#include "foundation/XpVolume.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/XpFileFault.h"
#include "support/XpFakeVolumes.h"

namespace
{

// The text passes through c_str(), so it ends at the first zero byte. The identity-file test uses
// this to drop the zero padding.
XpString Wide(const std::string& text)
{
    return XpStringA(text.c_str()).ToWide();
}

// A whole 32-byte record with signature SM and major version 1. The media type test also cuts it
// to 20 bytes, which must no longer count.
std::string ModelConfig()
{
    std::string bytes(32, '\0');
    bytes[0] = 'S';
    bytes[1] = 'M';
    bytes[2] = 1;
    return bytes;
}

class XpVolumeTest : public testing::Test
{
protected:
    // A card whose files are given as (relative path, content); a path ending in '/' is
    // a folder.
    XpString Card(std::initializer_list<std::pair<std::string, std::string>> files,
                  XpFakeVolumeSpec spec = {})
    {
        spec.name = "CARD" + std::to_string(next_++);
        // next_ was already raised above, so the first card is CARD0 with 16 added to its minor
        // number and the second is CARD1 with 32. Cards made from equal specs thus get different
        // device numbers.
        spec.minor = spec.minor + static_cast<unsigned>(next_) * 16;
        const std::string root = machine_.Add(spec);
        for (const auto& [path, content] : files)
        {
            // Paths given to Folder() are relative to the fake machine's folder, where the card's
            // mount point is media/ plus its name.
            const std::string relative = "media/" + spec.name + "/" + path;
            if (path.back() == '/')
                machine_.Folder().MakeFolder(relative);
            else
                machine_.Folder().Write(relative, content);
        }
        return Wide(root);
    }
    XpFakeVolumes machine_;
    int next_ = 0;
};

TEST_F(XpVolumeTest, PathIsTheMountPointAboveTheGivenPath)
{
    const XpString card = Card({});
    // The card is empty, so neither folder in this path exists, and the mount point is still
    // expected.
    EXPECT_EQ(XpVolume(card + L"/DCIM/100VEMO").GetPath(), card);
    EXPECT_EQ(XpVolume(card + L"/").GetPath(), card);
    // No mount holds it: kept as given.
    EXPECT_EQ(XpVolume(L"/elsewhere/x").GetPath(), XpString(L"/elsewhere/x"));
}

TEST_F(XpVolumeTest, MediaTypeFollowsTheFirstMarkerFound)
{
    // The whole table is built first, so all its cards are mounted before the first check. A
    // marker must be a file with enough content: CARDINFO.IND as a folder, "Flas" one letter short
    // of "Flash", and a 20-byte model configuration all give XP_MEDIA_NONE.
    struct Case
    {
        const char* what;
        XpString root;
        int type;
    } cases[] = {
        {"nothing", Card({}), XP_MEDIA_NONE},
        {"built-in memory beats CARDINFO", Card({{"CARDINFO.IND", ""}, {"BLTINMEM.IND", ""}}),
         XP_MEDIA_DEVICE_MEMORY},
        {"CARDINFO beats VEMOCF", Card({{"CARDINFO.IND", ""}, {"VEMOCF.IND", ""}}),
         XP_MEDIA_CARDINFO},
        {"CARDINFO as a folder", Card({{"CARDINFO.IND/", ""}}), XP_MEDIA_NONE},
        {"VEMOCF", Card({{"VEMOCF.IND", ""}}), XP_MEDIA_VEMOCF},
        {"Flash marker", Card({{"DATA/", ""}, {"DATA/sysref", "Flash and more"}}),
         XP_MEDIA_DEVICE_MEMORY},
        {"marker in other case", Card({{"data/", ""}, {"data/SYSREF", "Flash"}}),
         XP_MEDIA_DEVICE_MEMORY},
        {"short marker", Card({{"DATA/", ""}, {"DATA/sysref", "Flas"}}), XP_MEDIA_NONE},
        {"lower-case index", Card({{"bltinmem.ind", ""}}), XP_MEDIA_DEVICE_MEMORY},
        {"model configuration", Card({{"MODELCFG.IND", ModelConfig()}}), XP_MEDIA_DEVICE_MEMORY},
        {"truncated model configuration", Card({{"MODELCFG.IND", ModelConfig().substr(0, 20)}}),
         XP_MEDIA_NONE},
    };
    for (Case& c : cases)
        EXPECT_EQ(XpVolume(c.root).GetMediaType(), c.type) << c.what;
}

TEST_F(XpVolumeTest, DriveKindsAndFileSystems)
{
    struct Case
    {
        const char* what;
        XpFakeVolumeSpec spec;
        // Puts a CARDINFO.IND on the card. It makes a fixed FAT16 drive count as removable, but
        // not a fixed FAT32 drive or a vfat one of unknown version.
        bool cardInfo;
        bool removable;
        int fileSystem;
    } cases[] = {
        {"removable FAT32 card", XpFakeVolumeSpec().Version("FAT32"), false, true, XP_FS_FAT32},
        {"fixed FAT16 with CARDINFO", XpFakeVolumeSpec().Fixed().Version("FAT16"), true, true,
         XP_FS_FAT},
        {"fixed FAT12 without CARDINFO", XpFakeVolumeSpec().Fixed().Version("FAT12"), false, false,
         XP_FS_FAT},
        {"fixed FAT32 with CARDINFO", XpFakeVolumeSpec().Fixed().Version("FAT32"), true, false,
         XP_FS_FAT32},
        {"vfat of unknown version", XpFakeVolumeSpec().Fixed(), true, false, XP_FS_OTHER},
        {"exFAT", XpFakeVolumeSpec().Fs("exfat").Fixed(), false, false, XP_FS_EXFAT},
        {"NTFS through FUSE", XpFakeVolumeSpec().Fs("fuseblk").Fixed().UdevType("ntfs"), false,
         false, XP_FS_NTFS},
        {"ext4", XpFakeVolumeSpec().Fs("ext4").Fixed(), false, false, XP_FS_OTHER},
        {"network share", XpFakeVolumeSpec().Fs("cifs").Device("", 0, 0), false, true, XP_FS_OTHER},
        {"optical disc", XpFakeVolumeSpec().Fs("iso9660").Device("sr", 0, 11), false, true,
         XP_FS_OTHER},
    };
    for (Case& c : cases)
    {
        const XpString root = c.cardInfo ? Card({{"CARDINFO.IND", ""}}, c.spec) : Card({}, c.spec);
        XpVolume volume(root);
        EXPECT_EQ(volume.IsRemovableMedia(), c.removable) << c.what;
        EXPECT_EQ(volume.GetFileSystemType(), c.fileSystem) << c.what;
    }
    EXPECT_TRUE(XpVolume(Card({}, XpFakeVolumeSpec().Fs("cifs").Device("", 0, 0))).IsRemote());
    EXPECT_TRUE(XpVolume(Card({}, XpFakeVolumeSpec().Fs("iso9660").Device("sr", 0, 11))).IsCdRom());
    EXPECT_TRUE(
        XpVolume(Card({}, XpFakeVolumeSpec().Fs("udf").Device("sr", 0, 11))).IsWritableCdRom());
    // Differs from the check above only in being mounted read-only, so a udf disc alone is not
    // enough to count as writable.
    EXPECT_FALSE(XpVolume(Card({}, XpFakeVolumeSpec().Fs("udf").Device("sr", 0, 11).ReadOnly()))
                     .IsWritableCdRom());
    // A folder that is no mount point is no fixed drive.
    EXPECT_TRUE(XpVolume(L"/no/such/mount").IsRemovableMedia());
}

TEST_F(XpVolumeTest, ReadinessAndFloppies)
{
    const XpString card = Card({});
    const XpString floppy = Card({}, XpFakeVolumeSpec().Device("fd", 0, 2));
    EXPECT_TRUE(XpVolume::IsDriveReady(card, false, 0));
    EXPECT_FALSE(XpVolume::IsFloppyDrive(card));
    EXPECT_TRUE(XpVolume::IsFloppyDrive(floppy));
    // This call and the next differ only in the second argument: the same mounted floppy is
    // refused with false and ready with true.
    EXPECT_FALSE(XpVolume::IsDriveReady(floppy, false, 2));
    EXPECT_TRUE(XpVolume::IsDriveReady(floppy, true, 2));
    EXPECT_FALSE(
        XpVolume::IsDriveReady(machine_.Folder().Path("media"), false, 0)); // no mount point
    // rmdir removes only an empty folder, so this works because the card was made without files.
    ASSERT_EQ(::rmdir(XpStringA(card).GetString()), 0);
    EXPECT_FALSE(XpVolume::IsDriveReady(card, false, 0)); // listed, but its folder is gone
}

TEST_F(XpVolumeTest, IdentityFromSerialOrIndexFile)
{
    struct Case
    {
        const char* what;
        XpFakeVolumeSpec spec;
        // Content of VOLUMEID.IND; when empty, the card gets no such file.
        std::string volumeIdFile;
        // Lower-case hex. A serial gives eight digits, so 0123456789ABCDEF keeps only 89abcdef,
        // while the nine bytes of the index file give eighteen.
        const wchar_t* id;
    } cases[] = {
        {"FAT serial", XpFakeVolumeSpec().Uuid("0000-1A2B"), "", L"00001a2b"},
        {"NTFS serial: low half", XpFakeVolumeSpec().Fs("ntfs3").Uuid("0123456789ABCDEF"), "",
         L"89abcdef"},
        {"serial beats index file", XpFakeVolumeSpec().Uuid("1234-5678"), std::string(9, '\x01'),
         L"12345678"},
        {"index file", XpFakeVolumeSpec(), std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x0F", 9),
         L"0123456789abcdef0f"},
        {"long identity is no serial",
         XpFakeVolumeSpec().Fs("ext4").Uuid("3e6be9de-8139-11d1-9106-a43f08d823a6"),
         std::string(9, '\x02'), L"020202020202020202"},
    };
    for (Case& c : cases)
    {
        const XpString root = c.volumeIdFile.empty()
                                  ? Card({}, c.spec)
                                  : Card({{"VOLUMEID.IND", c.volumeIdFile}}, c.spec);
        EXPECT_EQ(XpVolume(root).GetVolumeId(), XpString(c.id)) << c.what;
    }
}

// Adds direct access to the .VemoVID file in the volume's root, so a test can compare the identity
// returned with the bytes stored.
class XpVolumeIdentityFileTest : public XpVolumeTest
{
protected:
    std::string IdentityFile(const XpString& root)
    {
        return std::string(XpStringA(root).GetString()) + "/.VemoVID";
    }
    std::string Read(const std::string& path)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return std::string();
        // Reads up to 512 bytes, well over the 128 expected, so a file that is too long shows in
        // the size. A file that cannot be opened gives the same empty string as an empty one.
        std::string bytes(512, '\0');
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        return bytes;
    }
};

TEST_F(XpVolumeIdentityFileTest, CreatedOnceAndReadAfterwards)
{
    const XpString root = Card({});
    XpVolume volume(root);
    const XpString id = volume.GetVolumeId();
    ASSERT_EQ(id.GetLength(), 38);
    EXPECT_EQ(id[0], L'{');
    const std::string bytes = Read(IdentityFile(root));
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(Wide(bytes.c_str()), id);
    // The 38 characters of the identity fill bytes 0 to 37, so everything from 38 up to 127 must
    // be zero padding.
    EXPECT_EQ(bytes.find_first_not_of('\0', 38), std::string::npos);

    // From here on a write would fail with EIO and be counted. The same identity with no hits
    // shows that the second call only read the file.
    XpFileFault noWrites(XpFileCall::Write, EIO);
    EXPECT_EQ(volume.GetVolumeId(), id);
    EXPECT_EQ(noWrites.Hits(), 0);
}

TEST_F(XpVolumeIdentityFileTest, HostileOrBrokenFiles)
{
    // 128 bytes without a zero: the text ends with the file, not beyond it.
    const XpString full = Card({{".VemoVID", std::string(128, 'A')}});
    EXPECT_EQ(XpVolume(full).GetVolumeId(), Wide(std::string(128, 'A')));

    // Too short: replaced by a new identity.
    const XpString shortFile = Card({{".VemoVID", "{short}"}});
    // "{short}" has 7 bytes where 128 are needed, so its text must not be used. The 38 characters
    // are the length of a newly made identity.
    EXPECT_EQ(XpVolume(shortFile).GetVolumeId().GetLength(), 38);
    EXPECT_EQ(Read(IdentityFile(shortFile)).size(), 128u);

    // Another case of the name is the same file.
    const XpString otherCase =
        Card({{".vemovid", std::string("{other}") + std::string(121, '\0')}});
    // Seven characters and 121 zeros make exactly 128 bytes, so the file is accepted and its text
    // stops at the first zero.
    EXPECT_EQ(XpVolume(otherCase).GetVolumeId(), XpString(L"{other}"));

    // A folder in its place is left alone.
    const XpString folder = Card({{".VemoVID/", ""}});
    EXPECT_EQ(XpVolume(folder).GetVolumeId(), XpString());
}

// A link planted on the medium must not make us overwrite a file elsewhere.
TEST_F(XpVolumeIdentityFileTest, NeverWritesThroughALink)
{
    machine_.Folder().Write("precious", "keep me");
    const XpString root = Card({});
    ASSERT_EQ(
        ::symlink(machine_.Folder().NativePath("precious").c_str(), IdentityFile(root).c_str()), 0);
    // The link has the identity file's name but leads to a file outside the card, so the expected
    // result is no identity at all, and the target keeps its content.
    EXPECT_EQ(XpVolume(root).GetVolumeId(), XpString());
    EXPECT_EQ(machine_.Folder().Read("precious"), "keep me");
}

TEST_F(XpVolumeIdentityFileTest, FailedWriteLeavesNoFileAndNoIdentity)
{
    const XpString readOnly = Card({});
    {
        XpFileFault denied(XpFileCall::Open, EROFS, L".VemoVID");
        // With nowhere to store an identity, the result must be empty rather than a value that was
        // never saved.
        EXPECT_EQ(XpVolume(readOnly).GetVolumeId(), XpString());
    }
    const XpString full = Card({});
    {
        // Here it is the write that fails, not the open, so a file may already exist and has to be
        // removed again.
        XpFileFault diskFull(XpFileCall::Write, ENOSPC, L".VemoVID");
        EXPECT_EQ(XpVolume(full).GetVolumeId(), XpString());
    }
    struct stat info
    {
    };
    // lstat does not follow links, so anything left under this name would be found, even a
    // dangling link.
    EXPECT_NE(::lstat(IdentityFile(full).c_str(), &info), 0);
}

TEST_F(XpVolumeTest, CameraFolders)
{
    const char* avf = "AVF_INFO/";
    EXPECT_TRUE(XpVolume(Card({{avf, ""},
                               {"AVF_INFO/AVIN0001.INP", ""},
                               {"AVF_INFO/AVIN0001.INT", ""},
                               {"AVF_INFO/AVIN0001.BNP", ""}}))
                    .HasAvfInfoFiles());
    // The folder and file names match in any mix of cases. All three files are needed, as the two
    // checks below show: a missing BNP, or a folder in its place, gives false.
    EXPECT_TRUE(XpVolume(Card({{"avf_info/", ""},
                               {"avf_info/avin0001.inp", ""},
                               {"avf_info/AVIN0001.INT", ""},
                               {"avf_info/Avin0001.Bnp", ""}}))
                    .HasAvfInfoFiles());
    EXPECT_FALSE(
        XpVolume(Card({{avf, ""}, {"AVF_INFO/AVIN0001.INP", ""}, {"AVF_INFO/AVIN0001.INT", ""}}))
            .HasAvfInfoFiles());
    EXPECT_FALSE(XpVolume(Card({{avf, ""},
                                {"AVF_INFO/AVIN0001.INP", ""},
                                {"AVF_INFO/AVIN0001.INT", ""},
                                {"AVF_INFO/AVIN0001.BNP/", ""}}))
                     .HasAvfInfoFiles());
    EXPECT_TRUE(XpVolume(Card({{"DBFILES/", ""}})).HasDbFilesFolder());
    // A plain file of that name does not count as the folder.
    EXPECT_FALSE(XpVolume(Card({{"DBFILES", "a file"}})).HasDbFilesFolder());
}

TEST_F(XpVolumeTest, DisplayNameIsTheLabelOrTheFolderName)
{
    const XpString labelled = Card({}, XpFakeVolumeSpec().Label("HOLIDAY"));
    EXPECT_EQ(XpVolume(labelled).GetName(), XpString(L"HOLIDAY"));
    const XpString plain = Card({});
    // The labelled card took the name CARD0, so this second one is CARD1, the last part of its
    // mount path.
    EXPECT_EQ(XpVolume(plain).GetName(), XpString(L"CARD1"));
}

} // namespace
