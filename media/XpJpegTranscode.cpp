#include "media/XpJpegTranscode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <jerror.h>

#include "foundation/XpAbstractFile.h"
#include "foundation/XpMemoryFile.h"
#include "media/XpAfcpTrailer.h"
#include "media/XpJpegCoefficientCheck.h"
#include "media/XpJpegLibrary.h"
#include "media/XpTiffInPlace.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagFault.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

namespace
{

constexpr char kExifId[] = "Exif\0";
constexpr size_t kExifIdLength = 6;
constexpr char kMpfId[] = "MPF"; // with its zero: 4 bytes
constexpr size_t kMpfIdLength = sizeof kMpfId;
constexpr char kAdobeId[] = "Adobe";
constexpr char kJfifId[] = "JFIF"; // with its zero
constexpr uint16_t kTagMpEntry = 45058;
constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagExifVersion = 36864;
constexpr uint16_t kTagMakerDate = 0x3000;
constexpr uint16_t kTagMakerPreview = 0x2001;
constexpr int64_t kTargetTiffHeader = 12; // SOI, APP1 marker and length, "Exif\0\0"
constexpr size_t kMaxMarkerData = 65533;
constexpr size_t kCopyChunk = 1 << 20;

uint32_t Get32(const uint8_t* p, bool little)
{
    return little
               ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
               : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t Get16(const uint8_t* p, bool little)
{
    return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

void Put32(uint8_t* p, uint32_t v, bool little)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(little ? v >> (8 * i) : v >> (8 * (3 - i)));
}

bool IsMpf(const jpeg_saved_marker_ptr m)
{
    return XpJpegMarkerIs(m, JPEG_APP0 + 2, kMpfId, kMpfIdLength);
}

XpError WriteAt(XpAbstractFile& file, int64_t position, const void* bytes, size_t count)
{
    const int64_t end = file.Tell();
    XpError error = file.Seek(position, XP_SEEK_BEGIN);
    if (error == XP_S_OK)
        error = file.Write(bytes, count);
    const XpError back = file.Seek(end, XP_SEEK_BEGIN);
    return error != XP_S_OK ? error : back;
}

// Copies `count` bytes of the source from `from` to the target's end.
XpError CopyRange(XpAbstractFile& source, int64_t from, uint64_t count, XpAbstractFile& target)
{
    if (count == 0)
        return XP_S_OK;
    XpError error = source.Seek(from, XP_SEEK_BEGIN);
    if (error != XP_S_OK)
        return error;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyChunk]);
    if (!buffer)
        return XP_E_OUT_OF_MEMORY;
    while (count > 0)
    {
        const uint64_t want = count < kCopyChunk ? count : kCopyChunk;
        uint64_t got = 0;
        error = source.Read(buffer.get(), want, &got);
        if (got != want)
            return error != XP_S_OK ? error : XP_E_END_OF_DATA;
        if ((error = target.Write(buffer.get(), got)) != XP_S_OK)
            return error;
        count -= got;
    }
    return XP_S_OK;
}

// Where the copy of the source's segments and scan ended, and what the index said.
struct Rewritten
{
    int64_t sourceEnd = 0; // first byte after the source picture's EOI
    int64_t targetEnd = 0; // first byte after the new picture's EOI
    XpJpegMpIndex mpIndex;
    bool hasMpIndex = false;
    bool fastPath = false;
};

XpError WriteMarker(XpJpegEncoder& encoder, int code, const uint8_t* data, size_t length)
{
    if (length > kMaxMarkerData)
        return XP_E_IMAGE_DATA;
    jpeg_compress_struct* info = &encoder.info;
    return XpJpegGuarded(encoder.error,
                         [=] { jpeg_write_marker(info, code, data, unsigned(length)); })
               ? XP_S_OK
               : XP_E_IMAGE_DATA;
}

// The write names why it refused a picture on the diagnostic output; the message the
// user sees names only the file.
void ReportPictureFault(XpAbstractFile& source, const std::string& what)
{
    std::fprintf(stderr, "trailmark: the picture data of %s %s, so it is not written\n",
                 source.GetPath().ToNarrow().GetString(), what.c_str());
}

// A library error that no read or write failure explains is the picture's own: the
// library's message says what it could not take.
XpError FailureOf(XpAbstractFile& source, XpJpegDecoder& decoder, XpJpegEncoder& encoder)
{
    if (encoder.destination.writeError != XP_S_OK)
        return encoder.destination.writeError;
    if (decoder.source.readError != XP_S_OK)
        return decoder.source.readError;
    const bool inDecoder = decoder.error.failed;
    XpJpegErrorManager& raised = inDecoder ? decoder.error : encoder.error;
    char message[JMSG_LENGTH_MAX] = {};
    if (raised.failed)
        raised.pub.format_message(inDecoder ? reinterpret_cast<j_common_ptr>(&decoder.info)
                                            : reinterpret_cast<j_common_ptr>(&encoder.info),
                                  message);
    ReportPictureFault(source, std::string("cannot be taken by the JPEG library (") +
                                   (message[0] != 0 ? message : "no reason given") + ")");
    return XP_E_IMAGE_DATA;
}

// One segment to write after SOI, in order.
struct PlannedMarker
{
    int code;
    const uint8_t* data;
    size_t length;
};

