/*
 * Checks one file object from opening to closing: which flags keep or empty the content, how
 * reads, writes and seeks move the position, and which code each failure gives. Reading is
 * buffered, and size and position are kept in the object, so many tests compare them with known
 * content or with what the system reports. Real files in a folder per test are used, and
 * XpFileFault supplies errors that are hard to cause otherwise.
 */
#include "foundation/XpFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

#include "foundation/XpFileFault.h"
#include "support/XpTestFolder.h"

namespace
{

class XpFileTest : public testing::Test
{
protected:
    XpTestFolder folder_;
};

TEST_F(XpFileTest, OpenRulesKeepOrEmptyTheContent)
{
    folder_.Write("keep", "content");
    folder_.Write("empty", "content");
    XpFile keep(folder_.Path("keep"));
    // Read and write together keep the 7 bytes, while write alone, further down, empties the file.
    // Both flags also create a file that is missing.
    ASSERT_EQ(keep.Open(XP_FILE_READ | XP_FILE_WRITE), XP_S_OK);
    EXPECT_EQ(keep.GetSize(), 7);
    // A second Open is refused, and the first one stays valid, as the successful Close shows.
    EXPECT_EQ(keep.Open(XP_FILE_READ), XP_E_ALREADY_OPEN);
    EXPECT_EQ(keep.Close(), XP_S_OK);
    EXPECT_EQ(keep.Close(), XP_E_FILE_NOT_OPEN);

    XpFile empty(folder_.Path("empty"));
    ASSERT_EQ(empty.Open(XP_FILE_WRITE), XP_S_OK);
    EXPECT_EQ(empty.Close(), XP_S_OK);
    EXPECT_EQ(folder_.Read("empty"), "");

    XpFile created(folder_.Path("new"));
    ASSERT_EQ(created.Open(XP_FILE_READ | XP_FILE_WRITE), XP_S_OK);
    created.Close();
    EXPECT_TRUE(folder_.Exists("new"));
}

struct OpenFailureCase
{
    const char* path;
    int flags;
    XpError expected;
};

TEST_F(XpFileTest, OpenFailuresHaveTheirOwnCodes)
{
    folder_.MakeFolder("sub");
    folder_.Write("locked", "x");
    ::chmod(folder_.NativePath("locked").c_str(), 0444);
    // A missing file and a missing parent folder have separate codes, a folder is refused even for
    // reading, and no flags at all is an invalid argument.
    const OpenFailureCase cases[] = {
        {"missing", XP_FILE_READ, XP_E_FILE_NOT_FOUND},
        {"nowhere/missing", XP_FILE_READ, XP_E_PATH_NOT_FOUND},
        {"sub", XP_FILE_READ, XP_E_ACCESS_DENIED},
        {"sub", XP_FILE_WRITE, XP_E_ACCESS_DENIED},
        // Read-only also for root, where the permission bits would not stop the write.
        {"locked", XP_FILE_WRITE, XP_E_ACCESS_DENIED},
        {"locked", XP_FILE_READ | XP_FILE_WRITE, XP_E_ACCESS_DENIED},
        {"missing", 0, XP_E_INVALID_ARG},
    };
    for (const OpenFailureCase& c : cases)
    {
        XpFile file(folder_.Path(c.path));
        EXPECT_EQ(file.Open(c.flags), c.expected) << c.path << " " << c.flags;
        // After a failed Open the object must count as closed, so that a later Close or Read does
        // not work on a bad descriptor.
        EXPECT_FALSE(file.IsOpen());
    }
    XpFile reader(folder_.Path("locked"));
    EXPECT_EQ(reader.Open(XP_FILE_READ), XP_S_OK);
    EXPECT_TRUE(reader.IsReadOnly());
    EXPECT_EQ(folder_.Read("locked"), "x");
}

TEST_F(XpFileTest, PipesAreRefusedWithoutBlocking)
{
    ASSERT_EQ(::mkfifo(folder_.NativePath("fifo").c_str(), 0666), 0);
    XpFile file(folder_.Path("fifo"));
    // A plain open of a pipe for reading waits until a writer appears, so a mistake here would
    // show as a test that hangs.
    EXPECT_EQ(file.Open(XP_FILE_READ), XP_E_ACCESS_DENIED);
}

TEST_F(XpFileTest, ShortReadReportsTheBytesThatCame)
{
    folder_.Write("data", "0123456789");
    XpFile file(folder_.Path("data"));
    ASSERT_EQ(file.Open(XP_FILE_READ), XP_S_OK);
    // Four before the end of 10 bytes is position 6, which leaves 6789 to read.
    ASSERT_EQ(file.Seek(-4, XP_SEEK_END), XP_S_OK);
    char buffer[10];
    // A value that cannot be the result, so the count has to be written even though the read
    // reports an error.
    uint64_t got = 99;
    EXPECT_EQ(file.Read(buffer, 10, &got), XP_E_END_OF_DATA);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.Read(nullptr, 10, &got), XP_E_INVALID_ARG);
    EXPECT_EQ(file.Read(buffer, 0, &got), XP_E_INVALID_ARG);
}

