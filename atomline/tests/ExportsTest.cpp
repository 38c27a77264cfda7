// The four exported calls over the committed fixtures (expected values from ffprobe), over
// patched copies of them, and over paths that are no movie at all.

#include "atomline/Atomline.h"
#include "atomline/tests/support/BoxWriter.h"
#include "atomline/tests/support/TestFiles.h"
#include "foundation/XpError.h"

#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace atomline::test;

namespace
{

constexpr uint32_t kIsom = 0x69736F6D;

struct Date
{
    uint16_t y, mo, d, h, mi, s;
    bool operator==(const Date&) const = default;
};

uint8_t ReadDate(const std::wstring& path, Date& date)
{
    return GetOriginalDateTime(path.c_str(), &date.y, &date.mo, &date.d, &date.h, &date.mi,
                               &date.s);
}

struct FixtureCase
{
    const char* file;
    int formatType;
    int infoResult;
    uint32_t major, minor, word10;
    bool hasDate;
    Date date;
};

class FixtureExports : public testing::TestWithParam<FixtureCase>
{
};

TEST_P(FixtureExports, AnswerWhatFfprobeReports)
{
    const FixtureCase& c = GetParam();
    std::wstring path = Wide(FixturePath(c.file));
    EXPECT_EQ(GetFormatType(path.c_str()), c.formatType);

    BmffFormatInfo info;
    EXPECT_EQ(GetFormatInfo(path.c_str(), &info), c.infoResult);
    EXPECT_EQ(info.words[0], c.major);
    EXPECT_EQ(info.words[1], c.minor);
    EXPECT_EQ(info.words[10], c.word10);
    for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 19})
        EXPECT_EQ(info.words[i], 0u) << "word " << i;

    Date date{};
    EXPECT_EQ(ReadDate(path, date), c.hasDate ? 1 : 0);
    if (c.hasDate)
    {
        EXPECT_EQ(date, c.date);
    }
    EXPECT_EQ(IsMSNVCompatibleBrand(path.c_str()), 0);
}

