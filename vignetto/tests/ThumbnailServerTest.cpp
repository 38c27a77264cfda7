// The pipe protocol of the thumbnail child against the test plug-in: replies byte for
// byte, size fitting, row order, refusals, and the channel faults that end the child.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vignetto/tests/support/TestFolder.h"
#include "vignetto/tests/support/VignettoChild.h"

namespace
{

using namespace vignetto_test;

// The type id sent with every open in these tests.
constexpr uint32_t kAvc = 0x20031102;

// Gives each test its own plug-in folder and call log. The child is a separate process, so a test
// steers it through the settings file, judges it by the bytes it answers, and learns which plug-in
// calls were made from the log.
class ThumbnailServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp returns at once and keeps the test body from running, so no test works
        // with the two paths below still empty.
        if (!std::filesystem::exists(TestPluginFolder() + "/MPfake.so"))
            GTEST_SKIP() << "test plug-ins not built";
        plugins_ = folder_.MakeFolder("plugins");
        log_ = folder_ / "calls.log";
    }

    // The settings of the test plug-in MPfake.so, rewritten between requests: the
    // plug-in reads them at every call.
    void Configure(const std::string& settings, const std::string& name = "MPfake.so")
    {
        // The plug-in itself is added only once per name. Later calls change nothing but its
        // settings, so a child that is already running can be steered from one request to the
        // next.
        const std::string path = plugins_ + "/" + name;
        if (!std::filesystem::exists(path))
            TestFolder::AddFakePlugin(plugins_, name, "");
        // Every plug-in of a test gets the same log path, so their calls end up in one file.
        TestFolder::WriteFile(path + ".cfg", settings + "\nlog=" + log_ + "\n");
    }

    // Reads the log as it stands now, and gives an empty text when there is none. The tests call
    // it after Wait(), when the child has ended and can add nothing more.
    std::string Log() const
    {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The movie file is never created: the test plug-in answers from its settings. An open has no
    // reply of its own, so its outcome shows only in the answer to the next frame or property
    // request.
    std::vector<uint8_t> Open() const { return OpenRequest(kAvc, folder_ / "movie.mp4"); }

    TestFolder folder_;
    std::string plugins_;
    std::string log_;
};

TEST_F(ThumbnailServerTest, FrameBeforeAnyOpenAnswersEAndQuitEndsWithCodeZero)
{
    Configure("");
    VignettoChild child(ProgramPath(), {"/extract", plugins_});
    ASSERT_TRUE(child.Started());
    // The arguments are position, width, height, keep-aspect and reader option. The tag is part of
    // the result, which is therefore 30 bytes long: 6 for the tag and 24 for the body.
    ASSERT_TRUE(child.Send(FrameRequest(0, 0, 0, 1, 0)));
    uint8_t reply[6] = {};
    ASSERT_TRUE(child.Read(reply, sizeof reply));
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + 6),
              (std::vector<uint8_t>{0x3C, 0, 0x45, 0, 0x3E, 0}));
    ASSERT_TRUE(child.Send(Tag('Q')));
    // A quit is not answered, so nothing may follow the earlier reply before the output closes.
    EXPECT_TRUE(child.ReadToEnd().empty());
    EXPECT_EQ(child.Wait(), 0);
}

