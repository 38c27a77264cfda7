/*
 * Makes JPEG files in memory with chosen sampling, markers and metadata, and takes JPEG bytes
 * apart again so that tests can compare them. The segment builders return payloads without marker
 * code or length; handed to EncodeJpeg as markers of a spec, they are framed by libjpeg. The
 * readers either walk the segments from byte 2, just behind the start marker, or let libjpeg
 * decode, where an error jumps back and ends in an empty result. Offsets inside Exif and MP data
 * count from the TIFF header within the segment, not from the start of the file. Questions to
 * exiftool all go through one child process that starts with the first of them.
 */
#include "JpegTestData.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "foundation/XpMemoryFile.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

namespace
{

// A picture with edges, gradients and noise, so that every kind of coefficient occurs.
uint8_t Sample(int x, int y, int channel, unsigned seed)
{
    // The products wrap around in unsigned arithmetic, which is well defined, so the same
    // arguments give the same noise on every run.
    unsigned h =
        unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ (seed + unsigned(channel)) * 83492791u;
    h ^= h >> 13;
    // The mask turns the gradient into a sawtooth with hard edges: with channel, row and seed 0 it
    // climbs by 3 a column to 255 at x = 85 and drops to 2 at x = 86.
    const int gradient = (x * (channel + 1) * 3 + y * (3 - channel) * 2 + int(seed) * 17) & 0xFF;
    // Cells of 9 by 7 pixels with the levels 0, 60 and 120; their borders drift against the 8 by 8
    // blocks of the JPEG transform.
    const int block = ((x / 9 + y / 7 + int(seed)) % 3) * 60;
    return uint8_t((gradient + block + int(h % 23)) & 0xFF);
}

// High byte first, whatever the byte order of any TIFF data nearby.
void Append16(std::string& s, int value)
{
    s.push_back(char(value >> 8));
    s.push_back(char(value & 0xFF));
}

// The caller has to make sure that four bytes exist at `at`. The cast to uint8_t keeps bytes from
// 0x80 up from being sign-extended into the higher bits.
uint32_t Read32(const std::string& s, size_t at, bool little)
{
    const auto b = [&](size_t i) { return uint32_t(uint8_t(s[at + i])); };
    return little ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24
                  : b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Overwrites four bytes in place and never grows the string, so offsets computed earlier stay
// valid.
void Write32(std::string& s, size_t at, uint32_t v, bool little)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(little ? v >> (8 * i) : v >> (8 * (3 - i)));
}

// Only the low 16 bits are written: 0x1234 becomes 34 12 in little-endian order and 12 34 in
// big-endian order.
void Put16(std::string& s, uint32_t v, bool little)
{
    s.push_back(char(little ? v : v >> 8));
    s.push_back(char(little ? v >> 8 : v));
}

// The halves change places along with their bytes: 0x12345678 in little-endian order is 0x5678
// first, then 0x1234, which gives 78 56 34 12.
void Put32(std::string& s, uint32_t v, bool little)
{
    Put16(s, little ? v & 0xFFFF : v >> 16, little);
    Put16(s, little ? v >> 16 : v & 0xFFFF, little);
}

uint16_t Read16(const std::string& s, size_t at, bool little)
{
    const auto b = [&](size_t i) { return uint16_t(uint8_t(s[at + i])); };
    return uint16_t(little ? b(0) | b(1) << 8 : b(0) << 8 | b(1));
}

// Serves both as a value in the note and as the text by which ForeignMakerNoteOffset finds the
// note in a file, so it must not occur earlier in a test file.
const char kForeignImageType[] = "IMG:PowerShot S40 JPEG";

} // namespace

