// Typing files by extension and content: still pictures, raw versions, GIFs, MPEG
// program and transport streams, AVI stream headers, MP4 through the MP4 parser library,
// files under the wrong extension, damaged and hostile files, and the supported list.
#include "media/XpFormatChecker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XpFileSys.h"
#include "foundation/XpMemoryFile.h"
#include "media/GetMp4Type.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "media/tests/support/JpegTestData.h"
#include "media/tests/support/MovieTestData.h"

namespace fs = std::filesystem;

namespace
{

// The id expected where neither the extension nor the content settles on a type.
constexpr int kAny = 0x01000000;

XpString Wide(const std::string& path)
{
    return XpFileSys::FromNative(path.c_str());
}

int Check(const std::string& path)
{
    return XpFormatChecker::Check(Wide(path));
}

// Ids are compared as hexadecimal text so that a failure prints them the way the tables spell
// them. The cast matters for ids from 0x80000000 up, which are negative as int. The text takes 10
// characters and a terminator, within the 16.
std::string Hex(int id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", unsigned(id));
    return text;
}

// ---- stills ---------------------------------------------------------------------------------

// An EXIF segment whose maker note carries the variant entry 0x1000 (UNDEFINED) with the
// given first byte, or no such entry.
std::string MakerNoteExif(bool variantEntry, uint8_t firstByte)
{
    // The tree is nested the way a camera writes it: the root holds IFD0, its EXIF pointer holds
    // the EXIF IFD, and the maker note pointer in there holds the maker IFD. Storing it after the
    // six-byte prefix gives the payload of a JPEG marker.
    XpTiffTagManager tree;
    tree.Create();
    auto* ifd0 = new XpTiffTagIFD;
    tree.GetRootEntry()->AddChild(ifd0);
    ifd0->SetAscii(271, "VEMO");
    auto* exifPointer = new XpTiffTagDataIFD(XP_TAG_EXIF_IFD);
    ifd0->InsertOrReplace(exifPointer);
    auto* exif = new XpTiffTagIFD;
    exifPointer->AddChild(exif);
    exif->SetAscii(36867, "2009:03:07 14:05:09");
    auto* makerPointer = new XpTiffTagDataIFD(XP_TAG_MAKER_NOTE);
    exif->InsertOrReplace(makerPointer);
    auto* maker = new XpTiffTagIFD;
    makerPointer->AddChild(maker);
    maker->hasMakerHeader = true;
    // This entry is present in both variants, so the note without the variant entry is still a
    // filled maker note and the case tests the missing entry, not a missing note.
    maker->SetLong(8194, 77);
    if (variantEntry)
    {
        // Only the first byte varies. The other three stay zero.
        const uint8_t value[4] = {firstByte, 0, 0, 0};
        maker->SetUndefined(4096, value, sizeof value);
    }
    XpMemoryFile out;
    // The length is given because the prefix ends in two zero bytes that belong to it.
    out.Write("Exif\0\0", 6);
    tree.Store(out);
    return std::string(out.GetBufferConst(), size_t(out.GetSize()));
}

std::string JpegWith(const std::string& exif)
{
    JpegSpec spec;
    spec.width = 16;
    spec.height = 16;
    // 0xE1 is the APP1 marker, in which JPEG files carry EXIF. An empty string leaves the segment
    // out altogether.
    if (!exif.empty())
        spec.markers.push_back({0xE1, exif});
    return EncodeJpeg(spec);
}

// A little-endian TIFF whose maker note (an IFD without header) holds the raw version
// entry 0xB000 as two BYTEs.
std::string RawWithVersion(uint8_t major, uint8_t minor)
{
    // The offsets in the table are written by hand and hang together: the 8-byte header, IFD0 from
    // 8 to 26, the EXIF IFD from 26 to 44 and the maker note from 44 to 62. An IFD with one entry
    // takes 2 + 12 + 4 = 18 bytes. The two version bytes fit the entry's four-byte value field, so
    // they stand there directly and not behind an offset.
    const uint8_t bytes[] = {
        'I',
        'I',
        0x2A,
        0,
        8,
        0,
        0,
        0,
        // IFD0: the Exif IFD at 26.
        1,
        0,
        0x69,
        0x87,
        4,
        0,
        1,
        0,
        0,
        0,
        26,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        // Exif IFD: an 18-byte maker note at 44.
        1,
        0,
        0x7C,
        0x92,
        7,
        0,
        18,
        0,
        0,
        0,
        44,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        // Maker note: 0xB000 BYTE x 2.
        1,
        0,
        0x00,
        0xB0,
        1,
        0,
        2,
        0,
        0,
        0,
        major,
        minor,
        0,
        0,
        0,
        0,
        0,
        0,
    };
    // The array holds zeros, so its size is passed along.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(XpFormatDetection, StillsByExtensionAndContent)
{
    MovieTestFolder folder;
    const std::string plain = JpegWith(std::string());
    const std::string variant = JpegWith(MakerNoteExif(true, 1));
    // The two extensions fall back differently. A ".jpg" whose content gives no variant, even text
    // or a file cut after 40 bytes, is still a plain JPEG, while a ".qrw" without one of the
    // listed versions gets no type at all: 3.1 gives 0x10030403, but 2.0 gives kAny.
    const struct
    {
        const char* name;
        std::string bytes;
        int id;
    } cases[] = {
        {"plain.jpg", plain, 0x10000101},
        {"variant.jpg", variant, 0x10000102},
        {"VARIANT.JPG", variant, 0x10000102},
        // Only ".jpg" is read: the same picture under the other JPEG extensions is plain.
        {"variant.jpeg", variant, 0x10000101},
        {"variant.JPE", variant, 0x10000101},
        {"zero.jpg", JpegWith(MakerNoteExif(true, 0)), 0x10000101},
        {"noentry.jpg", JpegWith(MakerNoteExif(false, 1)), 0x10000101},
        {"truncated.jpg", variant.substr(0, 40), 0x10000101},
        {"text.jpg", "not a picture", 0x10000101},
        {"raw100.qrw", RawWithVersion(1, 0), 0x10030401},
        {"raw300.QRW", RawWithVersion(3, 0), 0x10030402},
        {"raw301.qrw", RawWithVersion(3, 1), 0x10030403},
        {"raw200.qrw", RawWithVersion(2, 0), kAny},
        {"text.qrw", "not a raw file", kAny},
        // Not read at all: the extension decides.
        {"text.thm", "x", 0x10000105},
        {"text.vr2", "x", 0x10010402},
        {"text.VRF", "x", 0x10010401},
        {"text.mrw", "x", 0x10020401},
        {"text.tif", "x", 0x10000201},
        {"text.tiff", "x", 0x10000201},
        {"jpeg.gif", plain, kAny},
    };
    for (const auto& c : cases)
    {
        // The file has to be on disk before it is checked, because these cases depend on what is
        // read from it.
        const std::string path = folder / c.name;
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(Hex(Check(path)), Hex(c.id)) << c.name;
    }
}

TEST(XpFormatDetection, PathsWithoutAFileOrWithoutAKnownExtension)
{
    MovieTestFolder folder;
    // A folder named like a movie shows that being a folder outweighs the extension.
    const std::string movieFolder = folder / "x.mp4";
    ASSERT_EQ(mkdir(movieFolder.c_str(), 0700), 0);
    WriteFileBytes(folder / "README", "text");
    WriteFileBytes(folder / "notes.txt", "text");
    // The paths from "side.MODD" to "a.WMV" are never created, so their ids come from the
    // extension alone. For types that need content a missing file gives kAny, except ".jpg", which
    // falls back to the plain JPEG id. The ids can differ from those of GetTypeByExtension: ".m2p"
    // is 0x20021101 here and 0x20021100 there.
    const struct
    {
        std::string path;
        int id;
    } cases[] = {
        {movieFolder, int(0x80000001)},
        {folder.Path(), int(0x80000001)},
        {folder / "missing.jpg", 0x10000101},
        {folder / "missing.mp4", kAny},
        {folder / "missing.avi", kAny},
        {folder / "missing.m2ts", kAny},
        {folder / "missing.gif", kAny},
        {folder / "README", kAny},
        {folder / "notes.txt", kAny},
        {folder / "side.MODD", int(0x80000002)},
        {folder / "side.rodd", int(0x80000002)},
        {folder / "group.moff", int(0x80000003)},
        {folder / "a.vmlp", int(0x80000004)},
        {folder / "a.vmlt", int(0x80003101)},
        {folder / "a.vmlf", int(0x80003102)},
        {folder / "a.m2p", 0x20021101},
        {folder / "a.mmv", 0x20021103},
        {folder / "a.WMV", 0x20001301},
        {std::string(), kAny},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Check(c.path)), Hex(c.id)) << c.path;
}

// ---- MPEG program and transport streams -------------------------------------------------------

TEST(XpFormatDetection, ProgramStreamsByTheirPackHeader)
{
    MovieTestFolder folder;
    // The byte after the pack start code tells the versions apart by its top bits: 0x44 begins
    // with 01 and means MPEG-2, 0x21 begins with 0010 and means MPEG-1, and 0x84 begins with 10
    // and is neither. Four bytes alone end before it. The lengths are explicit because the strings
    // start with zero bytes, which would otherwise make them empty.
    const struct
    {
        const char* name;
        std::string bytes;
        int id;
    } cases[] = {
        {"mpeg2.mpg", std::string("\0\0\1\xBA\x44", 5), 0x20021101},
        {"mpeg1.mpg", std::string("\0\0\1\xBA\x21", 5), 0x20011101},
        {"mpeg1.MPEG", std::string("\0\0\1\xBA\x21\0\0", 7), 0x20011101},
        {"sequence.mpg", std::string("\0\0\1\xB3\x44", 5), kAny},
        {"other.mpg", std::string("\0\0\1\xBA\x84", 5), kAny},
        {"short.mpg", std::string("\0\0\1\xBA", 4), kAny},
        {"empty.mpg", std::string(), kAny},
    };
    for (const auto& c : cases)
    {
        WriteFileBytes(folder / c.name, c.bytes);
        EXPECT_EQ(Hex(Check(folder / c.name)), Hex(c.id)) << c.name;
    }
}

// One transport packet (188 bytes, or 192 with the 4-byte time stamp in front).
std::string Packet(int pid, const std::string& payload, bool stamped, bool unitStart = true)
{
    std::string packet;
    // The stamp moves the sync byte to offset 4, and everything behind it moves by the same four
    // bytes.
    if (stamped)
        packet += std::string(4, '\0');
    packet += char(0x47);
    // The 13-bit PID is split over two bytes: 0x1011 gives 0x10 in the low five bits here and 0x11
    // in the next byte. Bit 0x40 marks a packet in which a section begins.
    packet += char((unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F));
    packet += char(pid & 0xFF);
    // Announces a payload without an adaptation field, so the payload starts right behind these
    // four header bytes.
    packet += char(0x10);
    packet += payload;
    // The rest is stuffed with 0xFF. The resize would also cut a longer payload, so a section has
    // to fit the 184 bytes left in one packet.
    packet.resize(stamped ? 192 : 188, char(0xFF));
    return packet;
}

// A program map section whose program information holds the descriptors.
std::string MapSection(const std::string& descriptors, int tableId = 2)
{
    std::string section;
    section += char(0); // pointer field
    section += char(tableId);
    // The nine bytes include zeros, hence the explicit length. They put the program information
    // length at payload offsets 11 and 12, which the damaged packet in the transport stream test
    // overwrites by number.
    section +=
        std::string("\xB0\x20\x00\x01\xC1\x00\x00\xE1\x00", 9); // length, program, version, PCR PID
    // The length has 12 bits, and the upper four bits of this byte are reserved and set. A
    // six-byte descriptor gives 0xF0 0x06.
    section += char(0xF0 | (descriptors.size() >> 8));
    section += char(descriptors.size() & 0xFF);
    return section + descriptors;
}

std::string Registration(const std::string& id, int length)
{
    std::string descriptor{char(5), char(length)};
    descriptor += id;
    // Pads behind the id until the descriptor is as long as its length byte says. "TSHV" with 11
    // gives 13 bytes: tag, length, four letters and seven fillers. With length 4 nothing is added.
    descriptor.resize(size_t(length) + 2, 'x');
    return descriptor;
}

// Filler packets up to `bytes`, then the map packet, then some filler.
std::string Stream(bool stamped, size_t fillerBytes, const std::string& mapPacket)
{
    std::string stream;
    // The filler uses a PID of its own and no unit start, so it cannot be taken for the map
    // packet.
    const std::string filler = Packet(0x1011, std::string(), stamped, false);
    // Whole packets are added, so the map may start later than asked: 4000 bytes of stamped filler
    // become 21 packets, or 4032 bytes. The packet grid stays intact that way.
    while (stream.size() < fillerBytes)
        stream += filler;
    stream += mapPacket;
    // The trailing packets give the stream further sync bytes at the packet distance. A lone map
    // packet is not enough, as "short.m2ts" shows.
    for (int i = 0; i < 8; ++i)
        stream += filler;
    return stream;
}

TEST(XpFormatDetection, TransportStreamsByTheirRegistrationDescriptor)
{
    MovieTestFolder folder;
    // The two ids come with different descriptor lengths, 4 for "HDMV" and 11 for "TSHV". The
    // cases further down swap the lengths to show that the letters alone do not decide.
    const std::string hdmv = MapSection(Registration("HDMV", 4));
    const std::string tshv = MapSection(Registration("TSHV", 11));
    // An adaptation field that claims more bytes than the packet holds, then a pointer
    // field that points past the packet's end.
    std::string longAdaptation = Packet(0x100, std::string(), true);
    // Byte 3 of the packet header now announces an adaptation field in front of the payload. The
    // byte after it is the field's length, and 255 exceeds the 188-byte packet.
    longAdaptation[4 + 3] = char(0x30);
    longAdaptation[4 + 4] = char(0xFF);
    // The payload's first byte is the pointer field. 0xF0 sends the reader 240 bytes on, beyond a
    // packet of 188.
    std::string farPointer = Packet(0x100, std::string(1, char(0xF0)), false);
    // The map itself is well formed and has no descriptors. Setting both length bytes to 0xFF then
    // claims 4095 bytes of them, more than the packet can hold.
    std::string descriptorsPastTheEnd = Packet(0x100, MapSection(std::string(), 2), false);
    descriptorsPastTheEnd[4 + 11] = char(0xFF); // program information "longer" than the packet
    descriptorsPastTheEnd[4 + 12] = char(0xFF);

    // A map counts on PID 0x100 or 0x81 but not on 0x1000. The limit is probed from both sides:
    // 390 KiB of filler is exactly 2080 stamped packets and still leads to the map, 420 KiB is
    // 2240 packets and does not. "no-sync.m2ts" starts with 100 sync bytes and continues with
    // other bytes, so no sync byte follows at a packet's distance.
    const struct
    {
        const char* name;
        std::string bytes;
        int id;
    } cases[] = {
        {"hdmv.m2ts", Stream(true, 0, Packet(0x100, hdmv, true)), 0x20021104},
        {"hdmv81.MTS", Stream(true, 4000, Packet(0x81, hdmv, true)), 0x20021104},
        {"tshv.m2t", Stream(false, 4000, Packet(0x100, tshv, false)), 0x20021102},
        // Registration ids with the other length, another PID, no unit start, not a map.
        {"hdmv-long.m2ts",
         Stream(true, 0, Packet(0x100, MapSection(Registration("HDMV", 11)), true)), kAny},
        {"tshv-short.m2t",
         Stream(false, 0, Packet(0x100, MapSection(Registration("TSHV", 4)), false)), kAny},
        {"other-pid.m2ts", Stream(true, 0, Packet(0x1000, hdmv, true)), kAny},
        {"no-start.m2ts", Stream(true, 0, Packet(0x100, hdmv, true, false)), kAny},
        {"not-a-map.m2ts",
         Stream(true, 0, Packet(0x100, MapSection(Registration("HDMV", 4), 3), true)), kAny},
        // The first map beyond 400 KiB is not read.
        {"late.m2ts", Stream(true, 420 * 1024, Packet(0x100, hdmv, true)), kAny},
        {"early.m2ts", Stream(true, 390 * 1024, Packet(0x100, hdmv, true)), 0x20021104},
        {"no-sync.m2ts", std::string(4000, '\x47').replace(100, 3900, std::string(3900, 'x')),
         kAny},
        {"short.m2ts", Packet(0x100, hdmv, true), kAny},
        {"adaptation.m2ts", Stream(true, 0, longAdaptation), kAny},
        {"pointer.m2t", Stream(false, 0, farPointer), kAny},
        {"descriptors.m2t", Stream(false, 0, descriptorsPastTheEnd), kAny},
    };
    for (const auto& c : cases)
    {
        WriteFileBytes(folder / c.name, c.bytes);
        EXPECT_EQ(Hex(Check(folder / c.name)), Hex(c.id)) << c.name;
    }
}

// ---- AVI -------------------------------------------------------------------------------------

std::string StreamList(const std::string& type, const std::string& handler, bool withFormat = true)
{
    // The stream type and the handler are the first eight bytes of the 56-byte stream header, and
    // typing depends on those two. The remaining fields stay zero.
    std::string header = type + handler + std::string(48, '\0');
    std::string body = Chunk("strh", header);
    if (withFormat)
        body += Chunk("strf", std::string(40, '\1'));
    return List("strl", body);
}

std::string Avi(const std::string& hdrlBody, const std::string& before = std::string())
{
    // Extra lists passed in "before" land between the form type and the header list, so a reader
    // has to step over them instead of expecting "hdrl" at a fixed place.
    const std::string body = "AVI " + before +
                             List("hdrl", Chunk("avih", std::string(56, '\0')) + hdrlBody) +
                             List("movi", Chunk("00dc", "frame"));
    // The RIFF size counts from the form type "AVI " on and leaves out the eight bytes in front of
    // it.
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}

TEST(XpFormatDetection, AviByItsFirstVideoStreamHeader)
{
    MovieTestFolder folder;
    // The stream header stays in the file, but outside the list's stated size, so it must not be
    // found.
    std::string zeroSized = Avi(StreamList("vids", "MJPG"));
    zeroSized.replace(12 + 4, 4, Le32(0)); // the "hdrl" list claims no bytes
    // The handler is matched without regard to case, and an audio stream in front is passed over.
    // In "odd-chunk.avi" the three data bytes are followed by RIFF's pad byte, and "strh" is found
    // only if that is skipped. The cut at 100 bytes falls right before "strh": 12 + 12 + 64 + 12.
    // The huge sizes would wrap in 32-bit arithmetic: a list body at 20 plus 0xFFFFFFF0 comes out
    // as 4.
    const struct
    {
        const char* name;
        std::string bytes;
        int id;
    } cases[] = {
        {"mjpg.avi", Avi(StreamList("vids", "MJPG")), 0x20001203},
        {"lower.AVI", Avi(StreamList("vids", "mjpg")), 0x20001203},
        {"dv.avi", Avi(StreamList("vids", "dvsd")), 0x20001202},
        {"interleaved.avi", Avi(StreamList("iavs", "dvsd")), 0x20001202},
        {"audio-then-video.avi", Avi(StreamList("auds", "\1\0\0\0") + StreamList("vids", "MJPG")),
         0x20001203},
        {"odd-chunk.avi",
         Avi(List("strl",
                  Chunk("JUNK", "odd") + Chunk("strh", "vidsMJPG" + std::string(48, '\0')))),
         0x20001203},
        {"list-before.avi", Avi(StreamList("vids", "dvsd"), List("INFO", Chunk("ISFT", "maker"))),
         0x20001202},
        {"xvid.avi", Avi(StreamList("vids", "XVID")), kAny},
        {"audio-only.avi", Avi(StreamList("auds", "\1\0\0\0")), kAny},
        {"no-streams.avi", Avi(std::string()), kAny},
        {"wave.avi", "RIFF" + Le32(4) + "WAVE", kAny},
        {"zero.avi", zeroSized, kAny},
        {"truncated.avi", Avi(StreamList("vids", "MJPG")).substr(0, 100), kAny},
        {"huge-sizes.avi",
         "RIFF" + Le32(0xFFFFFFFF) + "AVI " + "LIST" + Le32(0xFFFFFFF0) + "hdrl" + "LIST" +
             Le32(0xFFFFFFFF) + "strl" + "strh" + Le32(0xFFFFFFFF),
         kAny},
    };
    for (const auto& c : cases)
    {
        WriteFileBytes(folder / c.name, c.bytes);
        EXPECT_EQ(Hex(Check(folder / c.name)), Hex(c.id)) << c.name;
    }
}

// ---- MP4 through the parser library ----------------------------------------------------------

const std::string kFixtures = std::string(TRAILMARK_SOURCE_DIR) + "/atomline/tests/fixtures/";
// The ffmpeg test below uses this path as well, with its own check that the library exists.
const std::string kParser = std::string(TRAILMARK_BIN_DIR) + "/libatomline.so";

// Gives each test its own folder of renamed fixture copies and puts the parser path back
// afterwards.
class XpFormatDetectionMp4 : public ::testing::Test
{
protected:
    // Skipping here keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        if (!fs::exists(kParser))
            GTEST_SKIP() << "the MP4 parser library is not built";
    }
    // The parser path outlives a test, and some tests point it at missing or unusable libraries.
    // Without this reset, later tests in the same process would inherit that.
    void TearDown() override { XpMp4SetParserLibraryPath(Wide(kParser)); }