// The segments of the new file: the new EXIF first, the MPF segments next, then every
// other saved segment in the source's order (the old EXIF left out, and a JFIF or Adobe
// segment the library writes itself).
std::vector<PlannedMarker> PlanMarkers(jpeg_decompress_struct* in, jpeg_compress_struct* out,
                                       const std::string& exif, Rewritten* r)
{
    std::vector<PlannedMarker> plan;
    if (!exif.empty())
        plan.push_back({JPEG_APP0 + 1, reinterpret_cast<const uint8_t*>(exif.data()), exif.size()});
    for (jpeg_saved_marker_ptr m = in->marker_list; m != nullptr; m = m->next)
    {
        if (!IsMpf(m))
            continue;
        plan.push_back({m->marker, m->data, m->data_length});
        if (!r->hasMpIndex)
            r->hasMpIndex = XpJpegParseMpIndex(m->data, m->data_length, &r->mpIndex);
    }
    for (jpeg_saved_marker_ptr m = in->marker_list; m != nullptr; m = m->next)
    {
        if (IsMpf(m) || XpJpegMarkerIs(m, JPEG_APP0 + 1, kExifId, kExifIdLength))
            continue;
        if (out->write_JFIF_header && XpJpegMarkerIs(m, JPEG_APP0, kJfifId, 5))
            continue;
        if (out->write_Adobe_marker && XpJpegMarkerIs(m, JPEG_APP0 + 14, kAdobeId, 5))
            continue;
        plan.push_back({m->marker, m->data, m->data_length});
    }
    return plan;
}

// ---- The fast path: the scan copied as it stands --------------------------------------
//
// For a baseline picture in one interleaved scan whose Huffman tables are the ones the
// library would write, re-encoding the copied coefficients gives back the source's own
// entropy-coded bytes (an encoder emits one canonical code per block). So the headers are
// written here exactly as the library writes them and the scan is copied, which saves
// the Huffman decode and encode. Even a source whose encoder chose other (valid) codes
// stays lossless: its bytes are decoded with the same table contents as before.

constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

bool SameTable(const JHUFF_TBL* a, const JHUFF_TBL* b)
{
    if (a == nullptr || b == nullptr || std::memcmp(a->bits + 1, b->bits + 1, 16) != 0)
        return false;
    int count = 0;
    for (int i = 1; i <= 16; ++i)
        count += a->bits[i];
    return count <= 256 && std::memcmp(a->huffval, b->huffval, size_t(count)) == 0;
}

bool FastPathApplies(const jpeg_decompress_struct* in, const jpeg_compress_struct* out)
{
    if (in->progressive_mode || in->arith_code || in->data_precision != 8 || out->optimize_coding ||
        out->write_JFIF_header || out->write_Adobe_marker ||
        out->restart_interval != in->restart_interval)
        return false;
    if (in->comps_in_scan != in->num_components || in->num_components != out->num_components ||
        in->Ss != 0 || in->Se != 63 || in->Ah != 0 || in->Al != 0)
        return false;
    for (int c = 0; c < in->num_components; ++c)
    {
        const jpeg_component_info* src = in->cur_comp_info[c];
        const jpeg_component_info& dst = out->comp_info[c];
        if (src != &in->comp_info[c] || src->dc_tbl_no < 0 || src->dc_tbl_no >= NUM_HUFF_TBLS ||
            src->ac_tbl_no < 0 || src->ac_tbl_no >= NUM_HUFF_TBLS)
            return false;
        if (!SameTable(in->dc_huff_tbl_ptrs[src->dc_tbl_no],
                       out->dc_huff_tbl_ptrs[dst.dc_tbl_no]) ||
            !SameTable(in->ac_huff_tbl_ptrs[src->ac_tbl_no], out->ac_huff_tbl_ptrs[dst.ac_tbl_no]))
            return false;
        if (out->quant_tbl_ptrs[dst.quant_tbl_no] == nullptr)
            return false;
    }
    return true;
}

void Put16(std::string& s, unsigned v)
{
    s.push_back(char(v >> 8));
    s.push_back(char(v & 0xFF));
}

void PutMarker(std::string& s, int code)
{
    s.push_back(char(0xFF));
    s.push_back(char(code));
}

