/*
 * Exercises still, movie and raw content objects on real files: loading thumbnails, reading
 * metadata and writing positions. Each object is handed a parser, which serves as both its reader
 * and its writer, and then its file and companion paths. MatchPoint stands in for log matching by
 * filling the record directly, after which WritePosition may be called. The results are checked in
 * the files themselves, including that a refused write leaves no trace.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "media/KfModdXML.h"
#include "media/tests/support/JpegTestData.h"
#include "media/tests/support/MoffTestData.h"
#include "model/CRawContent.h"
#include "model/CRawContentParser.h"
#include "model/CStillContentFile.h"
#include "model/CStillContentParser.h"
#include "model/CVideoContentFile.h"
#include "model/CVideoContentParser.h"
#include "model/ContentData.h"
#include "model/IContentWriter.h"
#include "support/ContentExifBuilder.h"

namespace
{

XpString Wide(const std::string& path)
{
    return XpString(XpStringA(path.c_str()));
}

void MatchPoint(ContentData* data)
{
    data->captureTime = XpDateTime(2024, 5, 6, 8, 18, 9).GetDays();
    data->status = ContentData::kExactPoint;
    GPSLogPoint& point = *data->matchedPoint;
    point.kind = GPSLogPoint::kExact;
    point.position.south = 1;
    point.position.latitude = 2130.5;
    point.position.longitude = 600.0;
}

// Returns 0.0 when the document or its position cannot be read. Callers expect a latitude far from
// 0, so a failed load cannot pass for a match.
double ModdLatitude(const std::string& path)
{
    KfModdXML document;
    if (document.Load(Wide(path)) != 0)
        return 0.0;
    GpsTagValues values;
    if (document.GetGeolocation(&values) != 0)
        return 0.0;
    return values.latitude;
}

class ContentFileTest : public ::testing::Test
{
protected:
    void SetUp() override { folder_ = MakeTempFolder(); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // A still carries its metadata itself, so the companion path is the file's own path. The
    // object uses the fixture's parser and must not outlive it.
    std::unique_ptr<CStillContentFile> MakeStill(const std::string& path)
    {
        auto file = std::make_unique<CStillContentFile>(&still_, &still_);
        file->SetFilePath(Wide(path));
        file->SetCompanionPath(Wide(path));
        return file;
    }

    std::string folder_;
    CStillContentParser still_;
    CVideoContentParser video_;
    CRawContentParser raw_;
};

} // namespace

TEST(ContentFileReduction, PicksOneEighthToOne)
{
    struct Case
    {
        int width, height;
        ThumbnailRequest request;
        int reduction;
    };
    // The reduction is the largest of 1, 2, 4 and 8 that does not exceed the smaller of the two
    // size ratios. For 640x480 to 213x120 the ratios are about 3.004 and 4, so 3.004 decides and
    // gives 2; for 3264x2448 to 160x120 both are 20.4 and the limit of 8 applies. The request is a
    // rectangle, so {10, 10, 170, 130} also means 160x120. A picture smaller than the request gets
    // 1, and a request without a positive size gets 0.
    const Case cases[] = {
        {3264, 2448, {0, 0, 160, 120}, 8}, {640, 480, {0, 0, 160, 120}, 4},
        {640, 480, {0, 0, 213, 120}, 2}, // the smaller quotient decides
        {320, 240, {0, 0, 160, 120}, 2},   {200, 150, {0, 0, 160, 120}, 1},
        {100, 100, {10, 10, 170, 130}, 1}, {3264, 2448, {0, 0, 0, 120}, 0}, // no width: no decode
        {3264, 2448, {50, 50, 10, 10}, 0},                                  // negative size
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " to " << c.request.right - c.request.left);
        EXPECT_EQ(IContentFileImp::PickReduction(c.width, c.height, c.request), c.reduction);
    }
}

TEST_F(ContentFileTest, StillThumbnailDecodedAtReductionAndKept)
{
    JpegSpec spec;
    spec.width = 3264;
    spec.height = 2448;
    spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec())});
    WriteBytes(Path("big.jpg"), EncodeJpeg(spec));
    auto file = MakeStill(Path("big.jpg"));

    const ThumbnailRequest request{0, 0, 160, 120};
    XpPixmap24NoHandle* thumbnail = file->LoadThumbnail(&request);
    ASSERT_NE(thumbnail, nullptr);
    // The reduction is 8 here: 3264 / 8 = 408 and 2448 / 8 = 306. The picture is not scaled
    // further to the requested 160x120.
    EXPECT_EQ(thumbnail->GetWidth(), 408);
    EXPECT_EQ(thumbnail->GetHeight(), 306);
    EXPECT_EQ(file->GetLoadState(), kThumbnailLoaded);

    // With the file gone a second decode is impossible, so the same pointer coming back proves
    // that the thumbnail was kept.
    unlink(Path("big.jpg").c_str());
    EXPECT_EQ(file->LoadThumbnail(&request), thumbnail);
    EXPECT_EQ(file->GetThumbnail(), thumbnail);
    file->ReleaseThumbnail();
    EXPECT_EQ(file->GetThumbnail(), nullptr);
    // Releasing drops the picture but not the state, so kThumbnailLoaded does not imply that
    // GetThumbnail returns one.
    EXPECT_EQ(file->GetLoadState(), kThumbnailLoaded);
}

TEST_F(ContentFileTest, StillThumbnailFailures)
{
    JpegSpec spec;
    spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec())});
    WriteBytes(Path("small.jpg"), EncodeJpeg(spec));
    // A request that is present but has no size; unlike a null request, it asks for a decode that
    // cannot be done.
    const ThumbnailRequest empty{0, 0, 0, 0};
    struct Case
    {
        const char* name;
        std::string path;
        const ThumbnailRequest* request;
    };
    const Case cases[] = {
        {"no embedded thumbnail and no request", Path("small.jpg"), nullptr},
        {"request without size", Path("small.jpg"), &empty},
        {"missing file", Path("none.jpg"), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto file = MakeStill(c.path);
        EXPECT_EQ(file->LoadThumbnail(c.request), nullptr);
        EXPECT_EQ(file->GetLoadState(), kThumbnailFailed);
    }
}

TEST_F(ContentFileTest, ReadInfoThroughTheKindsParser)
{
    JpegSpec spec;
    spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec())});
    WriteBytes(Path("p.jpg"), EncodeJpeg(spec));
    auto file = MakeStill(Path("p.jpg"));
    ASSERT_EQ(file->ReadInfo(), 0);
    EXPECT_EQ(file->GetData()->GetPath(), Wide(Path("p.jpg")));

    // Without a reader ReadInfo returns 2 and does not touch a file.
    CStillContentFile orphan(nullptr, nullptr);
    EXPECT_EQ(orphan.ReadInfo(), 2);
    // Starts at 0 to show that GetMatchedLogId sets the id to -1 when there is no match.
    int id = 0;
    EXPECT_EQ(orphan.GetMatchedLogId(&id), -1);
    EXPECT_EQ(id, -1);
}

TEST_F(ContentFileTest, StillWriteToAnotherFileNeedsTarget)
{
    JpegSpec spec;
    spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec())});
    WriteBytes(Path("p.jpg"), EncodeJpeg(spec));
    auto file = MakeStill(Path("p.jpg"));
    ASSERT_EQ(file->ReadInfo(), 0);
    MatchPoint(file->GetData());
    // The flag asks for another file as the target, so an empty path is refused instead of falling
    // back to the source.
    EXPECT_EQ(file->WritePosition(XpString(), true), kContentWriteNoTarget);
    ASSERT_EQ(file->WritePosition(Wide(Path("out.jpg")), true), 0);
    EXPECT_TRUE(JpegHasGpsInfo(Wide(Path("out.jpg"))));
    // The source has to stay without a position when the result goes to another file.
    EXPECT_FALSE(JpegHasGpsInfo(Wide(Path("p.jpg"))));
}

// A record that was neither matched nor placed by hand holds 0 N 0 E: every writer
// refuses it and leaves the files as they were, whoever asks.
TEST_F(ContentFileTest, WritersRefuseARecordWithoutAPosition)
{
    JpegSpec spec;
    spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec())});
    WriteBytes(Path("p.jpg"), EncodeJpeg(spec));
    WriteBytes(Path("r.vrf"), "raw");
    const struct
    {
        const char* name;
        IContentWriter* writer;
        std::string source;
        bool writesByHand; // a hand-set record of this kind is written here
    } writers[] = {{"still", &still_, Path("p.jpg"), true},
                   {"movie", &video_, Path("m.modd"), true},
                   {"raw", &raw_, Path("r.vrf"), false}};
    // The status alone does not decide: a record with no position is accepted once setByHand is 1.
    const struct
    {
        int32_t status;
        uint8_t byHand;
        bool refused;
    } records[] = {{ContentData::kNoPosition, 0, true},
                   {ContentData::kNotMatched, 0, true},
                   {ContentData::kNoPosition, 1, false}};
    for (const auto& w : writers)
    {
        for (const auto& r : records)
        {
            SCOPED_TRACE(std::string(w.name) + " status " + std::to_string(r.status) + " by hand " +
                         std::to_string(r.byHand));
            ContentData data;
            // Fills in a real position first, so a refusal can only come from the status and the
            // hand flag set below.
            MatchPoint(&data);
            data.status = r.status;
            data.setByHand = r.byHand;
            // Taken anew for each record, because the accepted hand-set records change p.jpg or
            // add files during the loop.
            const std::string before = ReadBytes(Path("p.jpg"));
            const std::vector<std::string> names = FolderNames(folder_);
            const XpError result =
                w.writer->WritePosition(Wide(w.source), XpString(), false, &data);
            if (r.refused)
            {
                EXPECT_EQ(XP_E_VALUE_MISSING, result);
                EXPECT_EQ(before, ReadBytes(Path("p.jpg")));
                // The same names as before mean that the refused write left no new companion or
                // temporary file in the folder.
                EXPECT_EQ(names, FolderNames(folder_));
            }
            else if (w.writesByHand)
            {
                EXPECT_EQ(XP_S_OK, result);
            }
        }
    }
    // The still writer's hand-set record did reach the picture, so the unchanged bytes above are
    // not due to a writer that never writes.
    EXPECT_TRUE(JpegHasGpsInfo(Wide(Path("p.jpg"))));
}

TEST_F(ContentFileTest, MoviePositionAlwaysGoesIntoItsModd)
{
    WriteBytes(Path("m.mp4"), "movie");
    CVideoContentFile movie(&video_, &video_);
    movie.SetFilePath(Wide(Path("m.mp4")));
    movie.SetCompanionPath(Wide(Path("m.modd")));
    ASSERT_EQ(movie.ReadInfo(), 0);
    MatchPoint(movie.GetData());

    // The path and flag ask for another file, but the position still goes into the companion and
    // elsewhere.mp4 is not created.
    ASSERT_EQ(movie.WritePosition(Wide(Path("elsewhere.mp4")), true), 0);
    EXPECT_NEAR(ModdLatitude(Path("m.modd")), -35.508333, 1e-6);
    EXPECT_EQ(access(Path("elsewhere.mp4").c_str(), F_OK), -1);

    unlink(Path("m.mp4").c_str());
    // The movie itself has to exist, even though only the .modd would be written and that file is
    // still there.
    EXPECT_EQ(movie.WritePosition(XpString(), false), XP_E_FILE_NOT_FOUND);
}

TEST_F(ContentFileTest, RawWriteChecksTheFile)
{
    WriteBytes(Path("r.vrf"), "raw");
    CRawContent raw(&raw_, &raw_);
    raw.SetFilePath(Wide(Path("r.vrf")));
    raw.SetCompanionPath(Wide(Path("r.rodd")));
    MatchPoint(raw.GetData());

    // The missing target is reported while the file is present and writable, so this result is not
    // caused by the file checks below.
    EXPECT_EQ(raw.WritePosition(XpString(), true), kContentWriteNoTarget);
    ASSERT_EQ(chmod(Path("r.vrf").c_str(), 0444), 0);
    EXPECT_EQ(raw.WritePosition(XpString(), false), XP_E_CANNOT_WRITE);
    // Removing a read-only file works because that depends on the folder's permissions, not on the
    // file's.
    unlink(Path("r.vrf").c_str());
    EXPECT_EQ(raw.WritePosition(XpString(), false), XP_E_FILE_NOT_FOUND);
    // None of the three refusals may leave a companion behind.
    EXPECT_EQ(access(Path("r.rodd").c_str(), F_OK), -1);
}

TEST_F(ContentFileTest, MovieThumbnailFromItsGroupFile)
{
    const std::string movieBytes("\x00\x00\x01\xBA\x21\x00\x01\x00\x01\x80\x00\x01", 12);
    WriteBytes(Path("clip.mpg"), movieBytes);
    JpegSpec picture;
    picture.width = 80;
    picture.height = 60;
    MoffLayout layout;
    layout.movieName = u"clip.mpg";
    // The group file records the movie's name and size, so both are taken from the movie written
    // above.
    layout.movieSize = movieBytes.size();
    MoffGroupLayout group;
    group.kind = 3;
    MoffEntryLayout entry;
    entry.id = 1;
    entry.data = EncodeJpeg(picture);
    group.entries.push_back(entry);
    layout.groups.push_back(group);
    // Stored in upper case on purpose: the lookup starts from clip.mpg and has to return the name
    // as it is on disk.
    WriteBytes(Path("CLIP.MOFF"), BuildMoffFile(layout));

    CVideoContentFile movie(&video_, &video_);
    movie.SetFilePath(Wide(Path("clip.mpg")));
    EXPECT_EQ(CVideoContentFile::FindMoffPath(Wide(Path("clip.mpg"))), Wide(Path("CLIP.MOFF")));
    // No request is needed here, as the embedded picture is returned at its own size of 80x60.
    XpPixmap24NoHandle* thumbnail = movie.LoadThumbnail(nullptr);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetWidth(), 80);
    EXPECT_EQ(movie.GetLoadState(), kThumbnailLoaded);
}

TEST_F(ContentFileTest, ConcurrentLoadsShareOneThumbnail)
{
    JpegSpec spec;
    spec.width = 1280;
    spec.height = 960;
    spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec())});
    WriteBytes(Path("shared.jpg"), EncodeJpeg(spec));
    auto file = MakeStill(Path("shared.jpg"));
    const ThumbnailRequest request{0, 0, 160, 120};
    XpPixmap24NoHandle* results[4] = {};
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and the slots are read after all threads have been
    // joined.
    for (auto& result : results)
        threads.emplace_back([&file, &request, &result]
                             { result = file->LoadThumbnail(&request); });
    for (std::thread& t : threads)
        t.join();
    // Checked first because four failed loads would also return equal pointers. Equal non-null
    // results mean that no thread replaced a thumbnail another had already been given.
    ASSERT_NE(results[0], nullptr);
    for (XpPixmap24NoHandle* result : results)
        EXPECT_EQ(result, results[0]);
}