// Lays out a directory followed by its values. `at` is where the note will stand, counted from the
// TIFF header, and is added to each value offset. It changes those offsets but not the length, so
// a note built for position 0 can be used to measure one built for anywhere else.
std::string ForeignMakerNote(uint32_t at, bool bigEndian)
{
    const bool little = !bigEndian;
    struct Value
    {
        uint16_t tag, type;
        uint32_t count;
        std::string bytes;
    };
    // Twelve shorts make 24 bytes, so the first number, the length of this list and the count 12
    // in the table below have to change together.
    std::string settings;
    // The first value of the camera settings is their size in bytes, as readers check.
    for (int v : {24, 2, 0, 3, 4, 0, 1, 0, 0xFFFF, 5, 1, 0})
        Put16(settings, uint32_t(v), little);
    std::string fileNumber, serial;
    Put32(fileNumber, 1234567, little);
    Put32(serial, 0x12345678, little);
    std::string owner("Trail Tester");
    owner.resize(32, '\0');
    // Each count is in units of the type and must agree with the bytes beside it: 12 shorts are 24
    // bytes, and the texts count their closing zero. The tags are in ascending order, as TIFF
    // directories require.
    const std::vector<Value> values = {
        {0x0001, 3, 12, settings},
        {0x0006, 2, sizeof kForeignImageType,
         std::string(kForeignImageType, sizeof kForeignImageType)},
        {0x0007, 2, 22, std::string("Firmware Version 1.10", 22)},
        {0x0008, 4, 1, fileNumber},
        {0x0009, 2, 32, owner},
        {0x000C, 4, 1, serial},
    };
    std::string table, data;
    Put16(table, uint32_t(values.size()), little);
    // Values start behind the entry count, the entries and the link to a next directory: with six
    // entries that is 2 + 72 + 4 = 78 bytes after `at`.
    const uint32_t dataAt = at + 2 + 12 * uint32_t(values.size()) + 4;
    for (const Value& v : values)
    {
        Put16(table, v.tag, little);
        Put16(table, v.type, little);
        Put32(table, v.count, little);
        // Values of up to four bytes stand in the entry itself. They must fill all four, as the
        // two longs here do, or the following entries would shift.
        if (v.bytes.size() <= 4)
        {
            table += v.bytes;
            continue;
        }
        Put32(table, dataAt + uint32_t(data.size()), little);
        data += v.bytes;
        // Keeps the next value at an even offset. The 23 bytes of the image type get one zero that
        // its count leaves out.
        if (data.size() % 2 != 0)
            data.push_back('\0');
    }
    Put32(table, 0, little);
    return table + data;
}

// Builds a note at position 0 to learn how far its image type text lies from its start, then steps
// back that far from the text in the file. Byte order does not matter, since both layouts have the
// same length. The result counts from the TIFF header, and 0 means not found.
uint32_t ForeignMakerNoteOffset(const std::string& file, size_t tiffHeader)
{
    const std::string note = ForeignMakerNote(0, false);
    const size_t inNote = note.find(kForeignImageType);
    const size_t inFile = file.find(kForeignImageType);
    // The second test keeps the unsigned subtraction below from wrapping.
    if (inFile == std::string::npos || inFile < tiffHeader + inNote)
        return 0;
    return uint32_t(inFile - inNote - tiffHeader);
}

// Value offsets are resolved against the TIFF header, not the note. If a note was moved without
// its offsets being adjusted, the values returned here therefore differ from the ones written.
std::vector<std::pair<int, std::string>> MakerNoteValues(const std::string& file, size_t tiffHeader,
                                                         uint32_t noteOffset, bool bigEndian)
{
    const bool little = !bigEndian;
    std::vector<std::pair<int, std::string>> out;
    const size_t ifd = tiffHeader + noteOffset;
    if (ifd + 2 > file.size())
        return out;
    const int n = Read16(file, ifd, little);
    // An entry is read only if all its 12 bytes lie in the file, so a count that is too large ends
    // the list early.
    for (int i = 0; i < n && ifd + 2 + 12 * size_t(i + 1) <= file.size(); ++i)
    {
        const size_t e = ifd + 2 + 12 * size_t(i);
        const uint16_t type = Read16(file, e + 2, little);
        // Shorts take 2 bytes, longs 4, and everything else counts as 1, which covers the types 2,
        // 3 and 4 that ForeignMakerNote writes.
        const size_t unit = type == 3 || type == 8 ? 2 : type == 4 || type == 9 ? 4 : 1;
        const size_t length = unit * Read32(file, e + 4, little);
        // A length of 4 is still read from the entry at e + 8; from 5 bytes on, that field holds
        // an offset.
        const size_t at = length <= 4 ? e + 8 : tiffHeader + Read32(file, e + 8, little);
        out.emplace_back(Read16(file, e, little), at + length <= file.size()
                                                      ? file.substr(at, length)
                                                      : "(outside the file)");
    }
    return out;
}

