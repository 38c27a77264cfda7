// The rewrite carries the picture's own tables and scans as they stand wherever it can
// follow them to the EOI, and lets the library rewrite the coefficients only where it
// cannot; that rewrite refuses what the library cannot read whole and clean, and waits
// for room in the process budget.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "foundation/XpMemoryFile.h"
#include "media/XpJpegTranscode.h"
#include "media/XpJpegTranscodeBudget.h"
#include "support/JpegTestData.h"

namespace
{

struct Result
{
    XpError error = XP_S_OK;
    bool carried = false;
    std::string bytes;
    std::string said; // the diagnostic output
};

Result Transcode(const std::string& source, const std::string& segment, XpJpegTranscodeMode mode)
{
    std::string copy = source;
    XpMemoryFile in(copy.data(), copy.size(), false);
    XpMemoryFile out;
    Result r;
    testing::internal::CaptureStderr();
    r.error = XpJpegTranscode(in, out, segment, nullptr, -1, mode, &r.carried);
    r.said = testing::internal::GetCapturedStderr();
    r.bytes.assign(out.GetBufferConst(), size_t(out.GetSize()));
    return r;
}

// From the first marker after SOI and the APPn and COM segments to the file's end.
std::string FrameAndScans(const std::string& jpeg)
{
    size_t at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF)
    {
        const uint8_t code = uint8_t(jpeg[at + 1]);
        if (code != 0xFE && (code < 0xE0 || code > 0xEF))
            return jpeg.substr(at);
        at += 2 + (uint8_t(jpeg[at + 2]) << 8 | uint8_t(jpeg[at + 3]));
    }
    return std::string();
}

TEST(XpJpegTranscodeTest, TheFramesTablesAndScansGoOverAsTheyStand)
{
    const std::string exif = ExifSegment({});
    const std::string odd = exif + "x"; // an odd segment gets its pad byte either way
    struct Case
    {
        const char* name;
        JpegSpec spec;
        bool standardTables; // the library, rewriting, would write the very same bytes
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
        {"progressive with restarts",
         make(150, 100,
              [](JpegSpec& s)
              {
                  s.progressive = true;
                  s.restartInterval = 3;
              }),
         false},
    };
    for (const Case& c : cases)
    {
        for (const std::string* segment : {&exif, &odd})
        {
            SCOPED_TRACE(testing::Message() << c.name << (segment == &odd ? " (odd segment)" : ""));
            const std::string source = EncodeJpeg(c.spec);
            const Result carried = Transcode(source, *segment, XpJpegTranscodeMode::Auto);
            const Result library = Transcode(source, *segment, XpJpegTranscodeMode::LibraryOnly);
            ASSERT_EQ(carried.error, XP_S_OK);
            ASSERT_EQ(library.error, XP_S_OK);
            EXPECT_TRUE(carried.carried);
            EXPECT_FALSE(library.carried);
            EXPECT_TRUE(FrameAndScans(carried.bytes) == FrameAndScans(source));
            EXPECT_EQ(ListSegments(carried.bytes), ListSegments(library.bytes));
            if (c.standardTables)
            {
                EXPECT_TRUE(carried.bytes == library.bytes)
                    << carried.bytes.size() << " vs " << library.bytes.size();
            }
            EXPECT_TRUE(ReadJpegCoefficients(carried.bytes).values ==
                        ReadJpegCoefficients(source).values);
            EXPECT_TRUE(DecodeJpeg(carried.bytes).rgb == DecodeJpeg(source).rgb);
        }
    }
}