// Reading goes through a buffer; positions, seeks and reads must stay exact across it.
TEST_F(XpFileTest, BufferedReadingKeepsPositionsExact)
{
    std::string content(200000, '\0');
    // 7 and 251 have no common factor, so the pattern repeats only every 251 bytes. A read that is
    // off by any other distance returns a different byte.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 251);
    folder_.Write("data", content);
    XpFile file(folder_.Path("data"));
    ASSERT_EQ(file.Open(XP_FILE_READ), XP_S_OK);
    auto byteAt = [&](int64_t position)
    { return static_cast<uint8_t>(content[static_cast<size_t>(position)]); };
    // Checks the position and then reads one byte, which moves the position on by one. The seeks
    // below count on that.
    auto expectByteAt = [&](int64_t position)
    {
        uint8_t value = 0;
        EXPECT_EQ(file.Tell(), position);
        ASSERT_EQ(file.ReadUInt8(&value), XP_S_OK);
        EXPECT_EQ(value, byteAt(position)) << position;
    };
    expectByteAt(0);
    ASSERT_EQ(file.Seek(-1, XP_SEEK_CURRENT), XP_S_OK);
    expectByteAt(0);
    // The read of byte 0 left the position at 1, so the target is 70001.
    ASSERT_EQ(file.Seek(70000, XP_SEEK_CURRENT), XP_S_OK);
    expectByteAt(70001);
    ASSERT_EQ(file.Seek(-10, XP_SEEK_END), XP_S_OK);
    expectByteAt(199990);
    // A seek to before the start is refused and leaves the position where the last read put it, at
    // 199991.
    EXPECT_NE(file.Seek(-500000, XP_SEEK_CURRENT), XP_S_OK);
    expectByteAt(199991);
    ASSERT_EQ(file.Seek(3, XP_SEEK_BEGIN), XP_S_OK);
    std::string big(100000, 'x');
    uint64_t got = 0;
    ASSERT_EQ(file.Read(big.data(), big.size(), &got), XP_S_OK);
    EXPECT_EQ(big, content.substr(3, 100000));
    expectByteAt(100003);
    // Seeks from the start into what the buffer holds, and just outside it.
    for (int64_t position : {100010, 100003, 100003 + 65536, 100002, 100001 + 65536, 100100})
    {
        // A buffer of 65536 bytes starting at 100003 would end at 165538, so the positions cover
        // its first byte, the byte before it and the first one after its end.
        ASSERT_EQ(file.Seek(position, XP_SEEK_BEGIN), XP_S_OK);
        expectByteAt(position);
    }
    // A read that runs on past the buffer: a seek back into what it passed must not be
    // served from the buffer, which held the bytes before them.
    ASSERT_EQ(file.Seek(3, XP_SEEK_BEGIN), XP_S_OK);
    expectByteAt(3);
    std::string passed(150000, 'x');
    ASSERT_EQ(file.Read(passed.data(), passed.size(), &got), XP_S_OK);
    EXPECT_EQ(passed, content.substr(4, 150000));
    // This lies among the bytes the large read passed, from 4 to 150003.
    ASSERT_EQ(file.Seek(100000, XP_SEEK_BEGIN), XP_S_OK);
    expectByteAt(100000);
    ASSERT_EQ(file.Seek(199998, XP_SEEK_BEGIN), XP_S_OK);
    uint32_t tooFar = 0;
    EXPECT_EQ(file.ReadUInt32(&tooFar), XP_E_END_OF_DATA);
    // Two bytes were left and four were needed. The read fails but still uses up the two, so the
    // position ends at the file size.
    EXPECT_EQ(file.Tell(), 200000);
}

