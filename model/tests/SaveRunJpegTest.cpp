// The save walk over real pictures: generated JPEGs in a temporary folder, written
// through the model's own content files, read back through the model's reader.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/XpFileFault.h"
#include "foundation/XpFileSys.h"
#include "media/XpFormatChecker.h"
#include "media/XpGPSInfo.h"
#include "media/tests/support/JpegTestData.h"
#include "model/ContentData.h"
#include "model/ContentFileFactory.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/SaveRun.h"
#include "model/tests/support/ContentExifBuilder.h"
#include "model/tests/support/ContentFileList.h"

namespace
{

XpString WidePath(const std::filesystem::path& path)
{
    return XpFileSys::FromNative(path.c_str());
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The model's content files, each read and given a matched position as it is added.
class PictureList : public contenttest::ContentFileList
{
public:
    explicit PictureList(ContentFileFactory* factory) : factory_(factory) {}
    // Reads the picture and gives it a matched position (35 deg 30' N, 139 deg E); the
    // writing-not-guaranteed mark stays as read only when asked.
    void Add(const std::filesystem::path& path, bool keepReadMark = false)
    {
        IContentFile* content =
            factory_->CreateContentFile(WidePath(path), ContentFileFactory::kDetect).release();
        ASSERT_NE(content, nullptr) << path;
        content->ReadInfo();
        ContentData* data = content->GetData();
        data->status = ContentData::kExactPoint;
        if (!keepReadMark)
            data->writingNotGuaranteed = 0;
        data->matchedPoint->position.latitude = 35 * 60 + 30;
        data->matchedPoint->position.longitude = 139 * 60;
        data->matchedPoint->fixMode = GPSLogPoint::kFix3D;
        Append(content);
    }

private:
    ContentFileFactory* factory_;
};

// Removes what was written; after `removalsAllowed` removals it behaves like a dialog
// that has gone, which ends the walk.
class StoppingExchange : public ISaveExchange
{
public:
    StoppingExchange(PictureList* list, int removalsAllowed)
        : list_(list), removalsAllowed_(removalsAllowed)
    {
    }
    void ReportCounter(int, int) override {}
    int AskNoGuarantee(const XpString& path) override
    {
        asked.push_back(path);
        return kAnswerYes;
    }
    bool ReportWriteError(XpError result, const XpString& path) override
    {
        errors.emplace_back(result, path);
        return true;
    }
    bool RemoveWritten(int position) override
    {
        if (removalsAllowed_-- <= 0)
            return false;
        list_->RemoveContents(0, position);
        return true;
    }
    void ReportFinished(int, int) override { errorsAtFinish = errors.size(); }
    std::vector<std::pair<XpError, XpString>> errors;
    std::vector<XpString> asked;
    size_t errorsAtFinish = 0;

private:
    PictureList* list_;
    int removalsAllowed_;
};

class SaveRunJpegTest : public ::testing::Test
{
protected:
    void SetUp() override { folder_ = MakeTempFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path MakePicture(const std::string& name)
    {
        JpegSpec spec;
        spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec{})});
        const std::filesystem::path path = std::filesystem::path(folder_) / name;
        WriteBytes(path.string(), EncodeJpeg(spec));
        return path;
    }

    // The latitude degrees the picture carries now; -1 without GPS tags.
    int LatitudeDegrees(const std::filesystem::path& path)
    {
        std::unique_ptr<IContentFile> content(
            factory_.CreateContentFile(WidePath(path), ContentFileFactory::kDetect));
        if (content == nullptr || content->ReadInfo() != 0 ||
            content->GetData()->fileGpsInfo == nullptr)
            return -1;
        uint32_t n[3] = {};
        uint32_t d[3] = {};
        if (!content->GetData()->fileGpsInfo->GPSLatitude.Get(&n[0], &d[0], &n[1], &d[1], &n[2],
                                                              &d[2]) ||
            d[0] == 0)
            return -1;
        return static_cast<int>(n[0] / d[0]);
    }

    std::string folder_;
    ContentFileFactory factory_{std::vector<int>{XP_FORMAT_JPEG}};
};

