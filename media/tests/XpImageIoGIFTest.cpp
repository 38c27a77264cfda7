// The GIF reader: first-frame decode onto the logical screen, transparency, interlacing,
// clipping, still and animated typing, fitted sizes and hostile or damaged files.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XpFileSys.h"
#include "foundation/XpMemoryFile.h"
#include "media/XpFormatChecker.h"
#include "media/XpImageIoGIF.h"
#include "support/JpegTestData.h"

namespace
{

// The order is red, green, blue, as in the GIF colour map. Pixmap rows are stored the other way
// round, and At turns them back so that results compare directly with palette entries.
struct Rgb
{
    uint8_t r, g, b;
};

// A picture of width x height palette indexes, placed at (left, top) on the screen. EncodeGif
// slices pixels by width and does not check its size, so it must hold width * height entries.
struct GifFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    int delay = -1;              // no graphic control block when negative
    // The index travels inside the graphic control block, so it takes effect only when delay is 0
    // or more. With the default delay it is never written.
    int transparent = -1;        // no transparent index when negative
    std::vector<uint8_t> pixels; // row by row, top to bottom
};

// Tests fill this by position, as in {8, 6, 0, kPalette, {}}, so the order of the members matters.
// The background is an index into colours, and EncodeGif does not check that it lies inside the
// map.
struct GifSpec
{
    int width = 0, height = 0;
    int background = 0;
    std::vector<Rgb> colours; // the global map: a power of two of at most 256 entries
    std::vector<GifFrame> frames;
};

// The write callback for giflib: UserData is the string passed to EGifOpen. It must return the
// full count, since giflib takes anything less as a failed write.
int Collect(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), size_t(count));
    return count;
}

// The smallest number of bits, at least 1, that can index count colours: 4 gives 2, 5 gives 3 and
// 256 gives 8. A count of 0 or 1 still gives 1.
int BitsFor(size_t count)
{
    int bits = 1;
    while ((size_t(1) << bits) < count)
        ++bits;
    return bits;
}