    // The fixture is copied under a new name because the extension decides whether the parser is
    // asked. A name can be used once per test, since copy_file throws when the target exists.
    std::string Copy(const std::string& fixture, const std::string& name)
    {
        const std::string path = folder_ / name;
        fs::copy_file(kFixtures + fixture, path);
        return path;
    }

    MovieTestFolder folder_;
};

TEST_F(XpFormatDetectionMp4, TypedByTheirVideoCoding)
{
    // Set here and not only in TearDown, so the test does not depend on another one having run
    // before it.
    XpMp4SetParserLibraryPath(Wide(kParser));
    // The name, not the fixture, decides whether the content counts: "h264.mp4" gives 0x20031102
    // as "avc.mp4" and kAny as "avc.mov". Rows with ".3gp" fixtures are renamed to ".mp4" so that
    // they get as far as the parser.
    const struct
    {
        const char* fixture;
        const char* name;
        int id;
    } cases[] = {
        {"h264.mp4", "avc.mp4", 0x20031102},
        {"h264.mp4", "AVC.MP4", 0x20031102},
        {"mpeg4.mp4", "visual.mp4", 0x20031101},
        // Motion JPEG is stored under the "mp4v" sample entry, which is all that is looked at.
        {"mjpeg.mp4", "mjpeg.mp4", 0x20031101},
        {"hevc.mp4", "hevc.mp4", kAny},
        // An AVC track and then an H.263 track: the H.263 one leaves the answer.
        {"avc-s263.3gp", "two-tracks.mp4", 0x20031102},
        // No "mp42"/"mp41" among the brands.
        {"plain.3gp", "plain.mp4", kAny},
        // The content decides only under ".mp4".
        {"h264.mp4", "avc.mov", kAny},
        {"h264.mp4", "avc.avi", kAny},
        {"h264.mp4", "avc.mpg", kAny},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Check(Copy(c.fixture, c.name))), Hex(c.id)) << c.name;
    // The file exists and has the right extension but no MP4 structure, so the answer must come
    // from the parser finding nothing.
    WriteFileBytes(folder_ / "garbage.mp4", std::string(3000, 'g'));
    EXPECT_EQ(Check(folder_ / "garbage.mp4"), kAny);
}

