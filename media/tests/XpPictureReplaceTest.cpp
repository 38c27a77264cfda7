// Replacing a picture: a change another program makes meanwhile is never undone, any
// picture name fits, and the temporary files of killed writes do not stay.
#include "media/XpPictureReplace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/XpAbstractFile.h"
#include "foundation/XpCommitGate.h"
#include "foundation/XpFileFault.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpTemporaryFile.h"
#include "support/JpegTestData.h"
#include "support/PictureReplaceKit.h"

namespace
{

// Runs `action` once, when the new file meets `call`: its flush, the moment between the
// read of the source and the last check, or its rename, the moment after that check.
class OnceAt : public IXpFileFaultHook
{
public:
    OnceAt(XpFileCall call, std::function<void()> action) : call_(call), action_(std::move(action))
    {
        XpInstallFileFaultHook(this);
    }
    ~OnceAt() override { XpRemoveFileFaultHook(this); }
    int ErrnoFor(XpFileCall call, const char* path) override
    {
        if (call == call_ && std::string(path).find(kXpTemporaryPrefix) != std::string::npos &&
            action_)
        {
            auto action = std::move(action_);
            action_ = nullptr;
            action();
        }
        return 0;
    }

private:
    XpFileCall call_;
    std::function<void()> action_;
};

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Overwrites the file's first bytes in place, as an editor that keeps the size does;
// with `keepTime` it puts the modification time back as well. Repeated until the file
// system shows the change in the time that tells it (within one tick of its clock it may
// not), under an outer limit that only ends a hung test.
void EditInPlace(const std::string& path, const std::string& bytes, bool keepTime)
{
    struct stat before = {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;)
    {
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        if (keepTime)
        {
            ASSERT_EQ(futimens(fd, times), 0);
        }
        close(fd);
        struct stat after = {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        const bool shows = keepTime ? !SameTime(after.st_ctim, before.st_ctim)
                                    : !SameTime(after.st_mtim, before.st_mtim);
        if (shows)
            return;
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the file system shows no change";
    }
}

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

// Another program changes the picture while its replacement is written (seen by the
// last check) or just after that check, as the new file takes its name (seen by the
// exchange of the two): either way its change stays and the save reports it.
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
        {"replaced by a new file",
         [](const std::string& p)
         {
             unlink(p.c_str());
             WriteBytes(p, "a new one");
         },
         "a new one"},
        {"deleted", [](const std::string& p) { unlink(p.c_str()); }, ""},
        {"edited in place", [](const std::string& p) { EditInPlace(p, "ORIGINAL", false); },
         "ORIGINAL"},
    };
    for (XpFileCall when : {XpFileCall::Sync, XpFileCall::Rename})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) +
                         (when == XpFileCall::Sync ? " while written" : " at the rename"));
            const std::string path = Put("pic.jpg", "original");
            {
                OnceAt meanwhile(when, [&] { c.change(path); });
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
    }
    // An edit that puts the modification time back still changes the change time.
    {
        const std::string path = Put("pic.jpg", "original");
        {
            OnceAt meanwhile(XpFileCall::Sync, [&] { EditInPlace(path, "ORIGINAL", true); });
            EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), XP_E_SOURCE_CHANGED);
        }
        EXPECT_EQ(ReadBytes(path), "ORIGINAL");
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
    }
    // Without a change the replacement goes through.
    const std::string path = Put("pic.jpg", "original");
    EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), XP_S_OK);
    EXPECT_EQ(ReadBytes(path), "original+GPS");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
}

// Another program appends to the picture right after the save opened it, before anything
// else looks at it (the hook acts at the first look by its name after the open's own).
class AppendAfterOpen : public IXpFileFaultHook
{
public:
    explicit AppendAfterOpen(std::string path) : path_(std::move(path))
    {
        XpInstallFileFaultHook(this);
    }
    ~AppendAfterOpen() override { XpRemoveFileFaultHook(this); }
    int ErrnoFor(XpFileCall call, const char* path) override
    {
        if (path_ != path)
            return 0;
        if (call == XpFileCall::Open)
            looksToPass_ = 1;
        else if (call == XpFileCall::Stat && looksToPass_ >= 0 && looksToPass_-- == 0)
            AppendByName(path_, "+appended");
        return 0;
    }

private:
    std::string path_;
    int looksToPass_ = -1;
};

// A writer that copies the picture up to the size it had when it was opened, as the JPEG
// writer carries the bytes after the picture's end.
XpError CopyToOpenSize(XpAbstractFile& source, XpAbstractFile& target)
{
    std::string bytes(static_cast<size_t>(source.GetSize()), '\0');
    uint64_t got = 0;
    if (source.Read(bytes.data(), bytes.size(), &got) != XP_S_OK || got != bytes.size())
        return XP_E_CANNOT_READ;
    bytes += "+GPS";
    uint64_t put = 0;
    return target.Write(bytes.data(), bytes.size(), &put);
}

