// The scan-copying fast path must give the very bytes the library's own coefficient copy
// writes, and must step aside where it cannot.
#include <gtest/gtest.h>

#include "foundation/XpMemoryFile.h"
#include "media/XpJpegTranscode.h"
#include "support/JpegTestData.h"

namespace
{

struct Result
{
    XpError error = XP_S_OK;
    bool fast = false;
    std::string bytes;
};

Result Transcode(const std::string& source, const std::string& segment, XpJpegTranscodeMode mode)
{
    std::string copy = source;
    XpMemoryFile in(copy.data(), copy.size(), false);
    XpMemoryFile out;
    Result r;
    r.error = XpJpegTranscode(in, out, segment, nullptr, -1, mode, &r.fast);
    r.bytes.assign(out.GetBufferConst(), size_t(out.GetSize()));
    return r;
}

TEST(XpJpegTranscodeTest, FastPathWritesWhatTheLibraryWrites)
{
    const std::string exif = ExifSegment({});
    const std::string odd = exif + "x"; // an odd segment gets its pad byte either way
    struct Case
    {
        const char* name;
        JpegSpec spec;
        bool fast;
    };
    auto make = [](int w, int h, auto tweak)
    {
        JpegSpec s;
        s.width = w;
        s.height = h;
        s.seed = unsigned(w * 31 + h);
        tweak(s);
        return s;
    };
    const Case cases[] = {
        {"4:2:0", make(64, 48, [](JpegSpec&) {}), true},
        {"odd size", make(333, 211, [](JpegSpec&) {}), true},
        {"one pixel", make(1, 1, [](JpegSpec&) {}), true},
        {"4:4:4", make(97, 31, [](JpegSpec& s) { s.lumaSampling = 1; }), true},
        {"4:2:2", make(50, 70, [](JpegSpec& s) { s.lumaSampling = 21; }), true},
        {"grayscale", make(45, 45, [](JpegSpec& s) { s.grayscale = true; }), true},
        {"restart every MCU", make(120, 40, [](JpegSpec& s) { s.restartInterval = 1; }), true},
        {"restart every 7", make(200, 90, [](JpegSpec& s) { s.restartInterval = 7; }), true},
        {"quality 100", make(80, 60, [](JpegSpec& s) { s.quality = 100; }), true},
        {"16-bit tables",
         make(80, 60,
              [](JpegSpec& s)
              {
                  s.quality = 3;
                  s.forceBaseline = false;
              }),
         true},
        {"segments and JFIF",
         make(72, 40,
              [](JpegSpec& s)
              {
                  s.jfif = true;
                  s.markers = {{0xE1, ExifSegment({})},
                               {0xFE, "comment"},
                               {0xE1, XmpSegment()},
                               {0xEC, "Ducky"}};
              }),
         true},
        {"optimised tables", make(64, 48, [](JpegSpec& s) { s.optimize = true; }), false},
        {"progressive", make(64, 48, [](JpegSpec& s) { s.progressive = true; }), false},
    };
    for (const Case& c : cases)
    {
        for (const std::string* segment : {&exif, &odd})
        {
            SCOPED_TRACE(testing::Message() << c.name << (segment == &odd ? " (odd segment)" : ""));
            const std::string source = EncodeJpeg(c.spec);
            const Result fast = Transcode(source, *segment, XpJpegTranscodeMode::Auto);
            const Result library = Transcode(source, *segment, XpJpegTranscodeMode::LibraryOnly);
            ASSERT_EQ(fast.error, XP_S_OK);
            ASSERT_EQ(library.error, XP_S_OK);
            EXPECT_EQ(fast.fast, c.fast);
            EXPECT_FALSE(library.fast);
            EXPECT_TRUE(fast.bytes == library.bytes)
                << fast.bytes.size() << " vs " << library.bytes.size();
            EXPECT_TRUE(DecodeJpeg(fast.bytes).rgb == DecodeJpeg(source).rgb);
        }
    }
}

TEST(XpJpegTranscodeTest, FastPathStepsAsideForWhatItCannotCopy)
{
    JpegSpec spec;
    const std::string good = EncodeJpeg(spec);
    const std::string exif = ExifSegment({});
    // No EOI where the scan should end: the library path decides (and refuses the cut).
    const Result cut = Transcode(good.substr(0, good.size() - 2), exif, XpJpegTranscodeMode::Auto);
    EXPECT_FALSE(cut.fast);
    EXPECT_EQ(cut.error, XP_E_IMAGE_DATA);
    // Data appended behind the picture travels unchanged on both paths.
    const Result tail = Transcode(good + "TRAILER", exif, XpJpegTranscodeMode::Auto);
    EXPECT_TRUE(tail.fast);
    EXPECT_TRUE(tail.bytes ==
                Transcode(good + "TRAILER", exif, XpJpegTranscodeMode::LibraryOnly).bytes);
    EXPECT_EQ(tail.bytes.substr(tail.bytes.size() - 7), "TRAILER");
}

} // namespace