// DQT, SOF, DHT, DRI and SOS as the library writes them for this compressor.
std::string FrameAndScanHeaders(const jpeg_compress_struct* out)
{
    std::string s;
    bool sentQuant[NUM_QUANT_TBLS] = {};
    bool anyWide = false;
    for (int c = 0; c < out->num_components; ++c)
    {
        const int index = out->comp_info[c].quant_tbl_no;
        const JQUANT_TBL* table = out->quant_tbl_ptrs[index];
        bool wide = false;
        for (int i = 0; i < 64; ++i)
            wide |= table->quantval[i] > 255;
        anyWide |= wide;
        if (sentQuant[index])
            continue;
        sentQuant[index] = true;
        PutMarker(s, 0xDB);
        Put16(s, wide ? 64 * 2 + 3 : 64 + 3);
        s.push_back(char(index + (wide ? 16 : 0)));
        for (int i = 0; i < 64; ++i)
        {
            const unsigned value = table->quantval[kZigzag[i]];
            if (wide)
                s.push_back(char(value >> 8));
            s.push_back(char(value & 0xFF));
        }
    }
    bool baseline = !anyWide;
    for (int c = 0; c < out->num_components; ++c)
        baseline &= out->comp_info[c].dc_tbl_no <= 1 && out->comp_info[c].ac_tbl_no <= 1;
    PutMarker(s, baseline ? 0xC0 : 0xC1);
    Put16(s, unsigned(3 * out->num_components + 8));
    s.push_back(char(8));
    Put16(s, out->image_height);
    Put16(s, out->image_width);
    s.push_back(char(out->num_components));
    for (int c = 0; c < out->num_components; ++c)
    {
        const jpeg_component_info& comp = out->comp_info[c];
        s.push_back(char(comp.component_id));
        s.push_back(char((comp.h_samp_factor << 4) + comp.v_samp_factor));
        s.push_back(char(comp.quant_tbl_no));
    }
    bool sentDc[NUM_HUFF_TBLS] = {}, sentAc[NUM_HUFF_TBLS] = {};
    auto emitTable = [&s](const JHUFF_TBL* table, int index)
    {
        int count = 0;
        for (int i = 1; i <= 16; ++i)
            count += table->bits[i];
        PutMarker(s, 0xC4);
        Put16(s, unsigned(count + 19));
        s.push_back(char(index));
        s.append(reinterpret_cast<const char*>(table->bits + 1), 16);
        s.append(reinterpret_cast<const char*>(table->huffval), size_t(count));
    };
    for (int c = 0; c < out->num_components; ++c)
    {
        const jpeg_component_info& comp = out->comp_info[c];
        if (!sentDc[comp.dc_tbl_no])
        {
            sentDc[comp.dc_tbl_no] = true;
            emitTable(out->dc_huff_tbl_ptrs[comp.dc_tbl_no], comp.dc_tbl_no);
        }
        if (!sentAc[comp.ac_tbl_no])
        {
            sentAc[comp.ac_tbl_no] = true;
            emitTable(out->ac_huff_tbl_ptrs[comp.ac_tbl_no], comp.ac_tbl_no + 0x10);
        }
    }
    if (out->restart_interval != 0)
    {
        PutMarker(s, 0xDD);
        Put16(s, 4);
        Put16(s, out->restart_interval);
    }
    PutMarker(s, 0xDA);
    Put16(s, unsigned(2 * out->num_components + 6));
    s.push_back(char(out->num_components));
    for (int c = 0; c < out->num_components; ++c)
    {
        const jpeg_component_info& comp = out->comp_info[c];
        s.push_back(char(comp.component_id));
        s.push_back(char((comp.dc_tbl_no << 4) + comp.ac_tbl_no));
    }
    s.push_back(char(0));
    s.push_back(char(63));
    s.push_back(char(0));
    return s;
}

// Markers that would begin or define another scan, or set the frame's height: after the
// frame's one scan they need the library. Any other marker there (TEM, a reserved code, a
// stray segment code) is damage inside the scan, which a camera or a bad copy left; the
// copy keeps those bytes as they are, so the picture decodes exactly as the source does
// and nothing after the damage is lost.
bool StartsAnotherScan(uint8_t code)
{
    return code == 0xDA || code == 0xDC || code == 0xC4 || code == 0xDB || code == 0xDD;
}

// The position in `bytes` where the scan ends (its EOI), or where a marker that needs the
// library starts (*other set); n when neither comes before the last byte, which alone
// cannot tell a marker. The caller copies the frame's only scan.
size_t ScanEnd(const uint8_t* bytes, size_t n, bool* other)
{
    *other = false;
    size_t i = 0;
    while (i + 1 < n)
    {
        const void* hit = std::memchr(bytes + i, 0xFF, n - i - 1);
        if (hit == nullptr)
            return n;
        i = size_t(static_cast<const uint8_t*>(hit) - bytes);
        const uint8_t next = bytes[i + 1];
        if (next == 0xD9)
            return i;
        if (StartsAnotherScan(next))
        {
            *other = true;
            return i;
        }
        i += next == 0xFF ? 1 : 2;
    }
    return n;
}

// Copies the entropy-coded bytes of the only scan to the target a chunk at a time, up to
// the EOI that must end it. False when anything else (another scan, a DNL, the end of the
// file) comes first: the caller takes back what was copied. A failure is in *error.
bool CopyScan(XpAbstractFile& source, const XpJpegDecoder& decoder, XpAbstractFile& target,
              int64_t* sourceEnd, XpError* error)
{
    const int64_t resume = source.Tell();
    const int64_t start = resume - int64_t(decoder.source.pub.bytes_in_buffer);
    *error = XP_S_OK;
    if (start < 0 || source.GetSize() <= start)
        return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyChunk]);
    if (!buffer)
    {
        *error = XP_E_OUT_OF_MEMORY;
        return false;
    }
    bool ended = false;
    int64_t at = start; // the file position of buffer[0]
    size_t held = 0;    // a 0xFF kept from the chunk before: its next byte decides what it is
    *error = source.Seek(start, XP_SEEK_BEGIN);
    while (*error == XP_S_OK)
    {
        uint64_t got = 0;
        *error = source.Read(buffer.get() + held, kCopyChunk - held, &got);
        if (*error == XP_E_END_OF_DATA)
            *error = XP_S_OK;
        if (*error != XP_S_OK || got == 0)
            break;
        const size_t n = held + size_t(got);
        bool other = false;
        const size_t end = ScanEnd(buffer.get(), n, &other);
        if (other)
            break;
        held = end == n && buffer[n - 1] == 0xFF ? 1 : 0;
        const size_t take = end < n ? end : n - held;
        if (take > 0 && (*error = target.Write(buffer.get(), take)) != XP_S_OK)
            break;
        if (end < n)
        {
            *sourceEnd = at + int64_t(end) + 2;
            ended = true;
            break;
        }
        buffer[0] = 0xFF;
        at += int64_t(take);
    }
    // The library's source manager reads on from where it stopped.
    const XpError back = source.Seek(resume, XP_SEEK_BEGIN);
    if (*error == XP_S_OK)
        *error = back;
    return ended && *error == XP_S_OK;
}