TEST_F(XpFormatDetectionMp4, AMissingParserIsNotLookedForAgain)
{
    const std::string movie = Copy("h264.mp4", "avc.mp4");
    // The path lies in the test's own folder, where no library exists yet. Copying one there later
    // is then the only thing that changes.
    const std::string library = folder_ / "libatomline.so";
    XpMp4SetParserLibraryPath(Wide(library));
    EXPECT_EQ(Check(movie), kAny);
    // The library appears later: this process does not look again.
    fs::copy_file(kParser, library);
    // The copy is in place by now, so kAny here shows that the earlier failure was remembered and
    // not tried again.
    EXPECT_EQ(Check(movie), kAny);
    // Bound afresh, the same library types the movie.
    XpMp4SetParserLibraryPath(Wide(library));
    // Setting the path clears the remembered failure even though the path is the same as before.
    EXPECT_EQ(Check(movie), 0x20031102);
}

TEST_F(XpFormatDetectionMp4, ThreadsTypingAtOnceShareOneBinding)
{
    const std::string movie = Copy("h264.mp4", "avc.mp4");
    // No check runs between this line and the start of the threads, so the first checks under the
    // new path are the eight concurrent ones.
    XpMp4SetParserLibraryPath(Wide(kParser));
    // The vector has its full size before the threads start, and each thread writes its own
    // element, so no lock is needed. Growing it while they run would move the elements away under
    // them.
    std::vector<int> ids(8, 0);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference and has to outlive the threads.
    for (size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&, i] { ids[i] = Check(movie); });
    // All threads are joined before the ids are read. Destroying a thread that was not joined
    // would end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ids, std::vector<int>(8, 0x20031102));
}