// Compresses the picture that Sample computes. The standard libjpeg error handler stays in place
// for real errors and ends the process, so a spec the library refuses stops the whole test
// program.
std::string EncodeJpeg(const JpegSpec& spec)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    error.emit_message = [](j_common_ptr, int) {}; // the coarse-table caution is expected
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer and may replace it with a larger one while writing. Pointer
    // and size are final only after jpeg_finish_compress, and the caller has to free the memory.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(spec.width);
    info.image_height = JDIMENSION(spec.height);
    info.input_components = spec.grayscale ? 1 : 3;
    info.in_color_space = spec.grayscale ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set before it and resets the other parameters, so quality,
    // sampling and marker options have to come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, spec.quality, spec.forceBaseline ? TRUE : FALSE);
    if (!spec.grayscale)
    {
        // 21 stands for two samples across and one down; any other number is used both ways, so 2
        // gives 2 by 2 and 1 gives no subsampling.
        const int h = spec.lumaSampling == 21 ? 2 : spec.lumaSampling;
        const int v = spec.lumaSampling == 21 ? 1 : spec.lumaSampling;
        info.comp_info[0].h_samp_factor = h;
        info.comp_info[0].v_samp_factor = v;
    }
    info.write_JFIF_header = spec.jfif ? TRUE : FALSE;
    info.optimize_coding = spec.optimize ? TRUE : FALSE;
    info.restart_interval = unsigned(spec.restartInterval);
    if (spec.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Markers can be written only between the start call and the first scanline. They come out in
    // the order of the spec, behind the JFIF header if there is one.
    for (const auto& [code, data] : spec.markers)
        jpeg_write_marker(&info, code, reinterpret_cast<const JOCTET*>(data.data()),
                          unsigned(data.size()));
    // Sized for three components; a grayscale picture uses the first third.
    std::vector<uint8_t> row(size_t(spec.width) * 3);
    while (info.next_scanline < info.image_height)
    {
        const int y = int(info.next_scanline);
        for (int x = 0; x < spec.width; ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[size_t(x * info.input_components + c)] = Sample(x, y, c, spec.seed);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return bytes;
}

// Stops at the first marker that is neither an application segment nor a comment, such as a
// quantization table, so segments after that point are not listed.
std::vector<std::pair<int, std::string>> ListSegments(const std::string& jpeg)
{
    std::vector<std::pair<int, std::string>> out;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF)
    {
        const int code = uint8_t(jpeg[pos + 1]);
        if (!((code >= 0xE0 && code <= 0xEF) || code == 0xFE))
            break;
        const size_t length = size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]);
        // The stored length includes its own two bytes: a length of 16 means 14 bytes of payload,
        // with the next marker 18 bytes on.
        out.emplace_back(code, jpeg.substr(pos + 4, length - 2));
        pos += 2 + length;
    }
    return out;
}