// An append right after the open is not in what the writer read: the picture keeps it and
// the save reports the change.
TEST_F(PictureReplaceTest, AnAppendRightAfterTheOpenIsKept)
{
    const std::string path = Put("pic.jpg", "original");
    {
        AppendAfterOpen appender(path);
        EXPECT_EQ(XpPictureReplace(Wide(path), CopyToOpenSize), XP_E_SOURCE_CHANGED);
    }
    EXPECT_EQ(ReadBytes(path), "original+appended");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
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
    const std::string held = Put(".trailmark-running1", "being written");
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
              (std::vector<std::string>{".trailmark-running1", "pic.jpg", "pic.jpg-0"}));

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

// A save's gate, handed down the write: it says whether the leftovers are still to be
// swept, whether the new file may take effect, and whether the folder's flush is its own.
struct ScriptedGate : IXpCommitGate
{
    XpError AwaitCommit(XpAbstractFile&) override { return letThrough ? XP_S_OK : XP_E_CANCELLED; }
    bool ClaimLeftoverSweep(const std::string&) override { return sweep; }
    bool DeferFolderFlush(const std::string& folder) override
    {
        deferred.push_back(folder);
        return defer;
    }
    void ReleaseReplaced(std::unique_ptr<XpAbstractFile> replaced) override
    {
        released = replaced != nullptr;
    }
    void NamesTraded() override {}
    Standing AwaitReached(std::chrono::microseconds) override { return Standing::kFinal; }
    bool letThrough = true;
    bool sweep = true;
    bool defer = false;
    std::vector<std::string> deferred;
    bool released = false;
};

struct GateCase
{
    const char* name;
    bool letThrough;
    bool sweep;
    bool defer;
    XpError result;
    const char* picture;
    std::vector<std::string> names;
};

class PictureReplaceGateTest : public PictureReplaceTest,
                               public testing::WithParamInterface<GateCase>
{
};