TEST_F(SaveRunJpegTest, WritesPositionsInPlaceAndReportsABrokenPicture)
{
    const auto first = MakePicture("a.jpg");
    const auto broken = MakePicture("b.jpg");
    const auto last = MakePicture("c.jpg");
    PictureList list(&factory_);
    list.Add(first);
    list.Add(broken);
    list.Add(last);
    // Cut after it was read: the rewrite must refuse it and leave it as it is.
    std::string bytes = ReadAll(broken);
    bytes.resize(bytes.size() / 2);
    WriteBytes(broken.string(), bytes);
    StoppingExchange exchange(&list, 10);

    SaveRun(&list, XpString(), &exchange).Run(3);

    EXPECT_EQ(LatitudeDegrees(first), 35);
    EXPECT_EQ(LatitudeDegrees(last), 35);
    ASSERT_EQ(exchange.errors.size(), 1u);
    EXPECT_EQ(exchange.errors[0].second, WidePath(broken));
    EXPECT_EQ(ReadAll(broken), bytes);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(SaveRunJpegTest, AnotherMakersPictureIsWrittenOnlyAfterTheQuestionAndKeepsItsNote)
{
    ExifSpec exif;
    exif.foreignMakerNote = true;
    JpegSpec spec;
    spec.markers.push_back({0xE1, ExifSegment(exif)});
    const std::filesystem::path foreign = std::filesystem::path(folder_) / "canon.jpg";
    const std::string original = EncodeJpeg(spec);
    WriteBytes(foreign.string(), original);
    const auto own = MakePicture("own.jpg");
    PictureList list(&factory_);
    list.Add(foreign, true);
    list.Add(own, true);
    StoppingExchange exchange(&list, 10);

    SaveRun(&list, XpString(), &exchange).Run(2);

    EXPECT_EQ(exchange.asked, std::vector<XpString>{WidePath(foreign)});
    EXPECT_TRUE(exchange.errors.empty());
    EXPECT_EQ(LatitudeDegrees(foreign), 35);
    EXPECT_EQ(LatitudeDegrees(own), 35);
    const std::string written = ReadAll(foreign);
    const uint32_t noteAt = ForeignMakerNoteOffset(original, 12);
    ASSERT_GT(noteAt, 0u);
    EXPECT_EQ(ForeignMakerNoteOffset(written, 12), noteAt);
    EXPECT_EQ(MakerNoteValues(written, 12, noteAt, false),
              MakerNoteValues(original, 12, noteAt, false));
}

TEST_F(SaveRunJpegTest, CopiesLeaveTheSourcesUntouched)
{
    const auto source = MakePicture("IMG.JPG");
    const std::string original = ReadAll(source);
    const std::filesystem::path target = std::filesystem::path(folder_) / "out";
    std::filesystem::create_directory(target);
    WriteBytes((target / "IMG.JPG").string(), "taken");
    PictureList list(&factory_);
    list.Add(source);
    StoppingExchange exchange(&list, 10);

    SaveRun(&list, WidePath(target), &exchange).Run(1);

    EXPECT_TRUE(exchange.errors.empty());
    EXPECT_EQ(ReadAll(source), original);
    EXPECT_EQ(ReadAll(target / "IMG.JPG"), "taken");
    EXPECT_EQ(LatitudeDegrees(target / "IMG(1).JPG"), 35);
}

TEST_F(SaveRunJpegTest, AWalkStoppedMidwayLeavesEveryPictureOldOrNew)
{
    std::vector<std::filesystem::path> pictures;
    std::vector<std::string> originals;
    PictureList list(&factory_);
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
    {
        pictures.push_back(MakePicture(name));
        originals.push_back(ReadAll(pictures.back()));
        list.Add(pictures.back());
    }
    StoppingExchange exchange(&list, 1);

    SaveRun(&list, XpString(), &exchange).Run(3);

    int written = 0;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const int degrees = LatitudeDegrees(pictures[i]);
        if (degrees == 35)
            ++written;
        else
            EXPECT_EQ(ReadAll(pictures[i]), originals[i]) << pictures[i];
    }
    // The first went through; the second was written before the walk learnt it must stop.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(ReadAll(pictures[2]), originals[2]);
}

