// The save's writer pool and the trade of names: a picture whose new file has taken its
// name no longer holds up the next one while its old file is watched, and a walk that
// stops before the next picture gives that picture its old file back.
#include "model/SaveWriterPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XpCommitGate.h"
#include "foundation/XpFileSys.h"
#include "media/XpPictureReplace.h"
#include "media/tests/support/JpegTestData.h"
#include "media/tests/support/PictureReplaceKit.h"

namespace
{

class SaveWriterPoolTest : public testing::Test
{
protected:
    void SetUp() override { folder = MakeTempFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A write of the picture through the pool's gate, with the given moments.
    SaveWriterPool::Write Replace(const std::string& path, XpReplaceSeam seam)
    {
        return [path, seam](IXpCommitGate& gate, XpString* written)
        {
            *written = Wide(path);
            return XpPictureReplace(
                *written,
                [&gate](XpAbstractFile& source, XpAbstractFile& target)
                {
                    const XpError copied = CopyWithMark(source, target);
                    return copied != XP_S_OK ? copied : gate.AwaitCommit(target);
                },
                gate, seam);
        };
    }

    std::string folder;
};

// One writer, two pictures. The first one's old file is still watched when the second
// takes its place: the watch of the first waits (under a limit that only ends a hung test)
// until the second picture holds its new file. Then the walk either reports both, or stops
// after the first, which gives the second its old file back.
TEST_F(SaveWriterPoolTest, TheNextPictureTakesItsPlaceWhileTheOldFileIsWatched)
{
    for (const bool walkGoesOn : {true, false})
    {
        SCOPED_TRACE(walkGoesOn ? "the walk reports both" : "the walk stops after the first");
        const std::string first = folder + "/1.jpg";
        const std::string second = folder + "/2.jpg";
        WriteBytes(first, "first");
        WriteBytes(second, "second");
        bool secondSeen = false;
        XpReplaceSeam watched;
        watched.afterExchange = [&]
        {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!(secondSeen = ReadBytes(second) == "second+GPS") &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        {
            SaveWriterPool pool(1);
            pool.Submit(Replace(first, watched));
            pool.Submit(Replace(second, XpReplaceSeam()));
            EXPECT_EQ(pool.FinishOldest(nullptr), XP_S_OK);
            EXPECT_TRUE(secondSeen);
            if (walkGoesOn)
                EXPECT_EQ(pool.FinishOldest(nullptr), XP_S_OK);
            else
                pool.DropPending();
        }
        EXPECT_EQ(ReadBytes(first), "first+GPS");
        EXPECT_EQ(ReadBytes(second), walkGoesOn ? "second+GPS" : "second");
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"1.jpg", "2.jpg"}));
        std::filesystem::remove(first);
        std::filesystem::remove(second);
    }
}

} // namespace
