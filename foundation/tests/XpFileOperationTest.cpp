/*
 * Runs the file operations on real temporary folders and checks both the result code and what is
 * left on disk. XpFileFault makes a chosen system call fail with a chosen errno while the object
 * lives, in some tests only for paths picked by a text. RecordingObserver takes the progress calls
 * and can cancel from one of them. Each test has its own folder, while the trash is shared by the
 * whole program and must be set up before the first recycle.
 */
#include "foundation/XpFileOperation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/XpFileFault.h"
#include "support/XpTestFolder.h"

namespace
{

// The trash lives under $XDG_DATA_HOME, which GIO reads once per process; so one data
// folder, on the same file system as the test folders, serves the whole program.
class TrashEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The folder comes first because its path goes into the environment. GoogleTest runs this
        // before the first test, and therefore before a recycle can make GIO read the variable.
        data_ = std::make_unique<XpTestFolder>();
        ::setenv("XDG_DATA_HOME", data_->Native().c_str(), 1);
        ::setenv("GIO_USE_VFS", "local", 1);
    }
    // Lets go of the folder after the last test instead of leaving it to the destruction of
    // statics.
    void TearDown() override { data_.reset(); }
    // Static so that the recycle test can look into the trash without holding the environment
    // object.
    static std::unique_ptr<XpTestFolder> data_;
};
std::unique_ptr<XpTestFolder> TrashEnvironment::data_;
// Registration happens during static initialization, before the tests run. GoogleTest owns the
// object from then on, so nothing here may delete it.
const auto* const kTrash = testing::AddGlobalTestEnvironment(new TrashEnvironment);

// Records every percentage; answers "cancel" from the given call on (0: never).
class RecordingObserver : public IXpFileOpProgressObserver
{
public:
    explicit RecordingObserver(int cancelAtCall = 0) : cancelAt_(cancelAtCall) {}
    // The call is recorded before the decision, so the count includes the current one. With
    // cancelAt_ 2 the first call answers false and the second and later ones true.
    bool OnProgress(double value) override
    {
        calls.push_back(value);
        return cancelAt_ > 0 && static_cast<int>(calls.size()) >= cancelAt_;
    }
    std::vector<double> calls;

private:
    int cancelAt_;
};

// Sorted because directory_iterator promises no order. Every entry is listed, so a temporary file
// left behind by an operation makes a comparison fail.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    // The mask drops the file type and keeps the permission bits, so a regular file with mode 0444
    // compares equal to 0444. If stat fails, the zeroed struct gives 0.
    return info.st_mode & 07777;
}

class XpFileOperationTest : public testing::Test
{
protected:
    XpTestFolder folder_;
};

// ---- folders and files ---------------------------------------------------------------

TEST_F(XpFileOperationTest, FolderTreesAreCreatedLevelByLevel)
{
    EXPECT_EQ(XpMakeDirectoryTree(folder_.Path("a/b")), XP_S_OK);
    EXPECT_TRUE(XpFileOperation::IsDirectory(folder_.Path("a/b")));
    // A tree that is already there is reported as an error, so callers that only want the folder
    // to exist must accept this code too.
    EXPECT_EQ(XpMakeDirectoryTree(folder_.Path("a/b")), XP_E_ALREADY_EXISTS);
    EXPECT_EQ(XpMakeDirectoryTree(L"relative/a"), XP_E_CANNOT_CREATE_FOLDER);
    // Unlike the tree form, this creates only the last level, so the missing parent x is an error.
    EXPECT_EQ(XpMakeDirectory(folder_.Path("x/y")), XP_E_PATH_NOT_FOUND);
    // No path is given, so each folder creation fails while this object lives, starting with the
    // first level c.
    XpFileFault denied(XpFileCall::MakeDir, EACCES);
    EXPECT_EQ(XpMakeDirectoryTree(folder_.Path("c/d")), XP_E_ACCESS_DENIED);
}