// SOI, the planned segments and the frame and scan headers, as the library writes them.
XpError WriteHead(XpAbstractFile& target, const std::vector<PlannedMarker>& plan,
                  const jpeg_compress_struct* out)
{
    std::string head;
    PutMarker(head, 0xD8);
    for (const PlannedMarker& m : plan)
    {
        if (m.length > kMaxMarkerData)
            return XP_E_IMAGE_DATA;
        PutMarker(head, m.code);
        Put16(head, unsigned(m.length + 2));
        head.append(reinterpret_cast<const char*>(m.data), m.length);
    }
    head += FrameAndScanHeaders(out);
    return target.Write(head.data(), head.size());
}

// The fast path: true when the picture was written with the scan's own bytes; false
// with the target as it was when the scan cannot be copied (the library writes it then).
bool WriteFast(XpAbstractFile& source, const XpJpegDecoder& decoder, XpAbstractFile& target,
               const std::vector<PlannedMarker>& plan, const jpeg_compress_struct* out,
               Rewritten* r, XpError* error)
{
    const int64_t targetStart = target.Tell();
    if ((*error = WriteHead(target, plan, out)) != XP_S_OK)
        return false;
    if (CopyScan(source, decoder, target, &r->sourceEnd, error))
    {
        if ((*error = target.Write("\xFF\xD9", 2)) != XP_S_OK)
            return false;
        r->targetEnd = target.Tell();
        r->fastPath = true;
        return true;
    }
    if (*error == XP_S_OK && (*error = target.SetSize(targetStart)) == XP_S_OK)
        *error = target.Seek(targetStart, XP_SEEK_BEGIN);
    return false;
}

// Where the library could not read the compressed data whole (the file ends inside it, a
// stray marker cuts a scan, a code no table defines), it completes the picture with blank
// or guessed blocks: a copy of that is damage, and the bytes it could not read would be
// lost with the source, so the picture is refused.
XpError RefuseDamagedData(XpAbstractFile& source, const XpJpegDecoder& decoder)
{
    const char* what = nullptr;
    if (decoder.source.hitEnd)
        what = "ends inside its compressed data";
    else if (decoder.error.dataFault == JWRN_HUFF_BAD_CODE)
        what = "holds a code its Huffman tables do not define";
    else if (decoder.error.dataFault != 0)
        what = "is cut by a marker inside its compressed data";
    if (what == nullptr)
        return XP_S_OK;
    ReportPictureFault(source, what);
    return XP_E_IMAGE_DATA;
}

// Steps 1 to 10 of the rewrite: the coefficients are copied (by the library, or as the
// scan's own bytes where that is the same), the segments go around them.
XpError CopyPicture(XpAbstractFile& source, XpAbstractFile& target, std::string_view segment,
                    XpJpegTranscodeMode mode, Rewritten* out)
{
    XpError error = source.Seek(0, XP_SEEK_BEGIN);
    if (error != XP_S_OK)
        return error;
    XpJpegDecoder decoder;
    if ((error = XpJpegCreateDecompress(source, &decoder)) != XP_S_OK)
        return error;
    XpJpegEncoder encoder;
    if ((error = XpJpegCreateCompress(target, &encoder)) != XP_S_OK)
        return error;
    jpeg_decompress_struct* in = &decoder.info;
    jpeg_compress_struct* outInfo = &encoder.info;
    int result = 0;
    if (!XpJpegGuarded(decoder.error,
                       [in, &result]
                       {
                           for (int code = JPEG_APP0; code <= JPEG_APP0 + 15; ++code)
                               jpeg_save_markers(in, code, 0xFFFF);
                           jpeg_save_markers(in, JPEG_COM, 0xFFFF);
                           result = jpeg_read_header(in, TRUE);
                       }))
        return FailureOf(source, decoder, encoder);
    if (result != JPEG_HEADER_OK)
        return XP_E_IMAGE_DATA;
    // Sizes come from the file; the same bound as for any decoded picture.
    if (uint64_t(in->image_width) * in->image_height * uint64_t(in->num_components) >
        uint64_t(std::numeric_limits<int32_t>::max()))
        return XP_E_OUT_OF_MEMORY;
    if (!XpJpegGuarded(encoder.error,
                       [in, outInfo] { jpeg_copy_critical_parameters(in, outInfo); }))
        return FailureOf(source, decoder, encoder);
    outInfo->restart_interval = in->restart_interval;
    bool sourceHasAdobe = false;
    for (jpeg_saved_marker_ptr m = in->marker_list; m != nullptr; m = m->next)
        sourceHasAdobe |= XpJpegMarkerIs(m, JPEG_APP0 + 14, kAdobeId, 5);
    // The source's own Adobe segment is carried in order below; the new EXIF segment
    // must follow SOI directly.
    if (sourceHasAdobe)
        outInfo->write_Adobe_marker = FALSE;
    if (!segment.empty())
        outInfo->write_JFIF_header = FALSE;
    std::string exif(segment);
    if (exif.size() % 2 != 0)
        exif.push_back(char(0xFF));
    const std::vector<PlannedMarker> plan = PlanMarkers(in, outInfo, exif, out);

    if (mode != XpJpegTranscodeMode::LibraryOnly && FastPathApplies(in, outInfo))
    {
        if (WriteFast(source, decoder, target, plan, outInfo, out, &error))
            return XP_S_OK;
        if (error != XP_S_OK)
            return error;
    }

    const int64_t targetStart = target.Tell();
    jvirt_barray_ptr* coefficients = nullptr;
    if (!XpJpegGuarded(decoder.error,
                       [in, &coefficients] { coefficients = jpeg_read_coefficients(in); }))
        return FailureOf(source, decoder, encoder);
    if (decoder.source.readError != XP_S_OK)
        return decoder.source.readError;
    if ((error = RefuseDamagedData(source, decoder)) != XP_S_OK)
        return error;
    if (!XpJpegGuarded(encoder.error,
                       [outInfo, coefficients] { jpeg_write_coefficients(outInfo, coefficients); }))
        return FailureOf(source, decoder, encoder);
    for (const PlannedMarker& m : plan)
        if ((error = WriteMarker(encoder, m.code, m.data, m.length)) != XP_S_OK)
            return FailureOf(source, decoder, encoder);
    if (!XpJpegGuarded(encoder.error, [outInfo] { jpeg_finish_compress(outInfo); }))
        return FailureOf(source, decoder, encoder);
    // The coefficients are still held (finishing the decompressor frees them).
    std::string difference;
    error = XpJpegCompareCoefficients(in, coefficients, target, targetStart, &difference);
    if (error == XP_E_IMAGE_DATA)
        ReportPictureFault(source,
                           "would not read back the same once re-encoded (" + difference + ")");
    if (error != XP_S_OK)
        return error;
    if (!XpJpegGuarded(decoder.error, [in] { jpeg_finish_decompress(in); }))
        return FailureOf(source, decoder, encoder);
    if (decoder.source.readError != XP_S_OK)
        return decoder.source.readError;
    out->sourceEnd = source.Tell() - int64_t(decoder.source.pub.bytes_in_buffer);
    out->targetEnd = target.Tell();
    return XP_S_OK;
}