namespace
{

// `pub` has to stay the first member: libjpeg knows only the address of that part, and the error
// handler casts it back to the whole struct.
struct JumpingError
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// A decompressor whose errors jump back to the caller's setjmp and whose warnings are
// only counted.
void CreateQuietDecompress(jpeg_decompress_struct* info, JumpingError* error)
{
    info->err = jpeg_std_error(&error->pub);
    error->pub.output_message = [](j_common_ptr) {};
    // libjpeg does not expect error_exit to return, and its own version ends the process, so the
    // handler leaves by a jump.
    error->pub.error_exit = [](j_common_ptr common)
    { longjmp(reinterpret_cast<JumpingError*>(common->err)->jump, 1); };
    jpeg_create_decompress(info);
}

// The library calls of ReadJpegCoefficients: `out` lives in the caller's frame, so what
// was stored in it is still there after an error jumps back.
bool ReadCoefficientsInto(jpeg_decompress_struct* info, JumpingError* error,
                          const std::string& bytes, JpegCoefficients* out)
{
    // Returns 0 when it is set up and 1 after an error. The setjmp has to stand in the function
    // that makes the library calls, because jumping into a frame that has already returned is
    // undefined.
    if (setjmp(error->jump) != 0)
        return false;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Gives the quantized coefficients as stored, without inverse transform or colour conversion,
    // so two files can be compared with no rounding in between.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(info);
    for (int c = 0; c < info->num_components; ++c)
    {
        const jpeg_component_info& comp = info->comp_info[c];
        for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row)
        {
            JBLOCKARRAY blocks = (*info->mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(info), arrays[c], row, 1, FALSE);
            const JCOEF* first = blocks[0][0];
            // Component by component, row by row, 64 values a block. width_in_blocks leaves out
            // the blocks that merely fill up the last MCU: luma 100 pixels wide counts 13 blocks a
            // row even where 14 are stored.
            out->values.insert(out->values.end(), first, first + comp.width_in_blocks * DCTSIZE2);
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

// The library calls of DecodeJpeg: `out` lives in the caller's frame (see
// ReadCoefficientsInto).
bool DecodeInto(jpeg_decompress_struct* info, JumpingError* error, const std::string& bytes,
                int scaleDenominator, DecodedJpeg* out)
{
    if (setjmp(error->jump) != 0)
        return false;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Grayscale files are expanded to three equal channels, so the buffer of three bytes a pixel
    // fits either kind.
    info->out_color_space = JCS_RGB;
    info->dct_method = JDCT_ISLOW;
    // The library rounds the scaled size up: 100 pixels at 1/8 become 13. Without fancy
    // upsampling, chroma samples are simply repeated.
    if (scaleDenominator > 1)
    {
        info->scale_num = 1;
        info->scale_denom = unsigned(scaleDenominator);
        info->do_fancy_upsampling = FALSE;
        info->do_block_smoothing = FALSE;
    }
    // The output size is read only after this call, which settles it from the scale.
    jpeg_start_decompress(info);
    out->width = int(info->output_width);
    out->height = int(info->output_height);
    out->rgb.resize(size_t(out->width) * size_t(out->height) * 3);
    while (info->output_scanline < info->output_height)
    {
        // jpeg_read_scanlines advances output_scanline, which both picks the next row and ends the
        // loop.
        JSAMPROW row = out->rgb.data() + size_t(info->output_scanline) * size_t(out->width) * 3;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

// Where the entropy-coded data that starts at `at` ends: the first marker that is
// neither a stuffed zero nor a restart marker.
size_t ScanDataEnd(const std::string& jpeg, size_t at)
{
    // FF 00 is a data byte and FF D0 to FF D7 are restart markers, so the search passes over them;
    // FF C4, for instance, ends the data.
    while (at + 1 < jpeg.size())
    {
        const uint8_t next = uint8_t(jpeg[at + 1]);
        if (uint8_t(jpeg[at]) == 0xFF && next != 0 && (next < 0xD0 || next > 0xD7))
            return at;
        ++at;
    }
    return jpeg.size();
}

} // namespace

// The library objects live here rather than in the helper, so they are destroyed after success and
// error alike. After an error the values are empty, but the warnings counted so far are still
// reported.
JpegCoefficients ReadJpegCoefficients(const std::string& bytes)
{
    JpegCoefficients out;
    jpeg_decompress_struct info;
    JumpingError error;
    CreateQuietDecompress(&info, &error);
    if (!ReadCoefficientsInto(&info, &error, bytes, &out))
        out.values.clear();
    out.warnings = error.pub.num_warnings;
    jpeg_destroy_decompress(&info);
    return out;
}

DecodedJpeg DecodeJpeg(const std::string& bytes, int scaleDenominator)
{
    DecodedJpeg out;
    jpeg_decompress_struct info;
    JumpingError error;
    CreateQuietDecompress(&info, &error);
    // Drops a picture that was only partly filled when the error came, along with its size.
    if (!DecodeInto(&info, &error, bytes, scaleDenominator, &out))
        out = DecodedJpeg();
    jpeg_destroy_decompress(&info);
    return out;
}

// Puts FF and `marker` into the middle of the entropy-coded data of a scan, counted from 0. If the
// file has too few scans, the test is marked as failed and the input comes back unchanged.
std::string WithStrayMarker(const std::string& jpeg, int scan, int marker)
{
    size_t pos = 2;
    int seen = 0;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF)
    {
        const int code = uint8_t(jpeg[pos + 1]);
        const size_t length = size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]);
        if (code != 0xDA)
        {
            pos += 2 + length;
            continue;
        }
        const size_t data = pos + 2 + length;
        const size_t end = ScanDataEnd(jpeg, data);
        if (seen++ == scan)
        {
            size_t at = data + (end - data) / 2;
            // Inserting right behind an FF would tear it from the byte that gives it its meaning.
            // In 12 FF 00 34 a position on the 00 moves on to the 34.
            while (uint8_t(jpeg[at - 1]) == 0xFF)
                ++at;
            std::string out = jpeg;
            out.insert(at, std::string{char(0xFF), char(marker)});
            return out;
        }
        // Goes on at the marker behind this scan, which in a progressive file can be a table or
        // the next scan header.
        pos = end;
    }
    ADD_FAILURE() << "no scan " << scan;
    return jpeg;
}

std::string FixtureBytes(const std::string& name)
{
    return ReadBytes(std::string(TRAILMARK_SOURCE_DIR) + "/media/tests/fixtures/" + name);
}

// Looks only at the segments before the first scan. No restart segment and an interval of 0 both
// give 0.
int RestartIntervalOf(const std::string& jpeg)
{
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF)
    {
        const int code = uint8_t(jpeg[pos + 1]);
        const size_t length = size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]);
        if (code == 0xDD)
            return uint8_t(jpeg[pos + 4]) << 8 | uint8_t(jpeg[pos + 5]);
        if (code == 0xDA)
            return 0;
        pos += 2 + length;
    }
    return 0;
}

ExifSpec OrientedExif(int orientation, const std::string& thumbnail)
{
    ExifSpec spec;
    spec.orientation = orientation;
    spec.thumbnail = thumbnail;
    return spec;
}