// Disk failures injected into some pictures while several are written at once: each is
// reported once, in the order of the list, and leaves its picture byte for byte as it
// was and no temporary file behind; every other picture gets its position.
TEST_F(SaveRunJpegTest, InjectedFailuresAreReportedPerFileWhileTheOthersAreWritten)
{
    // The new file is flushed under a temporary name, so the picture whose flush fails sits
    // in a folder that names it.
    std::filesystem::create_directory(std::filesystem::path(folder_) / "flush-fails");
    const std::vector<std::string> names = {"a.jpg", "flush-fails/b.jpg", "c.jpg",
                                            "d.jpg", "rename-fails.jpg",  "e.jpg"};
    std::vector<std::filesystem::path> pictures;
    std::vector<std::string> originals;
    PictureList list(&factory_);
    for (const std::string& name : names)
    {
        pictures.push_back(MakePicture(name));
        originals.push_back(ReadAll(pictures.back()));
        list.Add(pictures.back());
    }
    StoppingExchange exchange(&list, 100);
    {
        XpFileFault flushFails(XpFileCall::Sync, EIO, XpString(L"flush-fails"));
        XpFileFault renameFails(XpFileCall::Rename, EIO, XpString(L"rename-fails"));
        SaveRun(&list, XpString(), &exchange).Run(static_cast<int>(names.size()));
    }

    ASSERT_EQ(exchange.errors.size(), 2u);
    EXPECT_EQ(exchange.errors[0].second, WidePath(pictures[1]));
    EXPECT_EQ(exchange.errors[1].second, WidePath(pictures[4]));
    // A failing disk is named as such, not as a failure of no known kind.
    EXPECT_EQ(exchange.errors[0].first, XP_E_IO_DEVICE);
    EXPECT_EQ(exchange.errors[1].first, XP_E_IO_DEVICE);
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        if (i == 1 || i == 4)
            EXPECT_EQ(ReadAll(pictures[i]), originals[i]) << pictures[i];
        else
            EXPECT_EQ(LatitudeDegrees(pictures[i]), 35) << pictures[i];
    }
    EXPECT_EQ(list.GetCount(), 2);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
    {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, names.size());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(folder_) /
                                                                "flush-fails"),
                            std::filesystem::directory_iterator()),
              1);
}

// Counts the listings of one folder and fails its flush (but not the flushes of the files
// in it).
class FolderWatch : public IXpFileFaultHook
{
public:
    explicit FolderWatch(std::string folder) : folder_(std::move(folder))
    {
        XpInstallFileFaultHook(this);
    }
    ~FolderWatch() override { XpRemoveFileFaultHook(this); }
    int ErrnoFor(XpFileCall call, const char* path) override
    {
        if (folder_ != path)
            return 0;
        if (call == XpFileCall::OpenDir)
            ++opened;
        return call == XpFileCall::Sync ? EIO : 0;
    }
    std::atomic<int> opened{0};

private:
    std::string folder_;
};

// A save of many pictures in one folder removes the leftovers of killed writes once and
// flushes the folder once, at the end; a folder flush that fails is reported before the
// save ends, although the pictures themselves were replaced.
TEST_F(SaveRunJpegTest, TheFolderIsSweptAndFlushedOnceAndAFailedFlushIsReported)
{
    const std::filesystem::path leftover = std::filesystem::path(folder_) / ".trailmark-killed01";
    WriteBytes(leftover.string(), "left by a killed write");
    std::vector<std::filesystem::path> pictures;
    PictureList list(&factory_);
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"})
    {
        pictures.push_back(MakePicture(name));
        list.Add(pictures.back());
    }
    StoppingExchange exchange(&list, 100);
    const std::string folder = std::filesystem::canonical(folder_).string();
    {
        FolderWatch watch(folder);
        SaveRun(&list, XpString(), &exchange).Run(static_cast<int>(pictures.size()));
        // One listing to sweep, one opening to flush.
        EXPECT_EQ(watch.opened.load(), 2);
    }

    EXPECT_FALSE(std::filesystem::exists(leftover));
    for (const std::filesystem::path& picture : pictures)
        EXPECT_EQ(LatitudeDegrees(picture), 35) << picture;
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_EQ(exchange.errors.size(), 1u);
    EXPECT_NE(exchange.errors[0].first, XP_S_OK);
    EXPECT_EQ(exchange.errors[0].second, XpFileSys::FromNative(folder.c_str()));
    EXPECT_EQ(exchange.errorsAtFinish, 1u);
}

} // namespace