// File position of the target's TIFF header, or -1.
int64_t TiffHeaderOfTarget(XpAbstractFile& target)
{
    const int64_t end = target.Tell();
    uint8_t head[12];
    uint64_t got = 0;
    int64_t result = -1;
    if (target.Seek(0, XP_SEEK_BEGIN) == XP_S_OK &&
        target.Read(head, sizeof head, &got) == XP_S_OK && got == sizeof head && head[2] == 0xFF &&
        head[3] == 0xE1 && std::memcmp(head + 6, kExifId, kExifIdLength) == 0)
        result = kTargetTiffHeader;
    target.Seek(end, XP_SEEK_BEGIN);
    return result;
}

// Re-points the MP index of the target after the trailer moved by `shift` bytes.
XpError RepointMpIndex(XpAbstractFile& source, XpAbstractFile& target, const Rewritten& r,
                       int64_t shift, int64_t sourceSize)
{
    const int64_t end = target.Tell();
    XpError error = XpJpegSeekMpf(source);
    if (error != XP_S_OK)
        return error;
    const int64_t sourceMp = source.Tell();
    if ((error = XpJpegSeekMpf(target)) != XP_S_OK)
        return error;
    const int64_t targetMp = target.Tell();
    target.Seek(end, XP_SEEK_BEGIN);
    const bool little = r.mpIndex.littleEndian;
    for (const XpJpegMpEntry& entry : r.mpIndex.entries)
    {
        uint8_t bytes[4];
        if (entry.IsPrimary())
        {
            Put32(bytes, uint32_t(r.targetEnd), little);
            error = WriteAt(target, targetMp + entry.entryOffset + 4, bytes, 4);
        }
        else if (entry.size > 0 && entry.offset > 0)
        {
            const int64_t at = sourceMp + entry.offset;
            if (at < r.sourceEnd || at >= sourceSize)
                continue;
            Put32(bytes, uint32_t(at + shift - targetMp), little);
            error = WriteAt(target, targetMp + entry.entryOffset + 8, bytes, 4);
        }
        if (error != XP_S_OK)
            return error;
    }
    return XP_S_OK;
}

XpError PadToEven(XpAbstractFile& target)
{
    const uint8_t pad = 0xFF;
    return target.Tell() % 2 != 0 ? target.Write(&pad, 1) : XP_S_OK;
}

// The maker's preview block, which lives outside the EXIF segment: re-pointed when it
// travelled with the trailer, else copied behind the picture (without an MP index).
XpError CarryMakerBlock(XpAbstractFile& source, XpAbstractFile& target,
                        const XpTiffTagManager* tree, int64_t sourceTiffHeader, const Rewritten& r,
                        int64_t shift, int64_t sourceSize, bool hasPrimary)
{
    if (tree == nullptr || sourceTiffHeader < 0)
        return XP_S_OK;
    const uint32_t offset = tree->GetMakerPreviewOffset(), length = tree->GetMakerPreviewLength();
    if (offset == 0 || length == 0)
        return XP_S_OK;
    const int64_t targetHeader = TiffHeaderOfTarget(target);
    if (targetHeader < 0)
        return XP_S_OK;
    // The block's place counts from the source's own TIFF header, wherever that lies.
    const int64_t blockAt = sourceTiffHeader + offset;
    if (blockAt + length > sourceSize)
        return XP_S_OK;
    int64_t newAt = 0;
    if (blockAt >= r.sourceEnd)
    {
        newAt = blockAt + shift;
    }
    else if (!hasPrimary)
    {
        XpError error = PadToEven(target);
        if (error != XP_S_OK)
            return error;
        newAt = target.Tell();
        if ((error = CopyRange(source, blockAt, length, target)) != XP_S_OK)
            return error;
    }
    else
    {
        return XP_S_OK;
    }
    const int64_t end = target.Tell();
    const XpError error =
        XpTiffInPlaceSetMakerPreview(target, uint32_t(newAt - targetHeader), length);
    target.Seek(end, XP_SEEK_BEGIN);
    return error;
}