// The folder cannot be flushed here: only a write whose gate takes the flush over ends
// well. A dropped write leaves the picture and nothing else; a sweep the gate keeps for
// another write leaves the leftover to it.
TEST_P(PictureReplaceGateTest, TheGateDecidesWhatTheWriteDoes)
{
    const GateCase& c = GetParam();
    const std::string path = Put("pic.jpg", "original");
    Put(".trailmark-killed01", "left by a killed write");
    ScriptedGate gate;
    gate.letThrough = c.letThrough;
    gate.sweep = c.sweep;
    gate.defer = c.defer;
    struct FolderFlushFails : IXpFileFaultHook
    {
        int ErrnoFor(XpFileCall call, const char* path) override
        {
            return call == XpFileCall::Sync && folder == path ? EIO : 0;
        }
        std::string folder;
    } hook;
    hook.folder = std::filesystem::canonical(folder).string();
    XpInstallFileFaultHook(&hook);
    const XpError result = XpPictureReplace(
        Wide(path),
        [&gate](XpAbstractFile& source, XpAbstractFile& target)
        {
            const XpError copied = CopyWithMark(source, target);
            return copied != XP_S_OK ? copied : gate.AwaitCommit(target);
        },
        gate);
    XpRemoveFileFaultHook(&hook);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ReadBytes(path), c.picture);
    EXPECT_EQ(FolderNames(folder), c.names);
    EXPECT_EQ(gate.released, c.letThrough);
    EXPECT_EQ(gate.deferred.size(), c.letThrough ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureReplaceGateTest,
    testing::Values(GateCase{"Dropped", false, true, true, XP_E_CANCELLED, "original", {"pic.jpg"}},
                    GateCase{
                        "FlushTakenOver", true, true, true, XP_S_OK, "original+GPS", {"pic.jpg"}},
                    GateCase{"FlushLeftToTheWrite",
                             true,
                             true,
                             false,
                             XpErrorFromErrno(EIO),
                             "original+GPS",
                             {"pic.jpg"}},
                    GateCase{"SweepLeftToAnother",
                             true,
                             false,
                             true,
                             XP_S_OK,
                             "original+GPS",
                             {".trailmark-killed01", "pic.jpg"}}),
    [](const testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

} // namespace

namespace
{

// An access list as the kernel stores it: the owner may read and write, user 4242 and
// the group may read, others nothing.
std::string AccessListValue()
{
    struct Entry
    {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    };
    const uint32_t kVersion = 2;
    const uint32_t kNoId = 0xFFFFFFFF;
    const Entry entries[] = {
        {0x01, 6, kNoId}, {0x02, 4, 4242}, {0x04, 4, kNoId}, {0x10, 4, kNoId}, {0x20, 0, kNoId}};
    std::string value(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
    for (const Entry& entry : entries)
        value.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return value;
}

std::string Attribute(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string() : std::string(value, static_cast<size_t>(size));
}

class PictureAttributesTest : public PictureReplaceTest
{
protected:
    void SetUp() override
    {
        PictureReplaceTest::SetUp();
        path = Put("pic.jpg", "original");
        if (!Tag())
            GTEST_SKIP() << "no user attributes where the tests write: " << folder;
        hasAccessList = setxattr(path.c_str(), kAccessList, AccessListValue().data(),
                                 AccessListValue().size(), 0) == 0;
    }
    bool Tag()
    {
        for (const auto& [name, value] : kUserAttributes)
        {
            if (setxattr(path.c_str(), name, value, std::strlen(value), 0) != 0)
                return false;
        }
        return !hasAccessList || setxattr(path.c_str(), kAccessList, AccessListValue().data(),
                                          AccessListValue().size(), 0) == 0;
    }
    void ExpectAttributesKept()
    {
        for (const auto& [name, value] : kUserAttributes)
        {
            EXPECT_EQ(Attribute(path, name), value) << name;
        }
        if (hasAccessList)
        {
            EXPECT_EQ(Attribute(path, kAccessList), AccessListValue());
        }
    }

    static constexpr std::pair<const char*, const char*> kUserAttributes[] = {
        {"user.xdg.tags", "holiday,coast"}, {"user.xdg.comment", "the lighthouse at dawn"}};
    static constexpr const char* kAccessList = "system.posix_acl_access";
    std::string path;
    bool hasAccessList = false;
};

TEST_F(PictureAttributesTest, TagsCommentsAndAccessListStayWithThePicture)
{
    EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), XP_S_OK);
    EXPECT_EQ(ReadBytes(path), "original+GPS");
    ExpectAttributesKept();
    if (!hasAccessList)
        std::printf("access lists not kept here; only the user attributes were checked\n");
}

// The new file cannot take the attributes: where none are kept the save goes on as any
// copy there would; any other failure keeps the picture as it was, attributes and all.
TEST_F(PictureAttributesTest, AttributesThatCannotBeCopied)
{
    struct Case
    {
        const char* why;
        int failure;
        XpError result;
        const char* content;
    };
    const Case cases[] = {
        {"no attributes on that file system", ENOTSUP, XP_S_OK, "original+GPS"},
        {"the disk fails", EIO, XP_E_IO_DEVICE, "original"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        WriteBytes(path, "original");
        ASSERT_TRUE(Tag());
        {
            // The first change of the new file sets its permission bits, the next one its
            // first attribute.
            XpFileFault refused(XpFileCall::Chmod, c.failure, L"/.trailmark-", 1);
            EXPECT_EQ(XpPictureReplace(Wide(path), CopyWithMark), c.result);
        }
        EXPECT_EQ(ReadBytes(path), c.content);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.jpg"});
        if (c.result != XP_S_OK)
            ExpectAttributesKept();
    }
}

// A copy gets its name only once it is complete: a write killed halfway leaves nothing
// under that name, and the next write in the folder removes what it left.
TEST_F(PictureReplaceTest, ACopyKilledHalfwayLeavesNothingUnderItsName)
{
    const std::string source = Put("pic.jpg", std::string(64 * 1024, 's'));
    const std::string copy = folder + "/pic(1).jpg";
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        XpPictureWriteNew(Wide(copy), Wide(source),
                          [](XpAbstractFile&, XpAbstractFile& target)
                          {
                              uint64_t put = 0;
                              (void)target.Write("half a picture", 14, &put);
                              kill(getpid(), SIGKILL);
                              return XP_S_OK;
                          });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(std::filesystem::exists(copy));

    EXPECT_EQ(XpPictureWriteNew(Wide(copy), Wide(source), CopyWithMark), XP_S_OK);
    EXPECT_EQ(ReadBytes(copy), std::string(64 * 1024, 's') + "+GPS");
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"pic(1).jpg", "pic.jpg"}));
}

// A file that takes the copy's name while the copy is written is never written over.
TEST_F(PictureReplaceTest, ACopyNeverWritesOverAFileThatAppeared)
{
    const std::string source = Put("pic.jpg", "original");
    const std::string copy = folder + "/pic(1).jpg";
    {
        OnceAt meanwhile(XpFileCall::Sync, [&] { WriteBytes(copy, "someone else's"); });
        EXPECT_EQ(XpPictureWriteNew(Wide(copy), Wide(source), CopyWithMark), XP_E_ALREADY_EXISTS);
    }
    EXPECT_EQ(ReadBytes(copy), "someone else's");
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"pic(1).jpg", "pic.jpg"}));
}

} // namespace