TEST_F(XpFileOperationTest, NewFilesMustNotExistYet)
{
    EXPECT_EQ(XpCreateNewFile(folder_.Path("new")), XP_S_OK);
    EXPECT_EQ(XpCreateNewFile(folder_.Path("new")), XP_E_ALREADY_EXISTS);
    // An empty file has size 0, while a missing file, a folder and an empty path all give -1, so
    // the two outcomes stay distinct.
    EXPECT_EQ(XpGetFileSize(folder_.Path("new")), 0);
    EXPECT_EQ(XpGetFileSize(folder_.Path("missing")), -1);
    EXPECT_EQ(XpGetFileSize(folder_.Path()), -1);
    EXPECT_EQ(XpGetFileSize(XpString()), -1);
}

TEST_F(XpFileOperationTest, QueriesAndAttributes)
{
    folder_.Write("a.jpg", "x");
    folder_.Write("PHOTO.THM", "x");
    folder_.MakeFolder("sub");
    EXPECT_TRUE(XpFileOperation::FileExists(folder_.Path("a.jpg")));
    EXPECT_FALSE(XpFileOperation::FileExists(folder_.Path("sub")));
    bool isFolder = false;
    EXPECT_TRUE(XpFileOperation::FindFile(folder_.Path("sub"), &isFolder));
    EXPECT_TRUE(isFolder);
    // Patterns ignore case: *.JPG finds a.jpg. The flag still holds true from the folder above, so
    // it has to be written again.
    EXPECT_TRUE(XpFileOperation::FindFile(folder_.Path("*.JPG"), &isFolder));
    EXPECT_FALSE(isFolder);
    EXPECT_FALSE(XpFileOperation::FindFile(folder_.Path("*.png")));
    // The name without its extension is compared ignoring case, so photo.jpg finds PHOTO.THM. It
    // must match as a whole: phot is only a beginning and finds nothing.
    EXPECT_TRUE(XpFileOperation::AnyExtensionExists(folder_.Path("photo.jpg")));
    EXPECT_FALSE(XpFileOperation::AnyExtensionExists(folder_.Path("phot.jpg")));

    EXPECT_TRUE(XpIsFileWritable(folder_.Path("a.jpg")));
    EXPECT_FALSE(XpIsFileWritable(folder_.Path("sub")));
    EXPECT_FALSE(XpIsFileWritable(folder_.Path("missing")));
    // Asking whether a file is writable must not create it as a side effect.
    EXPECT_FALSE(folder_.Exists("missing"));
    ::chmod(folder_.NativePath("a.jpg").c_str(), 0444);
    EXPECT_TRUE(XpFileOperation::IsReadOnly(folder_.Path("a.jpg")));
    EXPECT_FALSE(XpIsFileWritable(folder_.Path("a.jpg")));
    EXPECT_EQ(XpFileOperation::ClearReadOnly(folder_.Path("a.jpg")), XP_S_OK);
    EXPECT_FALSE(XpFileOperation::IsReadOnly(folder_.Path("a.jpg")));
    EXPECT_EQ(XpFileOperation::ClearReadOnly(folder_.Path("missing")), XP_E_FILE_NOT_FOUND);

    // Hiding an existing file is not supported here, but a missing file is still reported as
    // missing rather than as unsupported.
    EXPECT_EQ(XpFileOperation::SetHidden(folder_.Path("a.jpg")), XP_E_NOT_SUPPORTED);
    EXPECT_EQ(XpFileOperation::SetHidden(folder_.Path("missing")), XP_E_FILE_NOT_FOUND);
}