// Pads the target behind the new picture and gives how far the source's trailer moves.
// Whatever follows the picture travels unchanged, keeping its parity so blocks that
// started on even positions still do. Where another maker's note points behind the
// picture, the trailer keeps its place from the TIFF header where the new picture leaves
// room for it, so the note's offsets stay true; otherwise it moves, and RepointForeignNote
// corrects the offsets. A note that points into the other segments or the scan cannot be
// written: those bytes are rewritten.
XpError PlaceTrailer(XpAbstractFile& source, XpAbstractFile& target, const XpTiffTagManager* tree,
                     int64_t sourceTiffHeader, const Rewritten& r, int64_t sourceSize,
                     int64_t* shift)
{
    *shift = r.targetEnd - r.sourceEnd;
    int64_t wanted = *shift;
    if (sourceSize > r.sourceEnd && *shift % 2 != 0)
        ++wanted;
    if (tree != nullptr && !tree->GetForeignNoteTrailerValues().empty())
    {
        const int64_t targetHeader = TiffHeaderOfTarget(target);
        if (targetHeader < 0 || sourceTiffHeader < 0)
        {
            XpReportWriteRefusal(source.GetPath(), "the maker note points behind the picture, "
                                                   "and the new file has no EXIF segment first");
            return XP_E_IMAGE_FAILED;
        }
        for (const XpNoteValue& value : tree->GetForeignNoteTrailerValues())
        {
            const int64_t at = sourceTiffHeader + int64_t(value.range.offset);
            if (at < r.sourceEnd || at + int64_t(value.range.length) > sourceSize)
            {
                XpReportWriteRefusal(source.GetPath(),
                                     "the maker note points at " +
                                         std::to_string(value.range.length) + " bytes at " +
                                         std::to_string(at) +
                                         ", inside the picture's other segments or its scan");
                return XP_E_IMAGE_FAILED;
            }
        }
        const int64_t keep = targetHeader - sourceTiffHeader;
        if (keep >= *shift)
            wanted = keep;
    }
    const std::string pad(size_t(wanted - *shift), '\xFF');
    *shift = wanted;
    return pad.empty() ? XP_S_OK : target.Write(pad.data(), pad.size());
}

// Corrects, in the target, every offset of another maker's note that leads to a value
// that moved with the trailer by `shift`. The offset itself lies in the EXIF segment,
// where the note kept its place, or in the trailer, where it moved too. It changes by as
// far as the value moved away from the place it counts from: that place moved with the
// EXIF segment, with the trailer (a block there counting from its own start), or not at
// all (the file's first byte).
XpError RepointForeignNote(XpAbstractFile& source, XpAbstractFile& target,
                           const XpTiffTagManager* tree, int64_t sourceTiffHeader, int64_t shift)
{
    if (tree == nullptr || tree->GetForeignNoteTrailerValues().empty())
        return XP_S_OK;
    const int64_t targetHeader = TiffHeaderOfTarget(target);
    const bool big = tree->GetForeignNoteWalk().bigEndian;
    const int64_t blockLength = int64_t(tree->GetForeignNoteBlockLength());
    const int64_t end = target.Tell();
    std::set<int64_t> corrected; // an offset that leads to two readings moves once
    for (const XpNoteValue& value : tree->GetForeignNoteTrailerValues())
    {
        const int64_t baseMoved = value.base >= blockLength ? shift
                                  : value.base >= 0         ? targetHeader - sourceTiffHeader
                                                            : 0;
        const int64_t delta = shift - baseMoved;
        if (delta == 0 || value.pointerAt < 0 || !corrected.insert(value.pointerAt).second)
            continue;
        const int64_t at = value.pointerAt < blockLength
                               ? targetHeader + value.pointerAt
                               : sourceTiffHeader + value.pointerAt + shift;
        uint8_t field[4];
        uint64_t got = 0;
        if (target.Seek(at, XP_SEEK_BEGIN) != XP_S_OK || target.Read(field, 4, &got) != XP_S_OK ||
            got != 4)
            return XP_E_IMAGE_DATA;
        const int64_t moved = int64_t(Get32(field, !big)) + delta;
        if (moved < 0 || moved > int64_t(UINT32_MAX))
        {
            XpReportWriteRefusal(source.GetPath(),
                                 "the maker note's preview or data behind the picture would "
                                 "move beyond the reach of its 32-bit offset");
            return XP_E_IMAGE_FAILED;
        }
        Put32(field, uint32_t(moved), !big);
        if (XpError error = WriteAt(target, at, field, 4); error != XP_S_OK)
            return error;
    }
    return target.Seek(end, XP_SEEK_BEGIN);
}

