// The child with the FFmpeg plug-in on small movies made at test time: frames of every
// movie kind, positions, properties, and damaged or missing files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vignetto/tests/support/TestFolder.h"
#include "vignetto/tests/support/VignettoChild.h"

namespace fs = std::filesystem;

namespace
{

using namespace vignetto_test;

// A type id the tests send for MP4, AVI and MPEG files alike, where the movie's kind is not the
// point.
constexpr uint32_t kAnyMovie = 0x1000000;

// ffmpeg inputs: a frame whose top half is red and bottom half blue.
std::vector<std::string> RedOverBlue(int width, int height, const char* seconds = "0.4")
{
    // Each colour fills half the height, so 64 x 48 is built from two 64 x 24 pictures. The height
    // must be even, or the result is one row short.
    const std::string half = std::to_string(width) + "x" + std::to_string(height / 2);
    return {"-f",
            "lavfi",
            "-i",
            "color=c=red:s=" + half + ":d=" + seconds + ":r=25",
            "-f",
            "lavfi",
            "-i",
            "color=c=blue:s=" + half + ":d=" + seconds + ":r=25",
            "-filter_complex",
            "[0][1]vstack"};
}

// Works on its own copy of the inputs. The order matters to ffmpeg: options apply to the file
// named after them, so codec options must follow the inputs to reach the output.
std::vector<std::string> With(std::vector<std::string> inputs, const std::vector<std::string>& more)
{
    inputs.insert(inputs.end(), more.begin(), more.end());
    return inputs;
}

// Bytes are in blue, green, red order. The limits are wide because lossy coding and the conversion
// from YUV shift the colours a little.
bool IsRed(const uint8_t* bgr)
{
    return bgr[2] > 180 && bgr[1] < 80 && bgr[0] < 80;
}
bool IsBlue(const uint8_t* bgr)
{
    return bgr[0] > 180 && bgr[1] < 80 && bgr[2] < 80;
}
// The limit is lower than for the other colours because ffmpeg's "green" is the half-bright
// 0x008000, with a green value of 128.
bool IsGreen(const uint8_t* bgr)
{
    return bgr[1] > 90 && bgr[0] < 80 && bgr[2] < 80;
}

// Runs the child on the real plug-in folder, with movies made in a temporary one.
class VignettoMovieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(PluginFolder() + "/MPffmpeg.so"))
            GTEST_SKIP() << "FFmpeg plug-in not built";
    }

    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns a string. The path is therefore returned even when making the movie failed.
    std::string Make(const std::string& name, const std::vector<std::string>& arguments)
    {
        const std::string path = folder_ / name;
        EXPECT_TRUE(MakeMovie(arguments, path)) << name;
        return path;
    }

    // Each test starts one child and sends it all its movies, so a movie that brings the child
    // down also fails the cases after it.
    VignettoChild Start() { return VignettoChild(ProgramPath(), {"/extract", PluginFolder()}); }

    TestFolder folder_;
};