TEST_F(XpFileOperationTest, FindSeparatorFromAStart)
{
    // The separator in a/b is at index 1. The start itself is included, so 0 and 1 both find it,
    // while 2 is already past it. A start beyond the end or below zero gives -1 instead of reading
    // outside the text.
    const struct
    {
        int start;
        int expected;
    } cases[] = {{0, 1}, {1, 1}, {2, -1}, {5, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(XpFindBackslash(L"a/b", c.start), c.expected) << c.start;
}

// ---- delete and recycle ----------------------------------------------------------------

TEST_F(XpFileOperationTest, DeleteRemovesReadOnlyFilesAndRestoresOnFailure)
{
    folder_.Write("locked", "x");
    ::chmod(folder_.NativePath("locked").c_str(), 0444);
    {
        // The removal itself is refused, and the file must then have its read-only mode back, as
        // the mode check shows.
        XpFileFault busy(XpFileCall::Unlink, EACCES);
        EXPECT_EQ(XpFileOperation::DeleteFile(folder_.Path("locked")), XP_E_ACCESS_DENIED);
        EXPECT_EQ(ModeOf(folder_.NativePath("locked")), 0444u);
    }
    // The fault ended with the block above, so this attempt reaches the file system.
    EXPECT_EQ(XpFileOperation::DeleteFile(folder_.Path("locked")), XP_S_OK);
    EXPECT_FALSE(folder_.Exists("locked"));
    EXPECT_EQ(XpFileOperation::DeleteFile(folder_.Path("locked")), XP_E_FILE_NOT_FOUND);
}

TEST_F(XpFileOperationTest, RecycleMovesToTheTrashOrKeepsTheFile)
{
    folder_.Write("old.jpg", "picture");
    {
        // A medium without a trash: the delete fails and the file stays.
        XpFileFault noTrash(XpFileCall::Trash, ENOTSUP);
        // The file must not be deleted for good when recycling is impossible.
        EXPECT_EQ(XpDeletePath(folder_.Path("old.jpg"), true), XP_E_DELETE_FAILED);
        EXPECT_EQ(folder_.Read("old.jpg"), "picture");
    }
    EXPECT_EQ(XpDeletePath(folder_.Path("old.jpg"), true), XP_S_OK);
    EXPECT_FALSE(folder_.Exists("old.jpg"));
    // The trash keeps the file's name and content under Trash/files in the shared data folder.
    EXPECT_EQ(TrashEnvironment::data_->Read("Trash/files/old.jpg"), "picture");
    // A missing file gives the general delete error when recycling, while the plain delete above
    // gives XP_E_FILE_NOT_FOUND.
    EXPECT_EQ(XpDeletePath(folder_.Path("old.jpg"), true), XP_E_DELETE_FAILED);
    // An empty list is an error and not a success with nothing to do.
    EXPECT_EQ(XpFileOperation::DeleteFiles(XpPathList{}, true), XP_E_OUT_OF_MEMORY);
}

TEST_F(XpFileOperationTest, DeletesWithProgressStopAtTheFirstFailure)
{
    folder_.Write("a", "1");
    folder_.Write("c", "3");
    RecordingObserver observer;
    // The middle path does not exist, so the run fails there and never gets to c.
    const XpPathList paths{folder_.Path("a"), folder_.Path("b"), folder_.Path("c")};
    EXPECT_EQ(XpDeletePathsWithProgress(paths, false, false, &observer), XP_E_FILE_NOT_FOUND);
    EXPECT_EQ(observer.totalItems, 3u);
    // The failed item counts as completed: a and b make 2 of 3, and each contributes one pair of 0
    // and 100 to the calls.
    EXPECT_EQ(observer.completedItems, 2u);
    EXPECT_EQ(observer.calls, (std::vector<double>{0.0, 100.0, 0.0, 100.0}));
    EXPECT_FALSE(folder_.Exists("a"));
    EXPECT_TRUE(folder_.Exists("c"));
}

// ---- rename --------------------------------------------------------------------------

TEST_F(XpFileOperationTest, RenameReplacesAnExistingFile)
{
    folder_.Write("new", "new");
    folder_.Write("old", "old");
    EXPECT_EQ(XpFileOperation::RenameFile(folder_.Path("new"), folder_.Path("old")), XP_S_OK);
    EXPECT_EQ(folder_.Read("old"), "new");
    EXPECT_FALSE(folder_.Exists("new"));
    // ENOENT is final, so the rename is tried once. Compare the denied rename in the next test.
    XpFileFault once(XpFileCall::Rename, ENOENT);
    EXPECT_EQ(XpFileOperation::RenameFile(folder_.Path("old"), folder_.Path("x")),
              XP_E_FILE_NOT_FOUND);
    EXPECT_EQ(once.Hits(), 1);
}

TEST_F(XpFileOperationTest, RenameRetriesWhileAccessIsDenied)
{
    folder_.Write("a", "a");
    XpFileFault denied(XpFileCall::Rename, EACCES, XpString(L"/a"));
    EXPECT_EQ(XpFileOperation::RenameFile(folder_.Path("a"), folder_.Path("b")),
              XP_E_ACCESS_DENIED);
    // One first try and ten repeats make 11. Access denied is treated as possibly temporary, and
    // the code is returned only once the repeats are used up.
    EXPECT_EQ(denied.Hits(), 11);
    EXPECT_EQ(folder_.Read("a"), "a");
}

// ---- copy ----------------------------------------------------------------------------

TEST_F(XpFileOperationTest, CopyReplacesTheDestinationAndKeepsTheMode)
{
    // The 17 bytes over 3 MiB make the size odd, so copying in even-sized chunks has to deal with
    // a short last one.
    const std::string content(3 * 1024 * 1024 + 17, 'q');
    folder_.Write("src", content);
    ::chmod(folder_.NativePath("src").c_str(), 0640);
    folder_.Write("dst", "older");
    RecordingObserver observer;
    EXPECT_EQ(XpFileOperation::CopyFile(folder_.Path("src"), folder_.Path("dst"), &observer),
              XP_S_OK);
    EXPECT_EQ(folder_.Read("dst"), content);
    EXPECT_EQ(ModeOf(folder_.NativePath("dst")), 0640u);
    // An assertion that ends the test, because front and back on an empty vector are undefined.
    ASSERT_GE(observer.calls.size(), 2u);
    EXPECT_EQ(observer.calls.front(), 0.0);
    EXPECT_EQ(observer.calls.back(), 100.0);
    // Any working file used during the copy must be gone by now.
    EXPECT_EQ(Names(folder_.Native()), (std::vector<std::string>{"dst", "src"}));
}

TEST_F(XpFileOperationTest, EmptyFileCopyReportsExactlyStartAndEnd)
{
    folder_.Write("empty", "");
    RecordingObserver observer;
    EXPECT_EQ(XpFileOperation::CopyFile(folder_.Path("empty"), folder_.Path("copy"), &observer),
              XP_S_OK);
    // Even with no bytes to copy there is one call at the start and one at the end, so a progress
    // display still finishes.
    EXPECT_EQ(observer.calls, (std::vector<double>{0.0, 100.0}));
    EXPECT_TRUE(folder_.Exists("copy"));
}

// One way to stop a copy. An errnoValue of 0 injects no failure, and a cancelAt of 0 never
// cancels, so each row has exactly one cause.
struct CopyFailureCase
{
    const char* name;
    XpFileCall call;
    int errnoValue;
    int cancelAt;
    XpError expected;
};

// Whatever stops a copy, no partial file is left and an earlier destination survives.
TEST_F(XpFileOperationTest, FailedOrCancelledCopyLeavesTheDestinationAlone)
{
    // The first progress call reports 0 before any data, so cancelAt 1 stops at the start and 2
    // stops once copying is under way.
    const CopyFailureCase cases[] = {
        {"cancel at start", XpFileCall::Open, 0, 1, XP_E_CANCELLED},
        {"cancel after a chunk", XpFileCall::Open, 0, 2, XP_E_CANCELLED},
        {"disk full", XpFileCall::Write, ENOSPC, 0, XP_E_DISK_FULL},
        {"flush fails", XpFileCall::Sync, ENOSPC, 0, XP_E_DISK_FULL},
        {"denied", XpFileCall::Open, EACCES, 0, XP_E_ACCESS_DENIED},
    };
    folder_.Write("src", std::string(2 * 1024 * 1024, 's'));
    for (const CopyFailureCase& c : cases)
    {
        // Written anew in each round, so damage done by one case cannot hide in the next.
        folder_.Write("dst", "older");
        RecordingObserver observer(c.cancelAt);
        // Lives until the end of the round, so the next case starts without it.
        XpFileFault fault(c.call, c.errnoValue);
        EXPECT_EQ(XpFileOperation::CopyFile(folder_.Path("src"), folder_.Path("dst"), &observer),
                  c.expected)
            << c.name;
        EXPECT_EQ(folder_.Read("dst"), "older") << c.name;
        EXPECT_EQ(Names(folder_.Native()), (std::vector<std::string>{"dst", "src"})) << c.name;
    }
    folder_.Write("locked", "locked");
    ::chmod(folder_.NativePath("locked").c_str(), 0444);
    // Replacing a file by name needs rights on its folder, not on the file, so mode 0444 alone
    // would not protect the destination. The copy has to refuse it.
    EXPECT_EQ(XpFileOperation::CopyFile(folder_.Path("src"), folder_.Path("locked")),
              XP_E_ACCESS_DENIED);
    EXPECT_EQ(folder_.Read("locked"), "locked");
    EXPECT_EQ(XpFileOperation::CopyFile(folder_.Path("none"), folder_.Path("x")),
              XP_E_FILE_NOT_FOUND);
}

TEST_F(XpFileOperationTest, CopyThroughTheShellFormRenamesInTheDestination)
{
    folder_.Write("a.jpg", "a");
    folder_.MakeFolder("out");
    EXPECT_EQ(XpCopyPath(folder_.Path("a.jpg"), folder_.Path("out/b.jpg"), true, nullptr), XP_S_OK);
    // Only the requested name may appear: an a.jpg left beside b.jpg would mean the rename did not
    // finish.
    EXPECT_EQ(Names(folder_.NativePath("out")), (std::vector<std::string>{"b.jpg"}));
    // An existing name in the folder is a collision, not a silent replacement.
    folder_.Write("out/a.jpg", "other");
    EXPECT_EQ(
        XpFileOperation::ShellCopyFiles(XpPathList{folder_.Path("a.jpg")}, folder_.Path("out")),
        XP_E_COPY_FAILED);
    EXPECT_EQ(folder_.Read("out/a.jpg"), "other");
}

// ---- move ----------------------------------------------------------------------------

TEST_F(XpFileOperationTest, MoveWithinOneFileSystemRenames)
{
    folder_.Write("src", "content");
    RecordingObserver observer;
    // An answer left from an earlier item must neither cancel nor undo this move.
    observer.cancelFlag = 1;
    EXPECT_EQ(XpFileOperation::MoveFile(folder_.Path("src"), folder_.Path("dst"), &observer),
              XP_S_OK);
    EXPECT_EQ(folder_.Read("dst"), "content");
    EXPECT_FALSE(folder_.Exists("src"));
    // The stale 1 is cleared by the move itself, so callers can reuse one observer for several
    // items.
    EXPECT_EQ(observer.cancelFlag, 0);
}

TEST_F(XpFileOperationTest, MoveAcrossFileSystemsCopiesThenRemovesTheSource)
{
    folder_.Write("src", std::string(1024 * 1024 + 3, 'm'));
    // EXDEV is what rename reports between file systems. Limiting it to the source path forces the
    // copying route while other renames still work.
    XpFileFault otherDevice(XpFileCall::Rename, EXDEV, XpString(L"/src"));
    RecordingObserver observer;
    observer.cancelFlag = 1;
    EXPECT_EQ(XpFileOperation::MoveFile(folder_.Path("src"), folder_.Path("dst"), &observer),
              XP_S_OK);
    EXPECT_EQ(folder_.Read("dst").size(), 1024u * 1024 + 3);
    // The source is gone and no working file remains, so the result looks the same as after a
    // plain rename.
    EXPECT_EQ(Names(folder_.Native()), (std::vector<std::string>{"dst"}));
    EXPECT_EQ(observer.calls.back(), 100.0);
}

struct MoveFailureCase
{
    const char* name;
    XpFileCall call;
    int errnoValue;
    int cancelAt;
    XpError expected;
};

// A move that does not complete never loses the only copy and leaves nothing behind.
TEST_F(XpFileOperationTest, FailedMoveAcrossFileSystemsKeepsTheSource)
{
    // In the last row the data can be copied but the source cannot be removed. The destination
    // must then go again, or the file would exist twice.
    const MoveFailureCase cases[] = {
        {"cancelled", XpFileCall::Open, 0, 2, XP_E_CANCELLED},
        {"disk full", XpFileCall::Write, ENOSPC, 0, XP_E_DISK_FULL},
        {"source cannot go", XpFileCall::Unlink, EACCES, 0, XP_E_ACCESS_DENIED},
    };
    for (const MoveFailureCase& c : cases)
    {
        folder_.Write("src", std::string(2 * 1024 * 1024, 'k'));
        // Two faults act together: this one forces the copy, and the next one stops it or, with
        // errno 0, leaves that to the observer.
        XpFileFault otherDevice(XpFileCall::Rename, EXDEV, XpString(L"/src"));
        XpFileFault fault(c.call, c.errnoValue);
        RecordingObserver observer(c.cancelAt);
        EXPECT_EQ(XpFileOperation::MoveFile(folder_.Path("src"), folder_.Path("dst"), &observer),
                  c.expected)
            << c.name;
        EXPECT_EQ(folder_.Read("src").size(), 2u * 1024 * 1024) << c.name;
        // The destination did not exist before, so nothing but the source may be left.
        EXPECT_EQ(Names(folder_.Native()), (std::vector<std::string>{"src"})) << c.name;
    }
}

TEST_F(XpFileOperationTest, MoveThroughTheShellFormPutsTheFileBackOnFailure)
{
    folder_.Write("a.jpg", "a");
    folder_.MakeFolder("out");
    EXPECT_EQ(XpMovePath(folder_.Path("a.jpg"), folder_.Path("out/b.jpg"), true, nullptr), XP_S_OK);
    EXPECT_EQ(Names(folder_.NativePath("out")), (std::vector<std::string>{"b.jpg"}));
    EXPECT_FALSE(folder_.Exists("a.jpg"));

    folder_.Write("c.jpg", "c");
    // Only renames that involve d.jpg are refused, so earlier steps of the move can succeed and
    // have to be undone.
    XpFileFault denied(XpFileCall::Rename, EROFS, XpString(L"d.jpg"));
    EXPECT_NE(XpMovePath(folder_.Path("c.jpg"), folder_.Path("out/d.jpg"), true, nullptr), XP_S_OK);
    EXPECT_EQ(folder_.Read("c.jpg"), "c");
    // Neither c.jpg nor d.jpg may remain in the target folder.
    EXPECT_EQ(Names(folder_.NativePath("out")), (std::vector<std::string>{"b.jpg"}));
}

// ---- programs ------------------------------------------------------------------------

TEST_F(XpFileOperationTest, ProgramsGetTheirArgumentsUnsplit)
{
    // The script writes the argument count and then each argument on its own line. It uses a
    // relative file name, so where args.txt appears shows the working folder.
    folder_.Write("show.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > args.txt\nexit 3\n");
    ::chmod(folder_.NativePath("show.sh").c_str(), 0755);
    // A space, quotes, a command substitution and an empty argument would each be changed or lost
    // if a shell or a joined command line came in between.
    const std::vector<XpString> arguments{L"a b", L"\"q\" c", L"$(touch x); y", L""};
    int exitCode = -1;
    ASSERT_EQ(XpFileOperation::RunProgram(folder_.Path("show.sh"), arguments, &exitCode), XP_S_OK);
    EXPECT_EQ(exitCode, 3);
    // It ran in its own folder, with each argument as it was given.
    EXPECT_EQ(folder_.Read("args.txt"), "4\na b\n\"q\" c\n$(touch x); y\n\n");
    // This file would exist if a shell had run the touch inside the third argument.
    EXPECT_FALSE(folder_.Exists("x"));

    pid_t process = 0;
    // With a process pointer and no exit code, the call hands back the process id, and the exit
    // code is collected by WaitForProgram.
    ASSERT_EQ(XpFileOperation::RunProgram(folder_.Path("show.sh"), {}, nullptr, &process), XP_S_OK);
    EXPECT_EQ(XpFileOperation::WaitForProgram(process, &exitCode), XP_S_OK);
    EXPECT_EQ(exitCode, 3);
}

TEST_F(XpFileOperationTest, ProgramsThatCannotStartFail)
{
    // Path and argument together exceed 500 characters and are refused as an invalid argument.
    // That differs from the general error for a program that is not there.
    const XpString longPath = folder_.Path(std::string(300, 'p'));
    const std::vector<XpString> longArguments{XpString(std::wstring(200, L'a').c_str())};
    EXPECT_EQ(XpFileOperation::RunProgram(longPath, longArguments), XP_E_INVALID_ARG);
    EXPECT_EQ(XpFileOperation::RunProgram(folder_.Path("missing"), {}), XP_E_GENERIC);
}

} // namespace