TEST_F(XpFormatDetectionMp4, ALibraryThatCannotServeTypesNothing)
{
    const std::string movie = Copy("h264.mp4", "avc.mp4");
    const std::string notALibrary = folder_ / "not-elf.so";
    WriteFileBytes(notALibrary, "not a library");
    // The first is a text file with a library's extension. The second is a bare file name without
    // a folder, which must not lead to a parser either, even though a library of that name has
    // been built.
    std::vector<std::string> libraries = {notALibrary, "libatomline.so"};
    // A library without the export: a test plug-in, when the plug-ins are built.
    const fs::path plugin = fs::path(TRAILMARK_BIN_DIR) / ".." / "test-plugins" / "MPfake.so";
    if (fs::exists(plugin))
        libraries.push_back(plugin.string());
    for (const std::string& library : libraries)
    {
        // Setting each path starts anew, so a result belongs to this library and is not the
        // remembered failure of the one before.
        XpMp4SetParserLibraryPath(Wide(library));
        EXPECT_EQ(Check(movie), kAny) << library;
    }
}

// ---- movies made by ffmpeg ----------------------------------------------------------------

TEST(XpFormatDetection, MoviesMadeByFfmpeg)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "no ffmpeg to make movies with";
    // Without the parser the test still runs, and just the rows marked as needing it are left out.
    if (fs::exists(kParser))
        XpMp4SetParserLibraryPath(Wide(kParser));
    MovieTestFolder folder;
    // 0.4 seconds at 25 frames a second make 10 frames, enough for the animated GIF. The still one
    // lasts 0.04 seconds, a single frame.
    const std::vector<std::string> color = {"-f", "lavfi", "-i", "color=c=red:s=32x32:d=0.4:r=25"};
    // The DV encoder accepts only certain picture sizes, and 720x576 at 25 frames is the PAL one.
    const std::vector<std::string> pal = {"-f", "lavfi", "-i", "color=c=red:s=720x576:d=0.2:r=25"};
    // The two GIF rows differ in their number of frames: one frame gives the still id 0x10000301,
    // several give the movie id 0x20000301. The last three rows hold sound content under another
    // kind's extension. They give kAny, except ".jpg", which keeps its plain JPEG fallback.
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        int id;
        bool needsParser;
    } cases[] = {
        {"avc.mp4", With(color, {"-c:v", "libx264", "-profile:v", "main", "-pix_fmt", "yuv420p"}),
         0x20031102, true},
        {"visual.mp4", With(color, {"-c:v", "mpeg4"}), 0x20031101, true},
        {"mjpeg.avi", With(color, {"-c:v", "mjpeg", "-vtag", "MJPG", "-pix_fmt", "yuvj420p"}),
         0x20001203, false},
        {"dv.avi", With(pal, {"-c:v", "dvvideo", "-pix_fmt", "yuv420p"}), 0x20001202, false},
        {"mpeg4.avi", With(color, {"-c:v", "mpeg4"}), kAny, false},
        {"system.mpg", With(color, {"-c:v", "mpeg1video", "-f", "mpeg"}), 0x20011101, false},
        {"program.mpg", With(color, {"-c:v", "mpeg2video", "-f", "vob"}), 0x20021101, false},
        {"stream.m2ts",
         With(color,
              {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}),
         0x20021104, false},
        {"plain.ts.mts", With(color, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mpegts"}),
         kAny, false},
        {"still.gif",
         {"-f", "lavfi", "-i", "color=c=red:s=16x16:d=0.04:r=25", "-frames:v", "1"},
         0x10000301,
         false},
        {"animated.gif", With(color, {"-f", "gif"}), 0x20000301, false},
        // Right content, wrong extension: the extension decides what is looked at.
        {"avi-as.mpg",
         With(color, {"-c:v", "mjpeg", "-vtag", "MJPG", "-pix_fmt", "yuvj420p", "-f", "avi"}), kAny,
         false},
        {"mpeg-as.avi", With(color, {"-c:v", "mpeg2video", "-f", "vob"}), kAny, false},
        {"gif-as.jpg", With(color, {"-f", "gif"}), 0x10000101, false},
    };
    for (const auto& c : cases)
    {
        if (c.needsParser && !fs::exists(kParser))
            continue;
        const std::string path = folder / c.name;
        // An assertion, so that a movie ffmpeg could not make is reported as such and not as a
        // wrong type.
        ASSERT_TRUE(MakeMovie(c.arguments, path)) << c.name;
        EXPECT_EQ(Hex(Check(path)), Hex(c.id)) << c.name;
    }
}