// The property block gives the stored size, while the frame comes in display size. They differ for
// DV only: 576 rows at 4:3 are 576 * 4 / 3 = 768 pixels wide, against 720 stored ones.
TEST_F(VignettoMovieTest, EveryMovieKindDeliversItsFrameAndSize)
{
    const struct
    {
        const char* name;
        uint32_t type;
        std::vector<std::string> arguments;
        int width, height, displayWidth;
    } cases[] = {
        {"avc.mp4", 0x20031102,
         With(RedOverBlue(64, 48), {"-c:v", "libx264", "-pix_fmt", "yuv420p"}), 64, 48, 64},
        {"visual.mp4", 0x20031101, With(RedOverBlue(64, 48), {"-c:v", "mpeg4"}), 64, 48, 64},
        {"mjpeg.avi", 0x20001203,
         With(RedOverBlue(64, 48), {"-c:v", "mjpeg", "-vtag", "MJPG", "-pix_fmt", "yuvj420p"}), 64,
         48, 64},
        {"program.mpg", 0x20021101, With(RedOverBlue(64, 48), {"-c:v", "mpeg2video", "-f", "vob"}),
         64, 48, 64},
        {"system.mpg", 0x20011101, With(RedOverBlue(64, 48), {"-c:v", "mpeg1video", "-f", "mpeg"}),
         64, 48, 64},
        {"stream.m2ts", 0x20021104,
         With(RedOverBlue(64, 48),
              {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}),
         64, 48, 64},
        // PAL DV: 720 x 576 samples shown at 4:3.
        {"dv.avi", 0x20001202,
         With(RedOverBlue(720, 576), {"-c:v", "dvvideo", "-pix_fmt", "yuv420p"}), 720, 576, 768},
        {"animated.gif", 0x20000301, RedOverBlue(32, 16), 32, 16, 32},
    };
    VignettoChild child = Start();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, c.arguments);
        // The replies come in the order of the requests, so the block has to be read before the
        // frame. The close lets the next movie start without an open one.
        ASSERT_TRUE(child.Send(
            Join({OpenRequest(c.type, path), Tag('P'), FrameRequest(0, 0, 0, 1, 0), Tag('C')})));
        const InfoBlock block = ReadInfoBlock(child);
        ASSERT_EQ(block.tag, "<P>");
        // The results of the width and height calls; each must be 0 for the value after it to
        // count.
        EXPECT_EQ(block.Int32At(32), 0);
        EXPECT_EQ(block.Int32At(36), c.width);
        EXPECT_EQ(block.Int32At(40), 0);
        EXPECT_EQ(block.Int32At(44), c.height);
        const FrameReply frame = ReadFrameReply(child);
        ASSERT_EQ(frame.tag, "<L>");
        EXPECT_EQ(frame.width, c.displayWidth);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(frame.byteCount, c.height * ((c.displayWidth * 3 + 3) & ~3));
        // Looks at the first and last rows, far from the border between the colours, so a picture
        // delivered upside down would fail.
        EXPECT_TRUE(IsRed(frame.Pixel(frame.width / 2, 0)));
        EXPECT_TRUE(IsBlue(frame.Pixel(frame.width / 2, frame.height - 1)));
    }
    ASSERT_TRUE(child.Send(Tag('Q')));
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(VignettoMovieTest, PositionPicksTheFrameAndFastSeekTakesTheKeyFrameBefore)
{
    // One second red, one second green, one key frame at the start only.
    const std::string path =
        Make("timeline.mp4",
             {"-f", "lavfi", "-i", "color=c=red:s=32x32:d=1:r=25", "-f", "lavfi", "-i",
              "color=c=green:s=32x32:d=1:r=25", "-filter_complex", "[0][1]concat=n=2:v=1", "-c:v",
              "libx264", "-pix_fmt", "yuv420p", "-x264-params", "scenecut=0:keyint=250"});
    VignettoChild child = Start();
    // 15000000 is 1.5 seconds, in the green half. The fast seek to the same place stops at the
    // only key frame, at the start, and shows red. 600000000 is a minute, far beyond the
    // two-second movie, and must still deliver its last picture.
    const struct
    {
        int64_t position; // 100-ns units
        uint8_t fastSeek;
        bool green;
    } cases[] = {{0, 0, false},
                 {15000000, 0, true},
                 {15000000, 1, false},
                 {5000000, 0, false},
                 {600000000, 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.position) + (c.fastSeek ? " fast" : ""));
        // Opens the movie again for each row, so no result depends on where the previous seek
        // ended.
        ASSERT_TRUE(child.Send(
            Join({OpenRequest(kAnyMovie, path), FrameRequest(c.position, 16, 16, 1, c.fastSeek)})));
        const FrameReply frame = ReadFrameReply(child);
        ASSERT_EQ(frame.tag, "<L>");
        EXPECT_EQ(frame.width, 16);
        EXPECT_EQ(frame.height, 16);
        const uint8_t* centre = frame.Pixel(8, 8);
        EXPECT_TRUE(c.green ? IsGreen(centre) : IsRed(centre))
            << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
    }
    ASSERT_TRUE(child.Send(Tag('Q')));
    EXPECT_EQ(child.Wait(), 0);
}