constexpr Date k1904{1904, 1, 1, 0, 0, 0};
constexpr Date kShot{2021, 6, 15, 10, 20, 30};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureExports,
    testing::Values(FixtureCase{"h264.mp4", 2, 0, kIsom, 0x200, 0x00400030, true, kShot},
                    FixtureCase{"mpeg4.mp4", 1, 0, kIsom, 0x200, 0x00400030, true, k1904},
                    // MJPEG is stored under the MPEG-4 Visual coding name: typed by its name alone.
                    FixtureCase{"mjpeg.mp4", 1, 0, kIsom, 0x200, 0x00400030, true, k1904},
                    FixtureCase{"many.mp4", 1, 0, kIsom, 0x200, 0x00100010, true, k1904},
                    // Four child boxes of "hev1" (one more than three kept): the full parse fails.
                    FixtureCase{"hevc.mp4", 0, XP_E_MP4_PARSE, kIsom, 0x200, 0, false, {}},
                    FixtureCase{"frag-empty.mp4", 2, 0, kIsom, 0x200, 0x00400030, true, k1904},
                    FixtureCase{"frag-moov.mp4", 2, 0, kIsom, 0x200, 0x00400030, true, k1904},
                    FixtureCase{"frag-basemoof.mp4", 2, 0, 0x69736F35, 0x200, 0x00400030, true,
                                k1904},
                    // No "mp41"/"mp42" among the compatible brands: not typed, but still described.
                    FixtureCase{"plain.3gp", 0, 0, 0x33677036, 0x100, 0x00400030, true, k1904},
                    // "avc1" then "s263": the later video track with another coding keeps 2; word
                    // 10 comes from the last video track.
                    FixtureCase{"avc-s263.3gp", 2, 0, 0x6D703432, 0x200, 0x00800060, true, k1904}),
    [](const auto& info)
    {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Same-length patches of a fixture, each showing one rule of the calls.
struct PatchCase
{
    const char* name;
    const char* file;
    const char* find;  // four bytes to find (after `after`, when given)
    const char* after; // a box type to search from, or null
    int offset;        // from the found position
    std::vector<uint8_t> bytes;
    int formatType;
    int infoResult;
    int hasDate;
    int msnv;
};

class PatchedExports : public testing::TestWithParam<PatchCase>
{
};

TEST_P(PatchedExports, FollowTheirRules)
{
    const PatchCase& c = GetParam();
    std::vector<uint8_t> bytes = ReadAll(FixturePath(c.file));
    size_t from = c.after ? FindCode(bytes, c.after) : 0;
    ASSERT_NE(from, std::string::npos);
    size_t at = FindCode(bytes, c.find, from);
    ASSERT_NE(at, std::string::npos);
    for (size_t i = 0; i < c.bytes.size(); ++i)
        bytes.at(at + size_t(c.offset) + i) = c.bytes[i];
    std::wstring path = Wide(WriteTemp(bytes));

    EXPECT_EQ(GetFormatType(path.c_str()), c.formatType);
    BmffFormatInfo info;
    EXPECT_EQ(GetFormatInfo(path.c_str(), &info), c.infoResult);
    Date date{};
    EXPECT_EQ(ReadDate(path, date), c.hasDate);
    EXPECT_EQ(IsMSNVCompatibleBrand(path.c_str()), c.msnv);
}

std::vector<uint8_t> Text(const char* s)
{
    return std::vector<uint8_t>(s, s + 4);
}

INSTANTIATE_TEST_SUITE_P(
    Patches, PatchedExports,
    testing::Values(
        // The major brand alone does not make an MP4.
        PatchCase{"NoMp4Brand", "h264.mp4", "mp41", "ftyp", 0, Text("xxxx"), 0, 0, 1, 0},
        PatchCase{"Mp42Brand", "h264.mp4", "mp41", "ftyp", 0, Text("mp42"), 2, 0, 1, 0},
        // "MSNV" without a "PROF" box: the maker's layout has no audio profile to copy.
        PatchCase{"MsnvWithoutProfile", "h264.mp4", "iso2", "ftyp", 0, Text("MSNV"), 2,
                  XP_E_MP4_PARSE, 1, 1},
        // Only a version-0 "mvhd" is read: a version-1 one leaves no date.
        PatchCase{"MvhdVersion1", "h264.mp4", "mvhd", nullptr, 4, {1}, 2, 0, 0, 0},
        // An "stsd" count beyond its box: the header scan passes, the full parse fails.
        PatchCase{"StsdCountTooLarge",
                  "mpeg4.mp4",
                  "stsd",
                  nullptr,
                  8,
                  {0, 0, 0, 9},
                  0,
                  XP_E_MP4_PARSE,
                  0,
                  0},
        // A second "ftyp" in place of "free": a duplicate fails every pass.
        PatchCase{"DuplicateFtyp", "mpeg4.mp4", "free", nullptr, 0, Text("ftyp"), 0, XP_E_MP4_PARSE,
                  0, 0},
        // The only track lost its handler box: an unknown box is tolerated, so the movie
        // parses and has its date, but no track is typed and the format record fails.
        PatchCase{"NoHandler", "mpeg4.mp4", "hdlr", nullptr, 0, Text("xdlr"), 0, XP_E_MP4_PARSE, 1,
                  0},
        // "avc1" then "mp4v": the last video track decides the type, also when it is the
        // older coding.
        PatchCase{"LaterMp4vTrack", "avc-s263.3gp", "s263", nullptr, 0, Text("mp4v"), 1, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExportsTest, LargeSizeMdatReadsItsSixtyFourBitSize)
{
    // A 64-bit "mdat" size (as movies above 4 GiB have) follows the ISO rule: the parse
    // takes the box's true end and goes on.
    MovieSpec spec;
    BoxWriter after;
    after.U32(1).Code("mdat").U64(24).U64(0);
    spec.before = after.Data();
    std::wstring path = Wide(WriteTemp(MakeMovie(spec)));
    EXPECT_EQ(GetFormatType(path.c_str()), 2);
}

TEST(ExportsTest, NullArgumentsFail)
{
    BmffFormatInfo info;
    std::wstring path = Wide(FixturePath("h264.mp4"));
    EXPECT_EQ(GetFormatType(nullptr), 0);
    EXPECT_EQ(GetFormatInfo(nullptr, &info), XP_E_INVALID_ARG);
    EXPECT_EQ(GetFormatInfo(path.c_str(), nullptr), XP_E_INVALID_ARG);
    Date date{};
    EXPECT_EQ(ReadDate(L"", date), 0);
    EXPECT_EQ(GetOriginalDateTime(nullptr, &date.y, &date.mo, &date.d, &date.h, &date.mi, &date.s),
              0);
    EXPECT_EQ(IsMSNVCompatibleBrand(nullptr), 0);
}

TEST(ExportsTest, WhatIsNoRegularFileFailsToOpenWithoutBlocking)
{
    std::string dir = WriteTemp({}, "placeholder");
    dir = dir.substr(0, dir.rfind('/'));
    std::string folder = dir + "/folder.mp4";
    std::string fifo = dir + "/pipe.mp4";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int before = OpenDescriptorCount();
    for (const std::string& p : {folder, fifo, dir + "/missing.mp4"})
    {
        std::wstring path = Wide(p);
        BmffFormatInfo info;
        Date date{};
        EXPECT_EQ(GetFormatType(path.c_str()), 0) << p;
        EXPECT_EQ(GetFormatInfo(path.c_str(), &info), XP_E_CANNOT_READ) << p;
        EXPECT_EQ(ReadDate(path, date), 0) << p;
        EXPECT_EQ(IsMSNVCompatibleBrand(path.c_str()), 0) << p;
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(ExportsTest, NonUtf8FileNamesRoundTrip)
{
    std::vector<uint8_t> bytes = ReadAll(FixturePath("mpeg4.mp4"));
    std::string path = WriteTemp(bytes, std::string("caf\xE9-\xC3\xA9.mp4"));
    std::string dir = path.substr(0, path.rfind('/') + 1);
    // The invalid byte 0xE9 comes in as U+DCE9; the valid "é" as U+00E9.
    std::wstring wide = Wide(dir) + L"caf" + wchar_t(0xDCE9) + L"-" + wchar_t(0xE9) + L".mp4";
    EXPECT_EQ(GetFormatType(wide.c_str()), 1);
}

TEST(ExportsTest, CallsFromManyThreadsAgree)
{
    // The library keeps no state between calls: concurrent calls, also on one file, give
    // the answers of single ones.
    const std::pair<const char*, int> files[] = {
        {"h264.mp4", 2}, {"mpeg4.mp4", 1}, {"frag-moov.mp4", 2}, {"plain.3gp", 0}};
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20; ++i)
                {
                    const auto& [name, expected] = files[(t + i) % 4];
                    if (GetFormatType(Wide(FixturePath(name)).c_str()) != expected)
                        ++wrong;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ExportsTest, LibraryExportsExactlyTheFourCalls)
{
    std::string library = std::string(TRAILMARK_BIN_DIR) + "/libatomline.so";
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using TypeCall = int (*)(const wchar_t*);
    auto type = reinterpret_cast<TypeCall>(dlsym(module, "GetFormatType"));
    ASSERT_NE(type, nullptr);
    EXPECT_NE(dlsym(module, "GetFormatInfo"), nullptr);
    EXPECT_NE(dlsym(module, "GetOriginalDateTime"), nullptr);
    EXPECT_NE(dlsym(module, "IsMSNVCompatibleBrand"), nullptr);
    // The parser's own functions stay inside the library.
    EXPECT_EQ(dlsym(module, "_ZN8atomline13BmffParseFileEPNS_10BmffHandleEPj"), nullptr);
    EXPECT_EQ(type(Wide(FixturePath("h264.mp4")).c_str()), 2);
    dlclose(module);
}

} // namespace