// ---- supported ids --------------------------------------------------------------------------

const std::vector<int> kStills = {0x10000101, 0x10000102, 0x10000103, 0x10000104,
                                  0x10000201, 0x10010401, 0x10010402, 0x10030401,
                                  0x10030402, 0x10030403, 0x10000301};
// The order counts in this list and in the one of stills: results are compared element by element,
// and the plug-in is expected to be asked in this order.
const std::vector<int> kMovies = {0x20011101, 0x20021101, 0x20021102, 0x20021103,
                                  0x20021104, 0x20031101, 0x20031102, 0x20001202,
                                  0x20001203, 0x20001301, 0x20000301};

TEST(XpFormatDetection, WithoutPluginsOnlyStillsAreSupported)
{
    MovieTestFolder empty;
    // Starts with other values to show that the call replaces the contents instead of adding to
    // them.
    std::vector<int> ids = {1, 2, 3};
    XpFormatChecker::GetSupportedTypes(&ids, Wide(empty.Path()));
    EXPECT_EQ(ids, kStills);
    // An empty folder name must give the same answer as a folder without plug-ins.
    XpFormatChecker::GetSupportedTypes(&ids, XpString());
    EXPECT_EQ(ids, kStills);
}

TEST(XpFormatDetection, PluginsDecideWhichMoviesAreSupported)
{
    const fs::path testPlugins = fs::path(TRAILMARK_BIN_DIR) / ".." / "test-plugins";
    if (!fs::exists(testPlugins / "MPfake.so"))
        GTEST_SKIP() << "test plug-ins not built";
    MovieTestFolder folder;
    const std::string log = folder / "calls.log";
    // The copy has the folder to itself, so the log holds the calls to this one plug-in.
    fs::copy_file(testPlugins / "MPfake.so", folder / "MPone.so");
    // The settings make the plug-in decline the types it is asked about and log its calls. The
    // temporary stream is closed at the end of this statement, so the file is complete before the
    // plug-in is loaded.
    std::ofstream(folder / "MPone.so.cfg") << "merit=1\nsupported=0\nlog=" << log << "\n";

    std::vector<int> ids;
    XpFormatChecker::GetSupportedTypes(&ids, Wide(folder.Path()));
    EXPECT_EQ(ids, kStills);
    // Asked once for every movie candidate, in table order, and never for a still.
    std::vector<std::string> asked;
    std::ifstream in(log);
    // Other calls are logged too and are passed over. The id is the last word of a line, in
    // decimal, which is why the expected ids go through to_string: 0x20011101 is 536940801.
    for (std::string line; std::getline(in, line);)
    {
        if (line.find("IsSupportedType") != std::string::npos)
            asked.push_back(line.substr(line.rfind(' ') + 1));
    }
    std::vector<std::string> expected;
    for (int id : kMovies)
        expected.push_back(std::to_string(id));
    EXPECT_EQ(asked, expected);

    // The real plug-in supports every movie kind; an unknown or MRW candidate is dropped.
    const fs::path shared = fs::path(TRAILMARK_BIN_DIR) / ".." / "Shared4";
    // A plain return and not a skip, because the checks above have already run and should count.
    if (!fs::exists(shared / "MPffmpeg.so"))
        return;
    std::vector<int> all = kStills;
    all.insert(all.end(), kMovies.begin(), kMovies.end());
    XpFormatChecker::GetSupportedTypes(&ids, Wide(shared.string()));
    EXPECT_EQ(ids, all);
    // The candidates are given with a movie ahead of a still, and the result keeps that order, so
    // the filter does not sort by the table. The ids left from the call before are replaced.
    XpFormatChecker::FilterByPlugins(
        Wide(shared.string()), {0x10020401, 0x20031102, 0x10000105, 0x01000000, 0x10000101}, &ids);
    EXPECT_EQ(ids, (std::vector<int>{0x20031102, 0x10000101}));
}

} // namespace