// The exit code is 0 for a broken channel too, so the proof lies in the silence: the output must
// end without a single byte.
TEST_F(ThumbnailServerTest, ChannelFaultsEndTheChildWithoutReply)
{
    Configure("");
    // Whole requests to cut from. Sixteen bytes of the frame request are its tag and 10 of the 24
    // body bytes; the open request loses the last three bytes of its path, which leaves half a
    // unit at the end.
    const std::vector<uint8_t> validOpen = Open();
    const std::vector<uint8_t> validFrame = FrameRequest(0, 0, 0, 1, 0);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Where this is false the input stays open, so the child has to end because of the bytes
        // themselves and not because the input ran out.
        bool closeInput; // the fault is the end of the input itself
    } cases[] = {
        {"first unit not '<'", {'[', 0, 'L', 0, '>', 0}, false},
        {"third unit not '>'", {'<', 0, 'L', 0, ')', 0}, false},
        {"unknown letter", Tag('X'), false},
        {"letter with a high byte", {'<', 0, 'L', 1, '>', 0}, false},
        {"path of 260 units", OpenRequest(kAvc, std::string(260, 'a')), false},
        {"half a tag", {'<', 0, 'L'}, true},
        {"open body cut short", Join({Tag('O'), {1, 2, 3, 4, 5}}), true},
        {"path cut short", std::vector<uint8_t>(validOpen.begin(), validOpen.end() - 3), true},
        {"frame request cut short",
         std::vector<uint8_t>(validFrame.begin(), validFrame.begin() + 16), true},
        {"nothing at all", {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each fault ends its child, so every case needs a new one.
        VignettoChild child(ProgramPath(), {"/extract", plugins_});
        ASSERT_TRUE(child.Started());
        // The result is not checked, because a child that gives up at the first wrong bytes may be
        // gone before the rest is written.
        child.Send(c.bytes);
        if (c.closeInput)
            child.CloseInput();
        // The child holds its output open until it ends, so this returns only then.
        EXPECT_TRUE(child.ReadToEnd().empty());
        EXPECT_EQ(child.Wait(), 0);
    }
}

// The longest path allowed. The letter takes one UTF-16 unit but two bytes in UTF-8, so 259 units
// become 518 bytes; a limit or buffer counted in bytes would cut the path or refuse it.
TEST_F(ThumbnailServerTest, PathOf259UnitsIsOpenedWhole)
{
    Configure("open=0");
    VignettoChild child(ProgramPath(), {"/extract", plugins_});
    ASSERT_TRUE(child.Send(Join({OpenRequest(kAvc, std::u16string(259, u'\u00e9')), Tag('P')})));
    // A property block comes back only when the open succeeded, since a failed one would give
    // "<B>" or "<E>".
    EXPECT_EQ(ReadInfoBlock(child).tag, "<P>");
    ASSERT_TRUE(child.Send(Tag('Q')));
    EXPECT_EQ(child.Wait(), 0);
    // The plug-in logs the length it was handed, which shows that the path arrived uncut.
    EXPECT_NE(Log().find("Open 259\n"), std::string::npos);
}

TEST_F(ThumbnailServerTest, DeliveredSizeFollowsTheRequestAspectAndDisplaySize)
{
    // Computed sides round down: 16:9 within 100 x 300 gives 100 * 9 / 16 = 56.25, so 56 rows. A
    // requested size is fitted to the aspect whether or not the flag is set. The flag counts when
    // both sides are zero: a 320 x 240 display size at 16:9 becomes 240 * 16 / 9 = 426 wide with
    // it, and stays 320 without it.
    const struct
    {
        const char* settings;
        int32_t width, height;
        uint8_t keepAspect;
        const char* tag;
        int32_t expectedWidth, expectedHeight, num, den;
    } cases[] = {
        {"aspect_num=4\naspect_den=3", 160, 160, 1, "<L>", 160, 120, 4, 3},
        {"aspect_num=16\naspect_den=9", 100, 300, 1, "<L>", 100, 56, 16, 9},
        {"aspect_num=16\naspect_den=9", 300, 100, 0, "<L>", 177, 100, 16, 9},
        {"aspect_num=4\naspect_den=3", 40, 30, 1, "<L>", 40, 30, 4, 3},
        {"display_w=320\ndisplay_h=240\naspect_num=16\naspect_den=9", 0, 0, 1, "<L>", 426, 240, 16,
         9},
        {"display_w=320\ndisplay_h=240\naspect_num=16\naspect_den=9", 0, 0, 0, "<L>", 320, 240, 16,
         9},
        // The plug-in leaves the preset 4:3; without a display size the frame size counts.
        {"frame_w=8\nframe_h=6", 0, 0, 0, "<L>", 8, 6, 4, 3},
        {"frame_w=7\nframe_h=5\naspect_num=16\naspect_den=9", 0, 0, 1, "<L>", 8, 5, 16, 9},
        // One side zero fits to a zero side, which the scaler refuses.
        {"aspect_num=4\naspect_den=3", 0, 160, 1, "<E>", 0, 0, 0, 0},
        {"aspect_num=4\naspect_den=3", 160, 0, 1, "<E>", 0, 0, 0, 0},
        {"aspect_ok=0", 0, 0, 1, "<E>", 0, 0, 0, 0},
        {"aspect_num=0", 0, 0, 1, "<E>", 0, 0, 0, 0},
        {"framesize_ok=0", 0, 0, 1, "<E>", 0, 0, 0, 0},
        {"frame_w=0", 0, 0, 1, "<E>", 0, 0, 0, 0},
        {"decode=0", 0, 0, 1, "<E>", 0, 0, 0, 0},
    };
    // Puts the plug-in in place before the child starts; the loop then only rewrites its settings.
    Configure("");
    VignettoChild child(ProgramPath(), {"/extract", plugins_});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.settings) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        Configure(c.settings);
        // Every row opens the movie again under its own settings, all in one child, so a refused
        // row must also leave the child able to serve the next.
        ASSERT_TRUE(
            child.Send(Join({Open(), FrameRequest(0, c.width, c.height, c.keepAspect, 0)})));
        const FrameReply reply = ReadFrameReply(child);
        ASSERT_EQ(reply.tag, c.tag);
        // A failure consists of the tag alone, with no header whose sizes could be compared.
        if (reply.tag != "<L>")
            continue;
        EXPECT_EQ(reply.width, c.expectedWidth);
        EXPECT_EQ(reply.height, c.expectedHeight);
        // Rows are padded to a multiple of four bytes: 177 pixels take 531 bytes and are sent as
        // 532.
        EXPECT_EQ(reply.byteCount, c.expectedHeight * ((c.expectedWidth * 3 + 3) & ~3));
        EXPECT_EQ(reply.num, c.num);
        EXPECT_EQ(reply.den, c.den);
    }
    ASSERT_TRUE(child.Send(Tag('Q')));
    EXPECT_EQ(child.Wait(), 0);
}