// Stores the tree twice. The first pass yields the size of the block and the place of the foreign
// note, the second writes the final bytes. Whatever is filled in between must keep its length, or
// the offsets taken from the first pass would be wrong.
std::string ExifSegment(const ExifSpec& spec)
{
    XpTiffTagManager tree;
    tree.Create();
    tree.SetBigEndian(spec.bigEndian);
    auto* ifd0 = new XpTiffTagIFD;
    tree.GetRootEntry()->AddChild(ifd0);
    ifd0->SetAscii(271, spec.foreignMakerNote ? "Canon" : "VEMO");
    ifd0->SetAscii(272, spec.foreignMakerNote ? "Canon PowerShot S40" : "Trailcam X100");
    if (spec.orientation != 0)
        ifd0->SetShort(274, uint16_t(spec.orientation));
    ifd0->SetAscii(306, "2009:03:07 14:05:09");
    if (spec.padding > 0)
    {
        std::string pad(spec.padding, 'p');
        ifd0->SetUndefined(50000, pad.data(), uint32_t(pad.size()));
    }
    auto* exifPointer = new XpTiffTagDataIFD(XP_TAG_EXIF_IFD);
    ifd0->InsertOrReplace(exifPointer);
    auto* exif = new XpTiffTagIFD;
    exifPointer->AddChild(exif);
    if (!spec.exifVersion.empty())
        exif->SetUndefined(36864, spec.exifVersion.data(), uint32_t(spec.exifVersion.size()));
    exif->SetAscii(36867, "2009:03:07 14:05:09");
    exif->SetShort(34855, 200);
    if (spec.makerNote)
    {
        auto* makerPointer = new XpTiffTagDataIFD(XP_TAG_MAKER_NOTE);
        exif->InsertOrReplace(makerPointer);
        auto* maker = new XpTiffTagIFD;
        makerPointer->AddChild(maker);
        maker->hasMakerHeader = true;
        maker->makerHeaderKind = 0;
        maker->SetLong(8194, 0x12345678);
        // A placeholder that the test patches into a pointer behind the picture.
        maker->SetLong(0x2001, 0);
    }
    // As long as the real note, so that the first pass reserves its exact room; the run of N is
    // then searched for in the stored block.
    const std::string placeholder(ForeignMakerNote(0, spec.bigEndian).size(), 'N');
    if (spec.foreignMakerNote)
    {
        exif->SetUndefined(XP_TAG_MAKER_NOTE, placeholder.data(), uint32_t(placeholder.size()));
        // Text comments in Exif begin with an eight-byte character code, here ASCII and three
        // zeros. The terminator of the literal is left out of the count.
        const char comment[] = "ASCII\0\0\0written behind the note";
        exif->SetUndefined(37510, comment, sizeof comment - 1);
    }
    XpTiffTagIFD* ifd1 = nullptr;
    if (!spec.thumbnail.empty())
    {
        ifd1 = new XpTiffTagIFD;
        tree.GetRootEntry()->AddChild(ifd1);
        const bool odd = spec.oddThumbnailTags;
        ifd1->SetShort(259, odd ? 1 : 6);
        ifd1->SetRational(282, odd ? 300 : 72, 1);
        ifd1->SetRational(283, odd ? 300 : 72, 1);
        ifd1->SetShort(296, odd ? 3 : 2);
        // The offset is not known yet, but the entry has to exist so that the first pass counts
        // it.
        ifd1->SetLong(513, 0);
        ifd1->SetLong(514, uint32_t(spec.thumbnail.size()));
    }
    XpMemoryFile first;
    // The size of the block doubles as the thumbnail's offset, because the thumbnail is appended
    // directly behind it. The six bytes of the Exif identifier do not count, as offsets start at
    // the TIFF header.
    const uint32_t size = tree.Store(first);
    if (ifd1 != nullptr)
        ifd1->SetLong(513, size);
    if (spec.foreignMakerNote)
    {
        // The note's offsets depend on where the block puts it; its size does not.
        const std::string laidOut(first.GetBufferConst(), size_t(first.GetSize()));
        const std::string note =
            ForeignMakerNote(uint32_t(laidOut.find(placeholder)), spec.bigEndian);
        exif->SetUndefined(XP_TAG_MAKER_NOTE, note.data(), uint32_t(note.size()));
    }
    XpMemoryFile out;
    out.Write("Exif\0\0", 6);
    tree.Store(out);
    std::string data(out.GetBufferConst(), size_t(out.GetSize()));
    data += spec.thumbnail;
    if (spec.makerNote)
    {
        // Turn the maker's LONG 0x2001 into an UNDEFINED pointer: find the entry.
        const bool little = !spec.bigEndian;
        // Steps by two, so it finds entries at even positions. Tag, type and count are compared
        // together to keep other data from matching by chance.
        for (size_t at = 6; at + 12 <= data.size(); at += 2)
        {
            const uint16_t tag = little ? uint16_t(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8)
                                        : uint16_t(uint8_t(data[at]) << 8 | uint8_t(data[at + 1]));
            const uint16_t type =
                little ? uint16_t(uint8_t(data[at + 2]) | uint8_t(data[at + 3]) << 8)
                       : uint16_t(uint8_t(data[at + 2]) << 8 | uint8_t(data[at + 3]));
            if (tag == 0x2001 && type == 4 && Read32(data, at + 4, little) == 1)
            {
                // Changes the low byte of the type from 4 to 7: in little-endian order 01 20 04 00
                // becomes 01 20 07 00. The count then holds the preview's length and the value
                // field its offset, neither of which is checked against the file.
                data[at + (little ? 2 : 3)] = 7;
                Write32(data, at + 4, spec.makerPreviewLength, little);
                Write32(data, at + 8, spec.makerPreviewOffset, little);
                break;
            }
        }
    }
    return data;
}

