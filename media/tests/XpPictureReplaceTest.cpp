// Replacing a picture: a change another program makes meanwhile is never undone, any
// picture name fits, and the temporary files of killed writes do not stay.
#include "media/XpPictureReplace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/XpAbstractFile.h"
#include "foundation/XpFileFault.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpTemporaryFile.h"
#include "support/JpegTestData.h"

namespace
{

XpString Wide(const std::string& path)
{
    return XpFileSys::FromNative(path.c_str());
}

// Copies the source and adds a mark, as a real writer copies the picture with a change.
XpError CopyWithMark(XpAbstractFile& source, XpAbstractFile& target)
{
    char buffer[4096];
    for (;;)
    {
        uint64_t got = 0;
        const XpError error = source.Read(buffer, sizeof buffer, &got);
        if (got > 0)
        {
            uint64_t put = 0;
            if (target.Write(buffer, got, &put) != XP_S_OK || put != got)
                return XP_E_CANNOT_WRITE;
        }
        if (error == XP_E_END_OF_DATA || got < sizeof buffer)
            break;
        if (error != XP_S_OK)
            return error;
    }
    uint64_t put = 0;
    return target.Write("+GPS", 4, &put);
}

// Runs `action` once, when the new file is flushed: the moment between the read of the
// source and the rename.
class WhileWriting : public IXpFileFaultHook
{
public:
    explicit WhileWriting(std::function<void()> action) : action_(std::move(action))
    {
        XpInstallFileFaultHook(this);
    }
    ~WhileWriting() override { XpRemoveFileFaultHook(this); }
    int ErrnoFor(XpFileCall call, const char* path) override
    {
        if (call == XpFileCall::Sync &&
            std::string(path).find(kXpTemporaryPrefix) != std::string::npos && action_)
        {
            auto action = std::move(action_);
            action_ = nullptr;
            action();
        }
        return 0;
    }

private:
    std::function<void()> action_;
};

class PictureReplaceTest : public testing::Test
{
protected:
    void SetUp() override { folder = MakeTempFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Put(const std::string& name, const std::string& bytes)
    {
        WriteBytes(folder + "/" + name, bytes);
        return folder + "/" + name;
    }
    std::string folder;
};

TEST_F(PictureReplaceTest, AChangeMadeMeanwhileIsKeptAndReported)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> change;
        std::string after; // the picture's content after the failed replace; "" when gone
    };
    const Case cases[] = {
        {"bytes appended", [](const std::string& p) { WriteBytes(p, "original+appended"); },
         "original+appended"},
        {"another picture renamed onto it",
         [this](const std::string& p)
         { std::rename(Put("other.jpg", "other").c_str(), p.c_str()); },
         "other"},
        {"deleted", [](const std::string& p) { unlink(p.c_str()); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Put("pic.jpg", "original");
        {
            WhileWriting meanwhile([&] { c.change(path); });
            EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), XP_E_SOURCE_CHANGED);
        }
        if (c.after.empty())
            EXPECT_FALSE(std::filesystem::exists(path));
        else
            EXPECT_EQ(ReadBytes(path), c.after);
        const std::vector<std::string> left = FolderNames(folder);
        EXPECT_EQ(left.size(), c.after.empty() ? 0u : 1u);
        unlink(path.c_str());
    }
    // Without a change the replacement goes through.
    const std::string path = Put("pic.jpg", "original");
    EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), XP_S_OK);
    EXPECT_EQ(ReadBytes(path), "original+GPS");
}

TEST_F(PictureReplaceTest, ANameAtTheLengthLimitIsReplacedToo)
{
    const std::string name = std::string(251, 'n') + ".jpg"; // 255 bytes, the limit
    const std::string path = Put(name, "original");
    ASSERT_EQ(ReadBytes(path), "original");
    EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), XP_S_OK);
    EXPECT_EQ(ReadBytes(path), "original+GPS");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{name});
}

// A write killed in the middle leaves its temporary file; the next write in that folder
// removes it, but never one that a running writer (here: a second process) holds.
TEST_F(PictureReplaceTest, LeftoversOfKilledWritesGoButHeldOnesStay)
{
    const std::string path = Put("pic.jpg", "original");
    Put(".trailmark-killed01", std::string(100000, 'x'));
    const std::string held = Put(".trailmark-running", "being written");
    Put("pic.jpg-0", "not ours");
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        const int fd = open(held.c_str(), O_RDWR);
        const bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
        char byte = locked ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), XP_S_OK);
    EXPECT_EQ(FolderNames(folder),
              (std::vector<std::string>{".trailmark-running", "pic.jpg", "pic.jpg-0"}));

    (void)!write(release[1], &byte, 1);
    int status = 0;
    waitpid(writer, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

// The rename is durable only once the folder is flushed: a folder that cannot be flushed
// is an error, although the picture was replaced.
TEST_F(PictureReplaceTest, AFolderThatCannotBeFlushedIsAnError)
{
    const std::string path = Put("pic.jpg", "original");
    {
        const std::string real = std::filesystem::canonical(folder).string();
        struct FolderFlushFails : IXpFileFaultHook
        {
            std::string folder;
            int ErrnoFor(XpFileCall call, const char* p) override
            {
                return call == XpFileCall::Sync && folder == p ? EIO : 0;
            }
        } hook;
        hook.folder = real;
        XpInstallFileFaultHook(&hook);
        EXPECT_NE(XpPictureReplace(Wide(path), CopyWithMark), XP_S_OK);
        XpRemoveFileFaultHook(&hook);
    }
    EXPECT_EQ(ReadBytes(path), "original+GPS");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
}

} // namespace