// Encodes with giflib itself; interlaced frames are written in the four passes' order.
std::string EncodeGif(const GifSpec& spec)
{
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Collect, &error);
    EXPECT_NE(gif, nullptr);
    std::vector<GifColorType> colours;
    for (const Rgb& c : spec.colours)
        colours.push_back({c.r, c.g, c.b});
    // GifMakeMapObject returns null unless the number of colours is a power of two, hence the rule
    // stated for GifSpec.
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // Selects GIF89a, the version that defines graphic control blocks.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, spec.width, spec.height, BitsFor(colours.size()), spec.background, map);
    for (const GifFrame& f : spec.frames)
    {
        if (f.delay >= 0)
        {
            // The four bytes are the flags, where bit 0 says that a transparent index is present,
            // the delay in hundredths of a second with the low byte first, and the index. A delay
            // of 300 becomes 0x2C, 0x01.
            const uint8_t block[4] = {uint8_t(f.transparent >= 0 ? 1 : 0), uint8_t(f.delay & 0xFF),
                                      uint8_t(f.delay >> 8),
                                      uint8_t(f.transparent >= 0 ? f.transparent : 0)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        // No local colour map is given, so the frame's indexes refer to the global one.
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr);
        std::vector<int> rows;
        if (f.interlace)
        {
            // giflib writes lines in the order they are handed over, so the interlacing has to be
            // done here. For 19 rows the passes are 0 8 16, then 4 12, then 2 6 10 14 18, then the
            // odd rows.
            const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int r = starts[p]; r < f.height; r += steps[p])
                    rows.push_back(r);
        }
        else
        {
            for (int r = 0; r < f.height; ++r)
                rows.push_back(r);
        }
        for (int r : rows)
        {
            // EGifPutLine takes a line it may change, so each row is copied out of the const spec.
            std::vector<GifPixelType> line(f.pixels.begin() + r * f.width,
                                           f.pixels.begin() + (r + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
    }
    // Closing writes the trailer byte into out and frees the encoder, so it must come before out
    // is returned. The screen descriptor got its own copy of the map, so ours is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// The three channels differ in every entry, so swapped red and blue would show on any pixel.
const std::vector<Rgb> kPalette = {{10, 20, 30}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};

// Indexes 0 to 3, shifted by two from one row to the next: row 0 starts 0 1 2 3 and row 1 starts 2
// 3 0 1. A picture moved by one row or column therefore no longer matches.
std::vector<uint8_t> Pattern(int width, int height)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(uint8_t((x + 2 * y) % 4));
    return pixels;
}

GifFrame Frame(int width, int height, int delay = -1)
{
    GifFrame f;
    f.width = width;
    f.height = height;
    f.delay = delay;
    f.pixels = Pattern(width, height);
    return f;
}

struct Memory
{
    explicit Memory(const std::string& bytes) : copy(bytes), file(copy.data(), copy.size(), false)
    {
    }
    // Must stay declared before file: members are initialised in this order, and file is built on
    // the buffer of copy.
    std::string copy;
    XpMemoryFile file;
};

// Blue, green, red of one pixel.
Rgb At(const XpPixmapBase& pixmap, int x, int y)
{
    const uint8_t* p = pixmap.GetRowAt(y) + x * 3;
    return {p[2], p[1], p[0]};
}

bool Same(Rgb a, Rgb b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Decodes from memory and takes over the returned pixmap. Both outputs are optional, and the error
// is read from the reader that did the decode, before it goes out of scope.
std::unique_ptr<XpPixmap24NoHandle> Decode(const std::string& bytes, int* code = nullptr,
                                           XpError* error = nullptr)
{
    Memory m(bytes);
    XpImageIoGIF reader;
    int format = 0;
    std::unique_ptr<XpPixmap24NoHandle> pixmap(reader.Decode(m.file, 0, false, &format));
    if (code != nullptr)
        *code = format;
    if (error != nullptr)
        *error = reader.GetLastError();
    return pixmap;
}

TEST(XpImageIoGIFTest, TypesStillAndAnimatedFilesAndDecodesTheFirstFrameOnly)
{
    struct Case
    {
        const char* name;
        std::vector<int> delays; // one per frame
        int expected;
    };
    // Several frames alone do not make a file animated, and neither does a delay on a single
    // frame. In the last case the second frame does have a control block, but its delay is 0, so
    // the file still counts as a still picture.
    const Case cases[] = {
        {"one frame", {-1}, XP_FORMAT_GIF},
        {"one frame with a delay", {50}, XP_FORMAT_GIF},
        {"two frames with delays", {50, 50}, XP_FORMAT_GIF_ANIMATED},
        {"two frames without delays", {-1, 0}, XP_FORMAT_GIF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GifSpec spec{8, 6, 0, kPalette, {}};
        for (size_t i = 0; i < c.delays.size(); ++i)
        {
            GifFrame f = Frame(8, 6, c.delays[i]);
            // If a later frame were drawn over the first, pixel (0, 0) would be blue instead of
            // the expected 10, 20, 30.
            if (i > 0)
                f.pixels.assign(f.pixels.size(), 3); // later frames all blue
            spec.frames.push_back(f);
        }
        const std::string bytes = EncodeGif(spec);
        int code = 0;
        auto pixmap = Decode(bytes, &code);
        EXPECT_EQ(code, c.expected);
        ASSERT_TRUE(pixmap);
        ASSERT_EQ(pixmap->GetWidth(), 8);
        ASSERT_EQ(pixmap->GetHeight(), 6);
        const std::vector<uint8_t> pattern = Pattern(8, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_TRUE(Same(At(*pixmap, x, y), kPalette[pattern[size_t(y * 8 + x)]]));

        // Typing without a decode must give the same answer, so it runs on a reader and file that
        // no decode has used.
        Memory m(bytes);
        XpImageIoGIF reader;
        EXPECT_EQ(reader.GetTypeCodeFromFile(m.file), c.expected);
    }
}

TEST(XpImageIoGIFTest, InterlacedFrameDecodesLikeItsPlainTwin)
{
    // 19 is not a multiple of 8, so the four passes have uneven lengths of 3, 2, 5 and 9 rows, and
    // a wrong end condition in one of them would misplace rows.
    GifSpec plain{7, 19, 0, kPalette, {Frame(7, 19)}};
    GifSpec interlaced = plain;
    interlaced.frames[0].interlace = true;
    auto a = Decode(EncodeGif(plain));
    auto b = Decode(EncodeGif(interlaced));
    ASSERT_TRUE(a && b);
    for (int y = 0; y < 19; ++y)
        ASSERT_EQ(std::memcmp(a->GetRowAt(y), b->GetRowAt(y), 7 * 3), 0) << "row " << y;
}

TEST(XpImageIoGIFTest, TransparentAndUncoveredPixelsShowTheBackgroundAndOverhangIsDropped)
{
    // A 3 x 3 frame at (4, 2) on a 6 x 4 screen: its last column and row lie outside.
    GifFrame f;
    f.left = 4;
    f.top = 2;
    f.width = 3;
    f.height = 3;
    // A delay of 0 is needed to get the control block written; without it the transparent index
    // would be lost.
    f.delay = 0;
    f.transparent = 2;
    // Rows of three: 1 2 1, then 3 1 3, then 1 1 1. On the screen only the left two columns of the
    // first two rows remain: 1 2 above 3 1.
    f.pixels = {1, 2, 1, 3, 1, 3, 1, 1, 1};
    // Background 2 is green, which is neither black nor entry 0, so a reader that ignores the
    // background index would be noticed.
    GifSpec spec{6, 4, 2, kPalette, {f}};
    auto pixmap = Decode(EncodeGif(spec));
    ASSERT_TRUE(pixmap);
    const Rgb background = kPalette[2];
    EXPECT_TRUE(Same(At(*pixmap, 0, 0), background));
    EXPECT_TRUE(Same(At(*pixmap, 3, 3), background));
    EXPECT_TRUE(Same(At(*pixmap, 4, 2), kPalette[1]));
    EXPECT_TRUE(Same(At(*pixmap, 5, 2), background)); // transparent
    EXPECT_TRUE(Same(At(*pixmap, 4, 3), kPalette[3]));
    EXPECT_TRUE(Same(At(*pixmap, 5, 3), kPalette[1]));
}

TEST(XpImageIoGIFTest, IndexesBeyondTheColourMapLeaveBlackInsteadOfReadingPastIt)
{
    // Written with a 256-entry map, then the header is made to claim four entries only:
    // the picture's index 200 and the background index 9 have no colour.
    std::vector<Rgb> colours(256, Rgb{90, 90, 90});
    colours[0] = {1, 2, 3};
    GifFrame f = Frame(4, 2);
    f.pixels = {0, 200, 0, 200, 200, 0, 200, 0};
    std::string bytes = EncodeGif({4, 2, 9, colours, {f}});
    // The low three bits n of this byte give a map of 2^(n+1) entries: 7 meant 256, and 1 means 4.
    // The other bits stay as they were.
    bytes[10] = char((uint8_t(bytes[10]) & ~7) | 1);
    // The map starts at byte 13, after the 6-byte signature and the 7-byte screen descriptor. The
    // first four colours are kept and the other 252 * 3 = 756 bytes go, so the picture follows
    // directly behind the shortened map.
    bytes.erase(13 + 4 * 3, (256 - 4) * 3);
    auto pixmap = Decode(bytes);
    ASSERT_TRUE(pixmap);
    EXPECT_TRUE(Same(At(*pixmap, 0, 0), Rgb{1, 2, 3}));
    EXPECT_TRUE(Same(At(*pixmap, 1, 0), Rgb{0, 0, 0}));
}

TEST(XpImageIoGIFTest, DamagedOrHostileFilesFailCleanly)
{
    const std::string good = EncodeGif({16, 16, 0, kPalette, {Frame(16, 16)}});
    struct Case
    {
        const char* name;
        std::string bytes;
        XpError error;
    };
    std::string huge = good;
    // Bytes 6 to 9 are the width and the height, two bytes each.
    huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF); // a 65535 x 65535 screen
    // The first 13 + 12 bytes are the header and the four-colour map, so a cut there leaves no
    // picture at all. The added ';' is the GIF trailer and makes that file end properly. 65535 *
    // 65535 * 3 bytes is the 12.9 GB of the last case.
    const Case cases[] = {
        {"not a GIF", "PNG is not this one", XP_E_IMAGE_DATA},
        {"cut inside the picture data", good.substr(0, good.size() - 12), XP_E_IMAGE_DATA},
        {"cut before the picture", good.substr(0, 13 + 12), XP_E_IMAGE_DATA},
        {"screen of 12.9 GB without a picture", huge.substr(0, 13 + 12) + ";", XP_E_IMAGE_DATA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XpError error = 0;
        EXPECT_FALSE(Decode(c.bytes, nullptr, &error));
        EXPECT_EQ(error, c.error);
    }
    Memory m("plain text");
    XpImageIoGIF reader;
    XpSize size;
    EXPECT_EQ(reader.ReadSize(m.file, 0, &size, false), XP_E_IMAGE_DATA);
    // The type code for files that are not recognised; a path that does not exist gives the same
    // one.
    EXPECT_EQ(reader.GetTypeCodeFromFile(m.file), XP_FORMAT_ANY_MOVIE);
    Memory big(huge);
    // Reading the size succeeds even for this screen, as it reports the header's numbers and needs
    // no canvas.
    EXPECT_EQ(reader.ReadSize(big.file, 0, &size, false), XP_S_OK);
    EXPECT_EQ(size.width, 65535);
}

// The screen size is two fields of the file: a few bytes must not make the reader
// reserve and fill gigabytes before any picture data arrive.
TEST(XpImageIoGIFTest, AHugeScreenCostsOnlyWhatThePictureDataCover)
{
    const std::string noPicture = EncodeGif({12000, 12000, 0, kPalette, {}});
    const std::string tiny = EncodeGif({12000, 12000, 0, kPalette, {Frame(2, 3)}});
    ASSERT_LT(noPicture.size(), 64u);
    // The loop runs over pointers so that comparing with &tiny further down tells which case is
    // running.
    for (const std::string* bytes : {&noPicture, &tiny})
    {
        // In a child, so the peak memory of this one decode can be read.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            rusage before{}, after{};
            // ru_maxrss is a high-water mark that never falls, so only its growth across the
            // decode says anything. The limit is 64 MB, while a full canvas would take 12000 *
            // 12000 * 3 bytes, or 432 MB.
            getrusage(RUSAGE_SELF, &before);
            XpError error = 0;
            auto pixmap = Decode(*bytes, nullptr, &error);
            getrusage(RUSAGE_SELF, &after);
            const bool small = after.ru_maxrss - before.ru_maxrss < 64 * 1024; // KB
            // The tiny picture must come back cut to the 2 x 3 its frame covers, not as the whole
            // screen; without a picture there must be no pixmap, only the data error.
            const bool expected =
                bytes == &tiny ? pixmap && pixmap->GetWidth() == 2 && pixmap->GetHeight() == 3
                               : !pixmap && error == XP_E_IMAGE_DATA;
            // _exit ends the child at once, so it neither runs the remaining tests nor prints a
            // second report. The exit code is the only thing that reaches the parent.
            _exit(small && expected ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal fails here as well, since WIFEXITED is then false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (bytes == &tiny ? "tiny" : "none");
    }
    // The picture is kept whole where it lies on the cut canvas.
    auto pixmap = Decode(tiny);
    ASSERT_TRUE(pixmap);
    // The index at (1, 2) is (1 + 4) % 4 = 1, the red entry.
    EXPECT_TRUE(Same(At(*pixmap, 1, 2), kPalette[(1 + 2 * 2) % 4]));
}

TEST(XpImageIoGIFTest, FitsToTheBoxBothWaysAndHasNoThumbnail)
{
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/wide.gif";
    WriteBytes(path, EncodeGif({40, 20, 0, kPalette, {Frame(40, 20)}}));
    const XpString wide = XpFileSys::FromNative(path.c_str());
    struct Case
    {
        int boxWidth, boxHeight, width, height;
    };
    // The 40 x 20 picture is scaled by 10/40 to 10 x 5 and by 100/40 to 100 x 50, so it is
    // enlarged as well as reduced. A box of 0 x 0 sets no limit and keeps the original size.
    for (const Case& c : {Case{10, 10, 10, 5}, Case{100, 100, 100, 50}, Case{0, 0, 40, 20}})
    {
        XpImageIoGIF reader;
        std::unique_ptr<XpPixmap24NoHandle> pixmap(
            reader.LoadImageFit(wide, c.boxWidth, c.boxHeight, nullptr, true, true, nullptr));
        ASSERT_TRUE(pixmap);
        EXPECT_EQ(pixmap->GetWidth(), c.width);
        EXPECT_EQ(pixmap->GetHeight(), c.height);
    }
    XpImageIoGIF reader;
    // Starts at -1 so that the 0 checked later must have been written by the reader.
    int rotation = -1;
    std::unique_ptr<XpPixmap24NoHandle> full(
        reader.LoadImage(wide, 4, nullptr, true, true, &rotation));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->GetWidth(), 40);
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(reader.GetTypeCode(wide), XP_FORMAT_GIF);
    EXPECT_EQ(reader.LoadThumbnail(wide, &rotation), nullptr);
    EXPECT_EQ(reader.GetLastError(), XP_E_IMAGE_NOT_READY);
    EXPECT_EQ(reader.GetTypeCode(XpFileSys::FromNative((folder + "/missing.gif").c_str())),
              XP_FORMAT_ANY_MOVIE);
}

} // namespace