std::string XmpSegment()
{
    // The identifier has 28 characters and its closing zero belongs to it, hence 29.
    std::string data("http://ns.adobe.com/xap/1.0/", 29);
    data += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
            "xmp:Rating=\"4\"/></rdf:RDF></x:xmpmeta>";
    return data;
}

std::string PhotoshopSegment(const std::string& thumbnailJpeg)
{
    std::string data("Photoshop 3.0", 14);
    // A resource before the thumbnail, with a name, so the walk has to step over it.
    data += "8BIM";
    Append16(data, 0x0404);
    // The name is a length byte and three letters, four bytes in all, so it needs no padding. The
    // literal is split because a, b and c are hex digits and would otherwise be read as part of
    // the escape.
    data += std::string("\x03"
                        "abc",
                        4);
    data += std::string("\0\0\0\x02", 4);
    data += "xy";
    data += "8BIM";
    Append16(data, 0x040C);
    // An empty name still takes two bytes: a length of zero and one byte of padding.
    data += std::string("\0\0", 2);
    // A header of 28 bytes precedes the JPEG data; apart from the format its fields stay zero.
    std::string resource(28, '\0');
    resource[3] = 1; // format 1: JPEG
    resource += thumbnailJpeg;
    const uint32_t size = uint32_t(resource.size());
    data += std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    data += resource;
    // The padding byte is not part of the stored size: a JPEG of 1001 bytes gives a size of 1029
    // and one zero behind it.
    if (size % 2 != 0)
        data.push_back('\0');
    return data;
}

// Splits the profile into numbered chunks. `parts` has to be from 1 to 255 to fit its byte, and
// small enough that the last chunk still starts within the profile, since substr throws beyond the
// end.
std::vector<std::string> IccSegments(const std::string& profile, int parts)
{
    std::vector<std::string> out;
    // Rounded up, so the last chunk takes the remainder: 10 bytes in 3 parts are cut into 4, 4 and
    // 2.
    const size_t step = (profile.size() + size_t(parts) - 1) / size_t(parts);
    for (int i = 0; i < parts; ++i)
    {
        std::string data("ICC_PROFILE", 12);
        // Chunk numbers start at 1, not 0.
        data.push_back(char(i + 1));
        data.push_back(char(parts));
        data += profile.substr(size_t(i) * step, step);
        out.push_back(data);
    }
    return out;
}

// Encodes the primary picture with an index whose sizes and offsets are zero, then patches them
// once the encoded length is known. The patches keep their width, so nothing moves. `attributes`
// needs an entry for each dependent picture.
std::string BuildMpFile(const JpegSpec& primarySpec, const std::vector<std::string>& dependents,
                        const std::vector<uint32_t>& attributes)
{
    const uint32_t count = uint32_t(dependents.size() + 1);
    std::string mpf("MPF", 4);
    mpf += std::string("II*\0\x08\0\0\0", 8);
    auto put16 = [&](int v)
    {
        mpf.push_back(char(v & 0xFF));
        mpf.push_back(char(v >> 8));
    };
    auto put32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mpf.push_back(char(v >> (8 * i)));
    };
    put16(3);
    put16(45056);
    put16(7);
    put32(4);
    mpf += "0100";
    put16(45057);
    put16(4);
    put32(1);
    put32(count);
    // Header 8, entry count 2, three entries of 12 bytes and the next-directory link 4 put the
    // table at 50, counted from the MP header.
    const uint32_t tableOffset = 8 + 2 + 36 + 4;
    put16(45058);
    put16(7);
    put32(16 * count);
    put32(tableOffset);
    put32(0);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Entry 0 is the primary picture, so dependent i takes attributes[i - 1].
        put32(i == 0 ? 0x20030000u : attributes[i - 1]);
        put32(0);
        put32(0);
        put32(0);
    }
    JpegSpec spec = primarySpec;
    // Goes behind the first marker of the spec, so an Exif segment given first stays first. With
    // no markers it becomes the only one.
    spec.markers.insert(spec.markers.begin() + std::min<size_t>(1, spec.markers.size()),
                        {0xE2, mpf});
    std::string file = EncodeJpeg(spec);
    const int64_t header = MpHeaderPosition(file);
    const size_t table = size_t(header) + tableOffset;
    // Taken before the dependents are appended, so this is the length of the primary alone; its
    // offset stays 0.
    Write32(file, table + 4, uint32_t(file.size()), true);
    uint32_t at = uint32_t(file.size());
    for (size_t i = 0; i < dependents.size(); ++i)
    {
        Write32(file, table + 16 * (i + 1) + 4, uint32_t(dependents[i].size()), true);
        // Offsets count from the MP header. With a primary of 1000 bytes, the header at 60 and
        // dependents of 200 and 300 bytes, they are 940 and 1140.
        Write32(file, table + 16 * (i + 1) + 8, at - uint32_t(header), true);
        at += uint32_t(dependents[i].size());
    }
    for (const std::string& d : dependents)
        file += d;
    return file;
}