TEST(XpJpegTranscodeTest, WhatTheCarryCannotFollowGoesToTheLibraryOrIsRefused)
{
    JpegSpec spec;
    spec.width = 120;
    spec.height = 80;
    const std::string good = EncodeJpeg(spec);
    const std::string exif = ExifSegment({});
    const size_t frame = good.find("\xFF\xC0"); // the frame header, behind the tables
    // No EOI where the scan should end: nothing tells where the picture ends.
    const Result cut = Transcode(good.substr(0, good.size() - 2), exif, XpJpegTranscodeMode::Auto);
    EXPECT_FALSE(cut.carried);
    EXPECT_EQ(cut.error, XP_E_IMAGE_DATA);
    EXPECT_EQ(cut.said, "trailmark: the picture data of  ends inside its compressed data, so it "
                        "is not written\n");
    // Data appended behind the picture travels unchanged on both paths.
    const Result tail = Transcode(good + "TRAILER", exif, XpJpegTranscodeMode::Auto);
    EXPECT_TRUE(tail.carried);
    EXPECT_TRUE(tail.bytes ==
                Transcode(good + "TRAILER", exif, XpJpegTranscodeMode::LibraryOnly).bytes);
    EXPECT_EQ(tail.bytes.substr(tail.bytes.size() - 7), "TRAILER");
    // A layout the carry does not follow is the library's to rewrite: a marker that belongs
    // nowhere between the tables, an EXIF segment inside the frame (the new file would
    // hold two).
    const struct
    {
        const char* name;
        std::string inserted;
    } odd[] = {
        {"TEM between tables", std::string("\xFF\x01", 2)},
        {"EXIF inside the frame", std::string("\xFF\xE1\x00\x08"
                                              "Exif\0\0",
                                              10)},
    };
    for (const auto& c : odd)
    {
        SCOPED_TRACE(c.name);
        std::string source = good;
        source.insert(frame, c.inserted);
        const Result r = Transcode(source, exif, XpJpegTranscodeMode::Auto);
        ASSERT_EQ(r.error, XP_S_OK) << r.said;
        EXPECT_FALSE(r.carried);
        EXPECT_EQ(r.said, "");
        EXPECT_EQ(r.bytes.find(std::string("Exif\0\0", 6), 10), std::string::npos);
        EXPECT_TRUE(ReadJpegCoefficients(r.bytes).values == ReadJpegCoefficients(good).values);
    }
}

// Where the library rewrites the coefficients, a picture it cannot read whole and clean
// is refused with its reason, never rewritten from what it could read: a scan cut by a
// marker (which the arithmetic decoder tells only as bytes it had to pass over), one bit
// of damage it reads past, a progressive picture whose scans stop early (its missing
// coefficients are estimated only in a progressive source), a scan that would not read
// back the same once re-encoded.
TEST(XpJpegTranscodeTest, TheLibraryRewriteRefusesWhatItCannotReadWholeAndClean)
{
    const std::string exif = ExifSegment({});
    const struct
    {
        const char* fixture;
        std::string reason;
    } cases[] = {
        {"arithmetic-stray-marker.jpg",
         "cannot be read clean (Corrupt JPEG data: 64566 extraneous bytes before marker 0xd9)"},
        {"extraneous-bytes.jpg", "cannot be read clean (Corrupt JPEG data: "},
        {"progressive-cut.jpg", "holds only part of its progressive scans"},
        {"oversize-ac-symbols.jpg", "would not read back the same once re-encoded ("},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const std::string source = FixtureBytes(c.fixture);
        ASSERT_FALSE(source.empty());
        const Result r = Transcode(source, exif, XpJpegTranscodeMode::LibraryOnly);
        EXPECT_EQ(r.error, XP_E_IMAGE_DATA);
        EXPECT_EQ(r.said.rfind("trailmark: the picture data of  " + c.reason, 0), 0u) << r.said;
        // Carried, each keeps its frame and scans as they are.
        const Result carried = Transcode(source, exif, XpJpegTranscodeMode::Auto);
        ASSERT_EQ(carried.error, XP_S_OK) << carried.said;
        EXPECT_TRUE(carried.carried);
        EXPECT_TRUE(FrameAndScans(carried.bytes) == FrameAndScans(source));
    }
}

// Two rewrites of pictures too large to be held together run one after the other: the
// rewrite waits while the budget has no room for its coefficients.
TEST(XpJpegTranscodeTest, TheLibraryRewriteWaitsForRoomInTheProcessBudget)
{
    JpegSpec spec;
    spec.width = 200;
    spec.height = 100;
    const std::string source = EncodeJpeg(spec);
    const std::string exif = ExifSegment({});
    XpJpegTranscodeBudget& budget = XpJpegTranscodeBudget::Process();
    ASSERT_EQ(budget.Held(), 0u);
    auto other = std::make_unique<XpJpegTranscodeBudget::Share>(budget.Take(budget.Limit()));
    std::future<Result> rewrite =
        std::async(std::launch::async,
                   [&] { return Transcode(source, exif, XpJpegTranscodeMode::LibraryOnly); });
    // The outer deadline only ends a hung test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (budget.Waiting() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(budget.Waiting(), 1);
    EXPECT_EQ(budget.Held(), budget.Limit());
    other.reset();
    const Result r = rewrite.get();
    EXPECT_EQ(r.error, XP_S_OK);
    EXPECT_FALSE(r.carried);
    EXPECT_EQ(budget.Held(), 0u);
}

} // namespace