TEST_F(XpFileTest, ClosedFileRefusesStreamOperations)
{
    // Never opened, and there is no such file on disk either, which is why GetSize gives -1 as
    // well.
    XpFile file(folder_.Path("data"));
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), XP_E_INVALID_STATE);
    EXPECT_EQ(file.Write(&byte, 1), XP_E_INVALID_STATE);
    EXPECT_EQ(file.Seek(0, XP_SEEK_BEGIN), XP_E_INVALID_STATE);
    EXPECT_EQ(file.SetSize(0), XP_E_INVALID_STATE);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.GetSize(), -1);
}

TEST_F(XpFileTest, SetSizeKeepsAPositionThatStillFits)
{
    folder_.Write("data", "0123456789");
    XpFile file(folder_.Path("data"));
    ASSERT_EQ(file.Open(XP_FILE_READ | XP_FILE_WRITE), XP_S_OK);
    file.Seek(8, XP_SEEK_BEGIN);
    ASSERT_EQ(file.SetSize(5), XP_S_OK);
    // Position 8 no longer fits in 5 bytes and is pulled back to the new end. Below, position 2
    // still fits in 4 bytes and stays.
    EXPECT_EQ(file.Tell(), 5);
    file.Seek(2, XP_SEEK_BEGIN);
    ASSERT_EQ(file.SetSize(4), XP_S_OK);
    EXPECT_EQ(file.Tell(), 2);
    file.Close();
    EXPECT_EQ(folder_.Read("data"), "0123");
}

// The size and position are kept by the file object rather than asked of the system each
// time: after every kind of change they must still be what the system says.
TEST_F(XpFileTest, KeptSizeAndPositionFollowEveryChange)
{
    XpFile file(folder_.Path("data"));
    ASSERT_EQ(file.Open(XP_FILE_READ | XP_FILE_WRITE), XP_S_OK);
    // Asks the system by path, independently of the object. It also shows that written bytes have
    // left the object before the file is closed.
    auto systemSize = [&]
    {
        struct stat info = {};
        return ::stat(folder_.NativePath("data").c_str(), &info) == 0 ? int64_t(info.st_size) : -1;
    };
    const std::string ten = "0123456789";
    const struct
    {
        const char* step;
        // Returns XP_S_OK when the step went as intended, so steps that are meant to fail turn the
        // result round.
        std::function<XpError()> change;
        // The position after the step, carried from one step to the next: overwriting at 4 with 3
        // bytes gives 7, and writing 10 at 8 gives 18. Seeking to 30 leaves the size at 18 until
        // the write there makes it 32.
        int64_t position;
    } steps[] = {
        {"write", [&] { return file.Write(ten.data(), 10); }, 10},
        {"seek back and overwrite",
         [&]
         {
             file.Seek(4, XP_SEEK_BEGIN);
             return file.Write(ten.data(), 3);
         },
         7},
        {"write past the end",
         [&]
         {
             file.Seek(8, XP_SEEK_BEGIN);
             return file.Write(ten.data(), 10);
         },
         18},
        {"seek beyond the end", [&] { return file.Seek(30, XP_SEEK_BEGIN); }, 30},
        {"write there", [&] { return file.Write(ten.data(), 2); }, 32},
        {"shrink", [&] { return file.SetSize(12); }, 12},
        {"seek from the end", [&] { return file.Seek(-2, XP_SEEK_END); }, 10},
        {"read", [&] { return file.Read(std::string(2, ' ').data(), 2); }, 12},
        {"refused seek",
         [&] { return file.Seek(-100, XP_SEEK_CURRENT) == XP_S_OK ? XP_E_GENERIC : XP_S_OK; }, 12},
        {"failed write",
         [&]
         {
             // The fault lives only inside this step. The failed write may change neither size nor
             // position.
             XpFileFault diskFull(XpFileCall::Write, ENOSPC);
             return file.Write(ten.data(), 10) == XP_S_OK ? XP_E_GENERIC : XP_S_OK;
         },
         12},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.step);
        ASSERT_EQ(step.change(), XP_S_OK);
        EXPECT_EQ(file.GetSize(), systemSize());
        EXPECT_EQ(file.Tell(), step.position);
    }
}