// Compares `length` bytes of two files; false also when either cannot be read.
bool SameBytes(XpAbstractFile& a, int64_t atA, XpAbstractFile& b, int64_t atB, uint64_t length)
{
    constexpr uint64_t kChunk = 1 << 16;
    std::string left, right;
    for (uint64_t done = 0; done < length;)
    {
        const uint64_t want = std::min(kChunk, length - done);
        left.resize(want);
        right.resize(want);
        uint64_t gotA = 0, gotB = 0;
        if (a.Seek(atA + int64_t(done), XP_SEEK_BEGIN) != XP_S_OK ||
            a.Read(left.data(), want, &gotA) != XP_S_OK ||
            b.Seek(atB + int64_t(done), XP_SEEK_BEGIN) != XP_S_OK ||
            b.Read(right.data(), want, &gotB) != XP_S_OK || gotA != want || gotB != want ||
            left != right)
            return false;
        done += want;
    }
    return true;
}

// Another maker's note must read the same in the new file: walked again with the way of
// counting found in the source, it must reach as many values, each with the same bytes.
// A note that could not be walked keeps at least its declared bytes. A new file in which
// it does not is never handed on.
XpError VerifyForeignNote(XpAbstractFile& source, XpAbstractFile& target,
                          const XpTiffTagManager* tree, int64_t sourceTiffHeader)
{
    if (tree == nullptr || tree->GetForeignMakerNoteOffset() == 0 || sourceTiffHeader < 0)
        return XP_S_OK;
    const XpNoteWalk& walk = tree->GetForeignNoteWalk();
    const int64_t targetHeader = TiffHeaderOfTarget(target);
    if (targetHeader < 0)
        return XP_S_OK;
    const int64_t end = target.Tell();
    bool same = false;
    if (walk.Walked())
    {
        const XpNoteWalk written = XpMakerNoteReach::Rewalk(target, targetHeader, walk);
        same = XpMakerNoteReach::SameValues(source, sourceTiffHeader, walk, target, targetHeader,
                                            written);
    }
    else
    {
        same = SameBytes(source, sourceTiffHeader + int64_t(walk.declared.offset), target,
                         targetHeader + int64_t(walk.declared.offset), walk.declared.length);
    }
    if (!same)
    {
        XpReportWriteRefusal(source.GetPath(),
                             "the maker note would not read the same in the new file");
        return XP_E_IMAGE_FAILED;
    }
    return target.Seek(end, XP_SEEK_BEGIN);
}

constexpr char kOwnExifVersion[] = "0221";

// The EXIF version the Exif IFD's tags need: this writer's own, or the later one that
// first named a tag the picture carries.
std::string ExifVersionOfTags(const XpTiffTagIFD& exif)
{
    struct Since
    {
        uint16_t first, last;
        const char* version;
    };
    static const Since kSince[] = {
        {0xa460, 0xa462, "0232"}, // composite image
        {0x9010, 0x9012, "0231"}, // time offsets
        {0x9400, 0x9405, "0231"}, // shooting conditions
        {0x8830, 0x8835, "0230"}, // sensitivity
        {0xa430, 0xa435, "0230"}, // owner, body and lens
        {0xa500, 0xa500, "0230"}, // gamma
    };
    std::string version = kOwnExifVersion;
    for (size_t i = 0; i < exif.GetEntryCount(); ++i)
    {
        const uint16_t tag = exif.GetEntry(i)->GetTag();
        for (const Since& s : kSince)
            if (tag >= s.first && tag <= s.last && version < s.version)
                version = s.version;
    }
    return version;
}

// The version the file claims, when it is one (four digits), else empty.
std::string ClaimedExifVersion(const XpTiffTagIFD& exif)
{
    const XpTiffTagDataBase* version = exif.FindTag(kTagExifVersion, false);
    if (version == nullptr || version->GetDataSize() < 4 || version->GetBytes() == nullptr)
        return {};
    const uint8_t* digits = version->GetBytes();
    if (!std::all_of(digits, digits + 4, [](uint8_t c) { return c >= '0' && c <= '9'; }))
        return {};
    return std::string(digits, digits + 4);
}

} // namespace

bool XpJpegMpIndex::HasPrimary() const
{
    for (const XpJpegMpEntry& e : entries)
        if (e.IsPrimary())
            return true;
    return false;
}

bool XpJpegParseMpIndex(const uint8_t* data, size_t length, XpJpegMpIndex* index)
{
    index->entries.clear();
    if (length < kMpfIdLength + 8 || std::memcmp(data, kMpfId, kMpfIdLength) != 0)
        return false;
    const uint8_t* header = data + kMpfIdLength;
    const uint64_t size = length - kMpfIdLength;
    const bool little = header[0] == 'I' && header[1] == 'I';
    index->littleEndian = little;
    const uint64_t ifd = Get32(header + 4, little);
    if (ifd + 2 > size)
        return false;
    const uint16_t count = Get16(header + ifd, little);
    uint64_t tableCount = 0, tableOffset = 0;
    bool found = false;
    for (uint16_t i = 0; i < count; ++i)
    {
        const uint64_t at = ifd + 2 + 12ull * i;
        if (at + 12 > size)
            break;
        if (Get16(header + at, little) == kTagMpEntry)
        {
            tableCount = Get32(header + at + 4, little);
            tableOffset = Get32(header + at + 8, little);
            found = true;
        }
    }
    if (!found)
        return false;
    for (uint64_t i = 0; i < tableCount / 16; ++i)
    {
        const uint64_t at = tableOffset + 16 * i;
        if (at + 16 > size)
            break;
        XpJpegMpEntry entry;
        entry.entryOffset = uint32_t(at);
        entry.attribute = Get32(header + at, little);
        entry.size = Get32(header + at + 4, little);
        entry.offset = Get32(header + at + 8, little);
        index->entries.push_back(entry);
    }
    return !index->entries.empty();
}