// The frame is delivered at its own 7 x 4 size, so no scaling blends the two colours and the bytes
// can be compared exactly. A row has 21 bytes of pixels and 3 of padding.
TEST_F(ThumbnailServerTest, PixelRowsArriveTopRowFirstWithZeroPadding)
{
    Configure("frame_w=7\nframe_h=4");
    VignettoChild child(ProgramPath(), {"/extract", plugins_});
    // All eight bytes differ, so a lost or swapped byte would show up in the logged position.
    const int64_t position = 0x0102030405060708;
    // All requests are sent at once. The child takes them one by one, and the single reply waits
    // in the pipe until it is read.
    ASSERT_TRUE(child.Send(Join({Open(), FrameRequest(position, 0, 0, 0, 0), Tag('C'), Tag('Q')})));
    const FrameReply reply = ReadFrameReply(child);
    ASSERT_EQ(reply.tag, "<L>");
    ASSERT_EQ(reply.width, 7);
    ASSERT_EQ(reply.height, 4);
    ASSERT_EQ(reply.byteCount, 4 * 24);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 7; ++x)
        {
            // Pixels are stored blue, green, red: the top two rows must be pure red and the bottom
            // two pure blue.
            const uint8_t* bgr = reply.Pixel(x, y);
            const bool top = y < 2;
            EXPECT_EQ(bgr[0], top ? 0 : 255) << x << "," << y;
            EXPECT_EQ(bgr[2], top ? 255 : 0) << x << "," << y;
        }
        // The padding must be cleared, not left with whatever the buffer held before.
        for (int pad = 21; pad < 24; ++pad)
            EXPECT_EQ(reply.pixels[size_t(y) * 24 + size_t(pad)], 0);
    }
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_NE(Log().find("DecodeFrame " + std::to_string(position) + "\n"), std::string::npos);
    EXPECT_NE(Log().find("Close\n"), std::string::npos);
}

// The plug-in refuses the option both times. The first frame asks for it and fails; the second
// does not, so the option is still sent, as 0, but its refusal is ignored and the frame arrives.
TEST_F(ThumbnailServerTest, ReaderOptionIsSentWithEveryFrameAndItsRefusalMattersOnlyWhenAsked)
{
    Configure("setoption=0");
    VignettoChild child(ProgramPath(), {"/extract", plugins_});
    ASSERT_TRUE(
        child.Send(Join({Open(), FrameRequest(0, 0, 0, 1, 1), FrameRequest(0, 0, 0, 1, 0)})));
    EXPECT_EQ(ReadFrameReply(child).tag, "<E>");
    EXPECT_EQ(ReadFrameReply(child).tag, "<L>");
    ASSERT_TRUE(child.Send(Tag('Q')));
    EXPECT_EQ(child.Wait(), 0);
    const std::string log = Log();
    const size_t on = log.find("SetOption 512 1\n");
    ASSERT_NE(on, std::string::npos);
    // Searching from the first hit proves the order as well: the option is sent as 1, then as 0.
    EXPECT_NE(log.find("SetOption 512 0\n", on), std::string::npos);
}