// The movie has one video and one audio stream with known values, so the real plug-in's answers
// can be checked field by field.
TEST_F(VignettoMovieTest, PropertiesDescribeVideoAndAudio)
{
    const std::string path =
        Make("sound.mp4", With(RedOverBlue(64, 48, "1"),
                               {"-f", "lavfi", "-i", "sine=d=1:sample_rate=44100", "-c:v",
                                "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "1"}));
    VignettoChild child = Start();
    ASSERT_TRUE(child.Send(Join({OpenRequest(kAnyMovie, path), Tag('P'), Tag('Q')})));
    const InfoBlock block = ReadInfoBlock(child);
    ASSERT_EQ(block.tag, "<P>");
    EXPECT_EQ(block.Int32At(0), 2);
    EXPECT_EQ(block.Int32At(8), 1); // an MP4 container
    EXPECT_EQ(block.Int32At(12), 0);
    // In 100-ns units, so 1e7 is one second. The tolerance of a tenth of a second leaves room for
    // audio, which is coded in whole blocks and may run slightly past the end.
    EXPECT_NEAR(double(block.UInt64At(16)), 1e7, 1e6); // about one second
    EXPECT_EQ(block.Int32At(28), 27);                  // H.264
    EXPECT_EQ(block.Int32At(52), 25);                  // 25 frames per second
    // The denominator of the frame rate, 25/1. The aspect ratio below is a fraction too: 64 x 48
    // with square pixels gives 4/3.
    EXPECT_EQ(block.Int32At(60), 1);
    EXPECT_EQ(block.Int32At(68), 4); // 4:3
    EXPECT_EQ(block.Int32At(76), 3);
    EXPECT_EQ(block.Int32At(84), 0);
    EXPECT_EQ(block.Int32At(128), 0);
    EXPECT_EQ(block.Int32At(132), 1); // mono
    EXPECT_EQ(block.Int32At(136), 0);
    EXPECT_EQ(block.Int32At(140), 44100);
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(VignettoMovieTest, DamagedOrMissingFilesAreAnsweredAndTheChildGoesOn)
{
    const std::string good =
        Make("good.mp4", With(RedOverBlue(32, 32), {"-c:v", "libx264", "-pix_fmt", "yuv420p"}));
    // A valid file without any picture: the plug-in refuses it, which gives "<B>" and not the
    // "<E>" of a file that cannot be read.
    const std::string audioOnly =
        Make("audio.mp4", {"-f", "lavfi", "-i", "sine=d=0.5", "-c:a", "aac"});
    const std::string garbage = folder_ / "garbage.mp4";
    TestFolder::WriteFile(garbage, std::string(5000, 'x'));
    // The start of a movie whose index lies at its end.
    const std::string cut = folder_ / "cut.mp4";
    {
        std::ifstream in(good, std::ios::binary);
        // The extra brackets keep the line from being parsed as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TestFolder::WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    }
    // Opening a pipe without a writer would normally block, so this case shows that the child
    // answers such a path and does not hang on it.
    const std::string fifo = folder_ / "pipe.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The good movie comes last, to show that six failed opens in a row leave the child fully
    // working.
    const struct
    {
        std::string path;
        const char* tag;
    } cases[] = {
        {folder_ / "missing.mp4", "<E>"},
        {garbage, "<E>"},
        {audioOnly, "<B>"},
        {cut, "<E>"},
        {fifo, "<E>"},
        {folder_.Path(), "<E>"},
        {good, "<L>"},
    };
    VignettoChild child = Start();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The open itself is not answered; both later requests must report its failure.
        ASSERT_TRUE(child.Send(
            Join({OpenRequest(0x20031102, c.path), FrameRequest(0, 8, 8, 1, 0), Tag('P')})));
        EXPECT_EQ(ReadFrameReply(child).tag, c.tag);
        EXPECT_EQ(ReadInfoBlock(child).tag, std::string(c.tag) == "<L>" ? "<P>" : c.tag);
    }
    ASSERT_TRUE(child.Send(Tag('Q')));
    EXPECT_EQ(child.Wait(), 0);
}

// What a decoder makes of damaged data is not fixed, so any of the known replies will do. The test
// demands that both requests are answered and that the child survives.
TEST_F(VignettoMovieTest, CorruptedMoviesAreAnsweredWithoutEndingTheChild)
{
    const std::string sources[] = {
        Make("source.mp4", With(RedOverBlue(32, 32), {"-c:v", "libx264", "-pix_fmt", "yuv420p"})),
        Make("source.avi",
             With(RedOverBlue(32, 32), {"-c:v", "mjpeg", "-vtag", "MJPG", "-pix_fmt", "yuvj420p"})),
        Make("source.mpg", With(RedOverBlue(32, 32), {"-c:v", "mpeg2video", "-f", "vob"})),
    };
    // Cut at a share of the length, or 64 bytes overwritten with 0xFF at a share.
    const struct
    {
        bool cut;
        double at;
    } damages[] = {{true, 0.1},  {true, 0.6},  {false, 0.02}, {false, 0.2},
                   {false, 0.5}, {false, 0.8}, {false, 0.97}};
    VignettoChild child = Start();
    int index = 0;
    for (const std::string& source : sources)
    {
        std::ifstream in(source, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        // Stops here if a source could not be made, since damaging an empty file would test
        // nothing.
        ASSERT_FALSE(original.empty());
        for (const auto& damage : damages)
        {
            // Starts from the intact bytes each time, so the damages do not add up.
            std::string bytes = original;
            const size_t offset = size_t(double(bytes.size()) * damage.at);
            if (damage.cut)
                bytes.resize(offset);
            else
                bytes.replace(offset, std::min<size_t>(64, bytes.size() - offset), 64, '\xFF');
            // The running number gives every damaged movie its own file, and the last four
            // characters keep the extension, such as ".avi".
            const std::string path =
                folder_ / ("damaged" + std::to_string(index++) + source.substr(source.size() - 4));
            TestFolder::WriteFile(path, bytes);
            SCOPED_TRACE(path);
            ASSERT_TRUE(child.Send(
                Join({OpenRequest(kAnyMovie, path), FrameRequest(0, 16, 16, 1, 0), Tag('P')})));
            const std::string frameTag = ReadFrameReply(child).tag;
            EXPECT_TRUE(frameTag == "<L>" || frameTag == "<B>" || frameTag == "<E>") << frameTag;
            const std::string blockTag = ReadInfoBlock(child).tag;
            EXPECT_TRUE(blockTag == "<P>" || blockTag == "<B>" || blockTag == "<E>") << blockTag;
        }
    }
    // After 21 damaged movies, three sources with seven damages each, the same child must still
    // deliver a frame from an intact one.
    ASSERT_TRUE(child.Send(
        Join({OpenRequest(kAnyMovie, sources[0]), FrameRequest(0, 16, 16, 1, 0), Tag('Q')})));
    EXPECT_EQ(ReadFrameReply(child).tag, "<L>");
    EXPECT_EQ(child.Wait(), 0);
}

} // namespace