XpError XpJpegSeekMpf(XpAbstractFile& file)
{
    XpError error = file.Seek(0, XP_SEEK_BEGIN);
    uint8_t soi[2];
    uint64_t got = 0;
    if (error != XP_S_OK || (error = file.Read(soi, 2, &got)) != XP_S_OK)
        return error;
    if (soi[0] != 0xFF || soi[1] != 0xD8)
        return XP_E_IMAGE_DATA;
    for (;;)
    {
        uint8_t head[8];
        error = file.Read(head, 4, &got);
        if (got < 4 || head[0] != 0xFF || head[1] < 0xE0 || head[1] > 0xEF)
            return XP_E_IMAGE_ITEM_MISSING;
        const int length = head[2] << 8 | head[3];
        if (length < 2)
            return XP_E_IMAGE_DATA;
        const int64_t dataStart = file.Tell();
        if (head[1] == 0xE2 && length >= 2 + int(kMpfIdLength))
        {
            if ((error = file.Read(head + 4, 4, &got)) != XP_S_OK)
                return error;
            if (std::memcmp(head + 4, kMpfId, kMpfIdLength) == 0)
                return file.Seek(dataStart + kMpfIdLength, XP_SEEK_BEGIN);
        }
        if ((error = file.Seek(dataStart + length - 2, XP_SEEK_BEGIN)) != XP_S_OK)
            return error;
    }
}

XpTiffTagIFD* XpJpegPrepareExifForWrite(XpTiffTagManager& tree)
{
    XpTiffTagIFD* ifd0 = tree.GetIFD(0);
    if (ifd0 == nullptr)
        return nullptr;
    const XpStringA now = XpTiffCurrentDateTime();
    XpTiffTagIFD* maker = tree.GetMakerNoteIFD();
    if (maker != nullptr)
    {
        bool matches = false;
        XpTiffTagDataBase* date = maker->FindTag(kTagMakerDate, false);
        if (date != nullptr && date->GetData() != nullptr && tree.CheckMakerNoteDate(&matches) &&
            matches && date->GetCount() > 71)
            std::memcpy(date->GetBytes() + 6, now.GetString(), 20);
    }
    ifd0->SetAscii(kTagDateTime, now.GetString());
    // A version this writer's own or later stays as the file claims it; a missing or
    // earlier one becomes this writer's, or the later one the file's tags need.
    if (XpTiffTagIFD* exif = tree.GetExifIFD();
        exif != nullptr && ClaimedExifVersion(*exif) < kOwnExifVersion)
        exif->SetUndefined(kTagExifVersion, ExifVersionOfTags(*exif).c_str(), 4);
    XpTiffTagIFD* ifd1 = tree.GetIFD(1);
    if (ifd1 != nullptr && ifd1->FindTag(kTagDateTime, false) != nullptr)
        ifd1->SetAscii(kTagDateTime, now.GetString());
    if (maker != nullptr)
    {
        for (size_t i = maker->GetEntryCount(); i-- > 0;)
        {
            if (maker->GetEntry(i)->GetTag() == kTagMakerPreview)
            {
                maker->RemoveEntryAt(i);
                break;
            }
        }
        maker->SetUndefined(kTagMakerPreview, nullptr, 0);
    }
    if (XpTiffTagIFD* sub = tree.GetMakerSubIFD())
    {
        for (size_t i = sub->GetEntryCount(); i-- > 0;)
        {
            const uint16_t tag = sub->GetEntry(i)->GetTag();
            if (tag == 2 || tag == 128 || tag == 136 || tag == 137)
                sub->RemoveEntryAt(i);
        }
    }
    XpTiffTagDataIFD* root = tree.GetRootEntry();
    while (root != nullptr && root->GetChildCount() > 2)
        root->RemoveChildAt(root->GetChildCount() - 1);
    return ifd0;
}

XpError XpJpegTranscode(XpAbstractFile& source, XpAbstractFile& target, std::string_view segment,
                        const XpTiffTagManager* tree, int64_t sourceTiffHeader,
                        XpJpegTranscodeMode mode, bool* usedFastPath)
{
    Rewritten r;
    XpError error = CopyPicture(source, target, segment, mode, &r);
    if (usedFastPath != nullptr)
        *usedFastPath = r.fastPath;
    if (error != XP_S_OK)
        return error;
    const int64_t sourceSize = source.GetSize();
    if (sourceSize < r.sourceEnd)
        return XP_E_IMAGE_DATA;
    const uint64_t trailer = uint64_t(sourceSize - r.sourceEnd);
    int64_t shift = 0;
    if ((error = PlaceTrailer(source, target, tree, sourceTiffHeader, r, sourceSize, &shift)) !=
        XP_S_OK)
        return error;
    if ((error = CopyRange(source, r.sourceEnd, trailer, target)) != XP_S_OK)
        return error;
    if ((error = RepointForeignNote(source, target, tree, sourceTiffHeader, shift)) != XP_S_OK)
        return error;
    if ((error = XpAfcpRepoint(source, target, r.sourceEnd, shift)) != XP_S_OK)
        return error;
    const bool hasPrimary = r.hasMpIndex && r.mpIndex.HasPrimary();
    if (hasPrimary && (error = RepointMpIndex(source, target, r, shift, sourceSize)) != XP_S_OK)
        return error;
    error =
        CarryMakerBlock(source, target, tree, sourceTiffHeader, r, shift, sourceSize, hasPrimary);
    return error != XP_S_OK ? error : VerifyForeignNote(source, target, tree, sourceTiffHeader);
}