TEST_F(ThumbnailServerTest, RefusedOpensAnswerBOtherFailuresE)
{
    // Only the results 4096 and 4097 count as a refusal. Other failures, a movie closed again and
    // a plug-in that opens but gives no reader all answer "<E>".
    const struct
    {
        const char* settings;
        // Sends a close right after the open, so the following requests find no movie although the
        // open itself succeeded.
        bool closeFirst;
        const char* tag;
    } cases[] = {
        {"open=4097", false, "<B>"}, {"open=4096", false, "<B>"},
        {"open=4098", false, "<E>"}, {"open=5", false, "<E>"},
        {"open=0", true, "<E>"},     {"open=0\nreader=0", false, "<E>"},
        {"open=0", false, "<P>"},
    };
    // The plug-ins are put into the folder after the child has started but before its first open.
    VignettoChild child(ProgramPath(), {"/extract", plugins_});
    // The readers are made at the first open: give each case a plug-in of its own.
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        // Gives MPcase0.so, MPcase1.so and so on; the second loop rebuilds the same names from the
        // position in the table.
        const std::string name = "MPcase" + std::to_string(index++) + ".so";
        Configure(c.settings, name);
    }
    index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        // Only this case's plug-in opens the movie; the others decline it (and keep
        // having no reader when they never had one).
        for (int other = 0; other < int(std::size(cases)); ++other)
        {
            const std::string own = cases[other].settings;
            const std::string declining =
                own.find("reader=0") != std::string::npos ? "open=4098\nreader=0" : "open=4098";
            Configure(other == index ? own : declining, "MPcase" + std::to_string(other) + ".so");
        }
        ++index;
        std::vector<uint8_t> request = Open();
        if (c.closeFirst)
            request = Join({request, Tag('C')});
        // Both requests follow the same open, so a failure must be reported to each of them with
        // the same tag.
        ASSERT_TRUE(child.Send(Join({request, FrameRequest(0, 0, 0, 1, 0), Tag('P')})));
        const FrameReply frame = ReadFrameReply(child);
        // Only success tells the two replies apart: "<L>" for the frame and "<P>" for the
        // properties.
        const std::string expectedFrameTag = std::string(c.tag) == "<P>" ? "<L>" : c.tag;
        EXPECT_EQ(frame.tag, expectedFrameTag);
        EXPECT_EQ(ReadInfoBlock(child).tag, c.tag);
    }
    ASSERT_TRUE(child.Send(Tag('Q')));
    EXPECT_EQ(child.Wait(), 0);
}

// The block has a fixed layout in which a result code comes before each value, as at 4 and 8, 84
// and 88, or 128 and 132. A missing second stream changes what the fields hold, not where they
// lie.
TEST_F(ThumbnailServerTest, PropertyBlockCarriesEveryCallWhateverTheStreams)
{
    const struct
    {
        int streams;
    } cases[] = {{1}, {2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.streams);
        Configure("streams=" + std::to_string(c.streams));
        VignettoChild child(ProgramPath(), {"/extract", plugins_});
        ASSERT_TRUE(child.Send(Join({Open(), Tag('P'), Tag('Q')})));
        const InfoBlock block = ReadInfoBlock(child);
        ASSERT_EQ(block.tag, "<P>");
        EXPECT_EQ(block.Int32At(0), c.streams);
        // The test plug-in's values: (stream + 2) << 24 | property, 64-bit ones
        // (stream + 2) << 40 | property.
        EXPECT_EQ(block.Int32At(4), 0);
        // Properties of the whole movie use stream -1: (-1 + 2) << 24 | 0x10000 is 0x1010000. The
        // first stream gives 2 << 24 and the second 3 << 24, so a value asked of the wrong stream
        // is noticed.
        EXPECT_EQ(block.Int32At(8), 0x1010000);
        EXPECT_EQ(block.UInt64At(16), (uint64_t(1) << 40) | 0x10002);
        EXPECT_EQ(block.Int32At(36), 0x2030000);
        EXPECT_EQ(block.Int32At(44), 0x2030001);
        EXPECT_EQ(block.Int32At(84), 0);
        EXPECT_EQ(block.UInt64At(88), (uint64_t(2) << 40) | 0x30006);
        EXPECT_EQ(block.Int32At(108), 0x2030007);
        if (c.streams > 1)
        {
            EXPECT_EQ(block.Int32At(128), 0);
            EXPECT_EQ(block.Int32At(132), 0x3040001);
            EXPECT_EQ(block.Int32At(164), 0x3020003);
        }
        else
        {
            // Without a second stream its fields carry the failed call's result, 7, and a value of
            // zero.
            EXPECT_EQ(block.Int32At(128), 7);
            EXPECT_EQ(block.Int32At(132), 0);
            EXPECT_EQ(block.Int32At(160), 7);
        }
        EXPECT_EQ(child.Wait(), 0);
    }
}

// Both plug-ins can serve this type. The one with merit 20 is asked first and refuses, and that
// refusal must not become the answer once the other has opened the movie.
TEST_F(ThumbnailServerTest, LowerMeritPluginServesWhenTheHigherRefuses)
{
    Configure("merit=20\nopen=4097\nframe_w=8\nframe_h=6", "MPhigh.so");
    Configure("merit=10\nopen=0\nframe_w=10\nframe_h=4", "MPlow.so");
    VignettoChild child(ProgramPath(), {"/extract", plugins_});
    ASSERT_TRUE(child.Send(Join({Open(), FrameRequest(0, 0, 0, 0, 0), Tag('Q')})));
    const FrameReply reply = ReadFrameReply(child);
    ASSERT_EQ(reply.tag, "<L>");
    // The two plug-ins have different frame sizes, so 10 x 4 shows which one delivered.
    EXPECT_EQ(reply.width, 10);
    EXPECT_EQ(reply.height, 4);
    EXPECT_EQ(child.Wait(), 0);
}

} // namespace