TEST_F(XpFileTest, TimesSetWhileOpenAreWrittenOnClose)
{
    folder_.Write("data", "x");
    XpFile file(folder_.Path("data"));
    ASSERT_EQ(file.Open(XP_FILE_READ | XP_FILE_WRITE), XP_S_OK);
    const XpDateTime when(2008, 5, 12, 13, 45, 7);
    // A null time is left alone. The new one is held back until Close, so writes in between cannot
    // replace it with the current time.
    ASSERT_EQ(file.SetTimes(nullptr, &when, nullptr), XP_S_OK);
    EXPECT_NE(file.GetModificationTime().GetDays(), when.GetDays());
    ASSERT_EQ(file.Close(), XP_S_OK);
    const XpDateTime written = file.GetModificationTime();
    EXPECT_TRUE(written.IsValid());
    EXPECT_EQ(written.GetYear(), 2008);
    EXPECT_EQ(written.GetHour(), 13);
    EXPECT_EQ(written.GetSecond(), 7);
}

TEST_F(XpFileTest, NamesAttributesAndSizes)
{
    folder_.Write(".hidden.txt", "abc");
    XpFile file(folder_.Path(".hidden.txt"));
    EXPECT_TRUE(file.IsHidden());
    EXPECT_FALSE(file.IsReadOnly());
    // Only the last extension is cut off, so the leading dot does not count as one.
    EXPECT_EQ(std::string(file.GetName().ToNarrow().GetString()), ".hidden");
    // The file has not been opened, so size and attributes are also available for a closed file
    // that exists.
    EXPECT_EQ(file.GetSize(), 3);
    int64_t size = 0;
    XpDateTime created;
    EXPECT_EQ(file.GetStat(&created, nullptr, nullptr, &size), XP_S_OK);
    EXPECT_TRUE(created.IsValid());
    EXPECT_EQ(size, 3);
    EXPECT_EQ(XpFile(folder_.Path("missing")).GetSize(), -1);
}

TEST_F(XpFileTest, InjectedFailuresTravelAsResultCodes)
{
    XpFile file(folder_.Path("data"));
    ASSERT_EQ(file.Open(XP_FILE_WRITE), XP_S_OK);
    {
        XpFileFault diskFull(XpFileCall::Write, ENOSPC);
        EXPECT_EQ(file.WriteUInt32(1), XP_E_DISK_FULL);
        // A full disk is reported after one attempt, without repeats.
        EXPECT_EQ(diskFull.Hits(), 1);
    }
    {
        XpFileFault broken(XpFileCall::Sync, EIO);
        const char bytes[] = "abc";
        EXPECT_NE(file.WriteAndFlush(bytes, 3), XP_S_OK);
    }
    // The failed write and flush do not spoil the object: once the faults are gone it closes
    // normally.
    EXPECT_EQ(file.Close(), XP_S_OK);

    XpFileFault denied(XpFileCall::Open, EACCES, XpString(L"data"));
    XpFile again(folder_.Path("data"));
    EXPECT_EQ(again.Open(XP_FILE_READ), XP_E_ACCESS_DENIED);
    XpFile other(folder_.Path("other"));
    // The fault above is still active, but it is tied to the name data and leaves other paths
    // alone.
    EXPECT_EQ(other.Open(XP_FILE_READ | XP_FILE_WRITE), XP_S_OK);
}

// A program started while the file is open must not inherit it.
TEST_F(XpFileTest, DescriptorsAreCloseOnExec)
{
    folder_.Write("data", "x");
    XpFile file(folder_.Path("data"));
    ASSERT_EQ(file.Open(XP_FILE_READ), XP_S_OK);
    bool found = false;
    DIR* fds = ::opendir("/proc/self/fd");
    ASSERT_NE(fds, nullptr);
    while (const dirent* entry = ::readdir(fds))
    {
        char target[PATH_MAX] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminator, so one byte is held back in the zeroed array. Entries that
        // are not links, such as the two dot entries, fail here and are skipped.
        if (::readlink(link.c_str(), target, sizeof target - 1) <= 0 ||
            folder_.NativePath("data") != target)
            continue;
        found = true;
        EXPECT_TRUE(::fcntl(std::atoi(entry->d_name), F_GETFD) & FD_CLOEXEC);
    }
    ::closedir(fds);
    // Without this, the test would pass even if the descriptor were never found in the list.
    EXPECT_TRUE(found);
}

} // namespace