// Returns the position of the byte-order mark, 8 bytes past the segment's start: marker and length
// take 4, the identifier with its zero another 4. It gives -1 if no such segment comes before the
// first marker that is not an application segment.
int64_t MpHeaderPosition(const std::string& jpeg)
{
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF)
    {
        const int code = uint8_t(jpeg[pos + 1]);
        if (code < 0xE0 || code > 0xEF)
            break;
        const size_t length = size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]);
        if (code == 0xE2 && jpeg.compare(pos + 4, 4, std::string("MPF", 4)) == 0)
            return int64_t(pos + 8);
        pos += 2 + length;
    }
    return -1;
}

// Gives attribute, size and offset for each picture, with the offset still relative to the MP
// header. A file without an index gives an empty list; an index that is present is expected to lie
// wholly within the file.
std::vector<std::vector<uint32_t>> MpEntries(const std::string& jpeg)
{
    std::vector<std::vector<uint32_t>> out;
    const int64_t header = MpHeaderPosition(jpeg);
    if (header < 0)
        return out;
    const size_t h = size_t(header);
    const bool little = jpeg[h] == 'I';
    const size_t ifd = h + Read32(jpeg, h + 4, little);
    const int n = little ? uint8_t(jpeg[ifd]) | uint8_t(jpeg[ifd + 1]) << 8
                         : uint8_t(jpeg[ifd]) << 8 | uint8_t(jpeg[ifd + 1]);
    for (int i = 0; i < n; ++i)
    {
        const size_t e = ifd + 2 + 12 * size_t(i);
        const int tag = little ? uint8_t(jpeg[e]) | uint8_t(jpeg[e + 1]) << 8
                               : uint8_t(jpeg[e]) << 8 | uint8_t(jpeg[e + 1]);
        if (tag != 45058)
            continue;
        // The entry's count is in bytes, 16 for each picture, so 48 means three pictures.
        const uint32_t bytes = Read32(jpeg, e + 4, little);
        const size_t table = h + Read32(jpeg, e + 8, little);
        for (uint32_t k = 0; k < bytes / 16; ++k)
            out.push_back({Read32(jpeg, table + 16 * k, little),
                           Read32(jpeg, table + 16 * k + 4, little),
                           Read32(jpeg, table + 16 * k + 8, little)});
    }
    return out;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// mkdtemp replaces the six X in the string itself, so it needs a writable buffer. An empty result
// means that no folder was made.
std::string MakeTempFolder()
{
    std::string pattern = testing::TempDir() + "jpegXXXXXX";
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

// readdir promises no order, so the names are sorted to make lists comparable. A folder that
// cannot be opened gives an empty list.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool HaveExiftool()
{
    return access("/usr/bin/exiftool", X_OK) == 0;
}

// Collects what a GPS write should leave alone. The path is put in single quotes so that its
// spaces survive SplitArguments; it must not contain a single quote itself. Where a key is printed
// twice, the later value stays.
std::map<std::string, std::string> ExiftoolTagsKeptByAGpsWrite(const std::string& path)
{
    std::map<std::string, std::string> tags;
    std::istringstream lines(RunExiftool("-a -s -G1 -n '" + path + "'"));
    std::string line;
    while (std::getline(lines, line))
    {
        // Splits at the first separator, so a value that contains one itself is kept whole.
        const size_t colon = line.find(" : ");
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(' ') + 1);
        static const char* const skipped[] = {"[System]",    "[File]",         "[ExifTool]",
                                              "[Composite]", "[GPS]",          "ModifyDate",
                                              "ExifVersion", "ThumbnailOffset"};
        bool skip = false;
        // Matches anywhere in the key, group name included, so "[GPS]" drops that whole group and
        // "ModifyDate" also drops longer names that contain it.
        for (const char* s : skipped)
            skip |= key.find(s) != std::string::npos;
        if (!skip)
            tags[key] = line.substr(colon + 3);
    }
    return tags;
}

namespace
{

// The arguments of a command line, split at spaces outside single quotes.
std::vector<std::string> SplitArguments(const std::string& line)
{
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    // Tells an empty argument from no argument: '' gives an empty string, while two spaces in a
    // row give nothing.
    bool started = false;
    for (const char c : line)
    {
        if (c == '\'')
        {
            quoted = !quoted;
            started = true;
        }
        else if (c == ' ' && !quoted)
        {
            if (started)
                arguments.push_back(current);
            current.clear();
            started = false;
        }
        else
        {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments.push_back(current);
    return arguments;
}

// One exiftool for the whole test program, asked one command after the other: starting
// its interpreter for every question took most of the write tests' time, for the same
// answers.
class ExiftoolSession
{
public:
    // On any failure child_ is not positive, and Run then answers with an empty string.
    ExiftoolSession()
    {
        int toChild[2];
        int fromChild[2];
        // Without close-on-exec the child would keep its own copy of the writing end of its input
        // and never see that input end. The copies made by dup2 do not inherit the flag, so they
        // stay open.
        if (pipe2(toChild, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromChild, O_CLOEXEC) != 0)
        {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        // A session that died fails its test on the answer, not the program on a signal.
        signal(SIGPIPE, SIG_IGN);
        child_ = fork();
        if (child_ == 0)
        {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            execlp("exiftool", "exiftool", "-stay_open", "True", "-@", "-",
                   static_cast<char*>(nullptr));
            // Leaves without running the exit handlers or flushing the buffers copied from the
            // test program.
            _exit(127);
        }
        // The parent must give up the child's ends: while it held the writing end of the answers,
        // a read would wait forever after the child had died.
        close(toChild[0]);
        close(fromChild[1]);
        if (child_ < 0)
        {
            close(toChild[1]);
            close(fromChild[0]);
            return;
        }
        toChild_ = toChild[1];
        fromChild_ = fromChild[0];
    }

    // Asks exiftool to stop, closes the pipes so that it sees the end of its input in any case,
    // and waits so that no zombie is left.
    ~ExiftoolSession()
    {
        if (child_ <= 0)
            return;
        Send("-stay_open\nFalse\n");
        close(toChild_);
        close(fromChild_);
        waitpid(child_, nullptr, 0);
    }

    ExiftoolSession(const ExiftoolSession&) = delete;
    ExiftoolSession& operator=(const ExiftoolSession&) = delete;

    // What exiftool printed for the arguments; what came before it stopped answering when
    // it did.
    std::string Run(const std::vector<std::string>& arguments)
    {
        // Held from command to answer, so that threads cannot mix their questions or read each
        // other's replies.
        std::lock_guard<std::mutex> lock(mutex_);
        if (child_ <= 0)
            return {};
        const std::string number = std::to_string(++commands_);
        std::string command;
        // exiftool reads one argument per line here, so an argument cannot contain a line break.
        for (const std::string& argument : arguments)
            command += argument + "\n";
        command += "-execute" + number + "\n";
        if (!Send(command))
            return {};
        // exiftool repeats the number given to -execute in its closing line, which ties the end of
        // the output to this command.
        const std::string ready = "{ready" + number + "}\n";
        std::string out;
        char buffer[4096];
        // A read can stop anywhere, even inside the closing line, so the end of everything
        // received so far is compared after each one.
        while (out.size() < ready.size() ||
               out.compare(out.size() - ready.size(), ready.size(), ready) != 0)
        {
            const ssize_t got = read(fromChild_, buffer, sizeof buffer);
            if (got <= 0)
                return out;
            out.append(buffer, size_t(got));
        }
        out.resize(out.size() - ready.size());
        return out;
    }

private:
    // A pipe may accept only part of the text, so the rest is sent again. With SIGPIPE ignored, a
    // dead child shows up as a failed write and gives false.
    bool Send(const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size())
        {
            const ssize_t wrote = write(toChild_, text.data() + sent, text.size() - sent);
            if (wrote <= 0)
                return false;
            sent += size_t(wrote);
        }
        return true;
    }

    std::mutex mutex_;
    // Positive only while a session exists; the two descriptors below are valid only then.
    pid_t child_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int commands_ = 0;
};

} // namespace

// The session is created by the first call and ended at program exit, so tests that never ask
// exiftool start no process.
std::string RunExiftool(const std::string& arguments)
{
    static ExiftoolSession session;
    return session.Run(SplitArguments(arguments));
}
