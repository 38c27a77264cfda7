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
#include "media/XpJpegTranscodeBudget.h"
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
    bool carried = false; // the frame and scans went over as they stand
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

// The library's message says what it could not take.
XpError RefuseForTheLibrary(XpAbstractFile& source, const char* message)
{
    ReportPictureFault(source, std::string("cannot be taken by the JPEG library (") +
                                   (message[0] != 0 ? message : "no reason given") + ")");
    return XP_E_IMAGE_DATA;
}

// Sizes come from the file; the same bound as for any decoded picture.
bool TooLarge(const jpeg_decompress_struct* in)
{
    return uint64_t(in->image_width) * in->image_height * uint64_t(in->num_components) >
           uint64_t(std::numeric_limits<int32_t>::max());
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
    return RefuseForTheLibrary(source, message);
}

// One segment to write after SOI, in order.
struct PlannedMarker
{
    int code;
    const uint8_t* data;
    size_t length;
};

bool Is(const PlannedMarker& m, int code, const char* identifier, size_t length)
{
    return m.code == code && m.length >= length && std::memcmp(m.data, identifier, length) == 0;
}

// The segments of the new file: the new EXIF first, the MPF segments next, then every
// other segment of the source in its order (the old EXIF left out, and a JFIF or Adobe
// segment the library writes itself).
std::vector<PlannedMarker> PlanMarkers(const std::vector<PlannedMarker>& segments,
                                       bool libraryWritesJfif, bool libraryWritesAdobe,
                                       const std::string& exif, Rewritten* r)
{
    std::vector<PlannedMarker> plan;
    if (!exif.empty())
        plan.push_back({JPEG_APP0 + 1, reinterpret_cast<const uint8_t*>(exif.data()), exif.size()});
    for (const PlannedMarker& m : segments)
    {
        if (!Is(m, JPEG_APP0 + 2, kMpfId, kMpfIdLength))
            continue;
        plan.push_back(m);
        if (!r->hasMpIndex)
            r->hasMpIndex = XpJpegParseMpIndex(m.data, m.length, &r->mpIndex);
    }
    for (const PlannedMarker& m : segments)
    {
        if (Is(m, JPEG_APP0 + 2, kMpfId, kMpfIdLength) ||
            Is(m, JPEG_APP0 + 1, kExifId, kExifIdLength))
            continue;
        if (libraryWritesJfif && Is(m, JPEG_APP0, kJfifId, 5))
            continue;
        if (libraryWritesAdobe && Is(m, JPEG_APP0 + 14, kAdobeId, 5))
            continue;
        plan.push_back(m);
    }
    return plan;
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

// ---- The carried path: the picture's own tables and scans, byte for byte ---------------
//
// Everything from the first marker after the APPn and COM segments up to the EOI (the
// quantisation and Huffman tables, the frame, every scan and the tables between scans)
// is copied as it stands, and only the segments in front of it change. A decoder reads
// the same coefficients from the same bytes whatever the tables, progressive or
// arithmetic-coded, and a progressive picture that ends early decodes as it did. Damage
// inside a scan stays as it was, so the bytes after it are not lost and nothing the
// library could not read is replaced by its guesses; the damage can still be repaired
// later. Where the layout cannot be followed to its EOI with certainty, the library
// rewrites the picture instead, and refuses what it cannot read clean.

enum class Walk
{
    Ended,   // the EOI was met: the picture is carried whole
    Unclear, // a layout the walk does not follow: the library decides
    Cut,     // the file ends (or cannot be read) before its EOI
};

// Reads the source from a position on and copies every byte it passes over to the
// target as whole chunks, so the picture's frame and scans go over in one pass.
class CarryReader
{
public:
    CarryReader(XpAbstractFile& source, XpAbstractFile& target) : source_(source), target_(target)
    {
    }

    XpError Start(int64_t position)
    {
        buffer_.reset(new (std::nothrow) uint8_t[kCopyChunk]);
        if (!buffer_)
            return XP_E_OUT_OF_MEMORY;
        at_ = position;
        return source_.Seek(position, XP_SEEK_BEGIN);
    }

    // Makes `count` bytes (at most a chunk) from the current one readable; false at the
    // file's end or on a failure (then in Error()).
    bool Need(size_t count)
    {
        if (held_ - pos_ >= count)
            return true;
        if (error_ != XP_S_OK || (error_ = Pass()) != XP_S_OK)
            return false;
        std::memmove(buffer_.get(), buffer_.get() + pos_, held_ - pos_);
        held_ -= pos_;
        at_ += int64_t(pos_);
        pos_ = 0;
        copied_ = 0;
        while (held_ < count)
        {
            uint64_t got = 0;
            const XpError error = source_.Read(buffer_.get() + held_, kCopyChunk - held_, &got);
            if (error != XP_S_OK && error != XP_E_END_OF_DATA)
                error_ = error;
            if (got == 0 || error_ != XP_S_OK)
                return false;
            held_ += size_t(got);
        }
        return true;
    }
    const uint8_t* Here() const { return buffer_.get() + pos_; }
    size_t Available() const { return held_ - pos_; }
    void Skip(size_t count) { pos_ += count; }
    int64_t Position() const { return at_ + int64_t(pos_); }
    XpError Error() const { return error_; }
    // Copies what was passed over and not yet copied.
    XpError Pass()
    {
        const XpError error =
            pos_ > copied_ ? target_.Write(buffer_.get() + copied_, pos_ - copied_) : XP_S_OK;
        copied_ = 0;
        if (error == XP_S_OK)
            copied_ = pos_;
        return error;
    }

private:
    XpAbstractFile& source_;
    XpAbstractFile& target_;
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t at_ = 0;    // the file position of buffer_[0]
    size_t held_ = 0;   // bytes in the buffer
    size_t pos_ = 0;    // the next byte to read
    size_t copied_ = 0; // bytes of the buffer already copied
    XpError error_ = XP_S_OK;
};

bool IsFrameHeader(uint8_t code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Tables (DHT, DAC, DQT), a restart interval, a DNL, a comment or an application segment:
// what may stand before the frame, between its scans and after them.
bool IsTableOrMisc(uint8_t code)
{
    return code == 0xC4 || code == 0xCC || code == 0xDB || code == 0xDD || code == 0xDC ||
           code == 0xFE || (code >= 0xE0 && code <= 0xEF);
}

uint16_t LengthAt(const uint8_t* marker)
{
    return uint16_t(marker[2] << 8 | marker[3]);
}

// A scan header whose length fits its component count.
bool IsScanHeader(const uint8_t* marker, size_t length)
{
    const unsigned components = marker[4];
    return components >= 1 && components <= 4 && length == 6 + 2 * components;
}

// The segments the new head carries itself: an EXIF or MPF segment behind the frame's
// start would be a second one in the new file.
bool BelongsToTheHead(const uint8_t* marker, size_t length)
{
    const uint8_t* data = marker + 4;
    const size_t size = length - 2;
    return (marker[1] == 0xE1 && size >= kExifIdLength &&
            std::memcmp(data, kExifId, kExifIdLength) == 0) ||
           (marker[1] == 0xE2 && size >= kMpfIdLength &&
            std::memcmp(data, kMpfId, kMpfIdLength) == 0);
}

// Passes over entropy-coded data (stuffed bytes, restart markers, fill bytes) up to the
// next other marker, left at Here(). False at the file's end.
bool PassEntropyCoded(CarryReader& in)
{
    for (;;)
    {
        if (!in.Need(2))
            return false;
        const uint8_t* bytes = in.Here();
        const size_t n = in.Available();
        // The last byte alone cannot tell a marker: it waits for the next chunk.
        const void* hit = std::memchr(bytes, 0xFF, n - 1);
        if (hit == nullptr)
        {
            in.Skip(n - 1);
            continue;
        }
        const size_t i = size_t(static_cast<const uint8_t*>(hit) - bytes);
        const uint8_t next = bytes[i + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            in.Skip(i + 2);
        else if (next == 0xFF)
            in.Skip(i + 1);
        else
        {
            in.Skip(i);
            return true;
        }
    }
}

// Whether the marker at Here(), met inside a scan's data, ends the scan: the EOI, or a
// whole table, segment or scan header that a marker follows (a scan's data after it).
// Anything else is damage inside the scan, which a bad card or copy left, and which the
// copy keeps as it is.
bool EndsScan(CarryReader& in)
{
    const uint8_t code = in.Here()[1];
    if (code == 0xD9)
        return true;
    if ((code != 0xDA && !IsTableOrMisc(code)) || !in.Need(4))
        return false;
    const size_t length = LengthAt(in.Here());
    if (length < 2 || !in.Need(2 + length + 1))
        return false;
    if (code == 0xDA)
        return IsScanHeader(in.Here(), length);
    return in.Here()[2 + length] == 0xFF;
}

// Walks and copies the frame from its first marker to its EOI.
Walk CarryFrame(CarryReader& in)
{
    bool frame = false, scanned = false;
    for (;;)
    {
        if (!in.Need(2))
            return Walk::Cut;
        const uint8_t* marker = in.Here();
        const uint8_t code = marker[1];
        if (marker[0] != 0xFF)
            return Walk::Unclear;
        if (code == 0xFF)
        {
            in.Skip(1);
            continue;
        }
        if (code == 0xD9)
        {
            if (!scanned)
                return Walk::Unclear;
            in.Skip(2);
            return Walk::Ended;
        }
        const bool header = IsFrameHeader(code) && !frame;
        const bool scan = code == 0xDA && frame;
        if (!header && !scan && !IsTableOrMisc(code))
            return Walk::Unclear;
        if (!in.Need(4))
            return Walk::Cut;
        const size_t length = LengthAt(in.Here());
        if (length < 2)
            return Walk::Unclear;
        if (!in.Need(2 + length))
            return Walk::Cut;
        if (BelongsToTheHead(in.Here(), length) || (scan && !IsScanHeader(in.Here(), length)))
            return Walk::Unclear;
        frame |= header;
        in.Skip(2 + length);
        if (!scan)
            continue;
        scanned = true;
        for (;;)
        {
            if (!PassEntropyCoded(in))
                return Walk::Cut;
            if (EndsScan(in))
                break;
            in.Skip(2);
        }
    }
}

// The APPn and COM segments after SOI, in file order, and where the frame's first marker
// lies; false where they do not follow one another.
bool ReadHead(XpAbstractFile& source, std::string* bytes, std::vector<PlannedMarker>* segments,
              int64_t* frameStart, XpError* error)
{
    *error = source.Seek(0, XP_SEEK_BEGIN);
    int64_t at = 2;
    std::vector<std::pair<int, size_t>> found; // code, offset of the data in *bytes
    std::vector<size_t> lengths;
    while (*error == XP_S_OK)
    {
        uint8_t marker[4];
        uint64_t got = 0;
        if ((*error = source.Seek(at, XP_SEEK_BEGIN)) != XP_S_OK ||
            (*error = source.Read(marker, 4, &got)) != XP_S_OK || got != 4)
        {
            if (*error == XP_E_END_OF_DATA)
                *error = XP_S_OK;
            return false;
        }
        if (marker[0] != 0xFF)
            return false;
        if (marker[1] == 0xFF)
        {
            ++at;
            continue;
        }
        if (marker[1] != 0xFE && (marker[1] < 0xE0 || marker[1] > 0xEF))
        {
            *frameStart = at;
            break;
        }
        const size_t length = LengthAt(marker);
        if (length < 2)
            return false;
        const size_t offset = bytes->size();
        bytes->resize(offset + length - 2);
        if ((*error = source.Read(bytes->data() + offset, length - 2, &got)) != XP_S_OK ||
            got != length - 2)
        {
            if (*error == XP_E_END_OF_DATA)
                *error = XP_S_OK;
            return false;
        }
        found.push_back({marker[1], offset});
        lengths.push_back(length - 2);
        at += int64_t(2 + length);
    }
    if (*error != XP_S_OK)
        return false;
    const auto* base = reinterpret_cast<const uint8_t*>(bytes->data());
    for (size_t i = 0; i < found.size(); ++i)
        segments->push_back({found[i].first, base + found[i].second, lengths[i]});
    return true;
}

// SOI and the planned segments.
XpError WriteHead(XpAbstractFile& target, const std::vector<PlannedMarker>& plan)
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
    return target.Write(head.data(), head.size());
}

// The carried path: true when the picture was written with its own frame and scans, or
// refused; false, with the target as it was, when the library must decide.
bool Carry(XpAbstractFile& source, XpAbstractFile& target, const std::string& exif, Rewritten* r,
           XpError* error)
{
    const int64_t targetStart = target.Tell();
    std::string headBytes;
    std::vector<PlannedMarker> segments;
    int64_t frameStart = 0;
    if (!ReadHead(source, &headBytes, &segments, &frameStart, error))
        return *error != XP_S_OK;
    const std::vector<PlannedMarker> plan = PlanMarkers(segments, false, false, exif, r);
    if ((*error = WriteHead(target, plan)) != XP_S_OK)
        return true;
    CarryReader in(source, target);
    if ((*error = in.Start(frameStart)) != XP_S_OK)
        return true;
    const Walk walk = CarryFrame(in);
    if (walk == Walk::Ended)
    {
        *error = in.Pass();
        r->sourceEnd = in.Position();
        r->targetEnd = target.Tell();
        r->carried = true;
        return true;
    }
    if ((*error = in.Error()) != XP_S_OK)
        return true;
    if (walk == Walk::Cut)
    {
        ReportPictureFault(source, "ends inside its compressed data");
        *error = XP_E_IMAGE_DATA;
        return true;
    }
    *r = Rewritten();
    if ((*error = target.SetSize(targetStart)) == XP_S_OK)
        *error = target.Seek(targetStart, XP_SEEK_BEGIN);
    return *error != XP_S_OK;
}

// ---- The library's rewrite ----------------------------------------------------------------

// Where the library could not read the compressed data whole or clean (the file ends
// inside it, a stray marker cuts a scan, a code no table defines, bytes it passed over),
// it completes the picture with blank or guessed blocks: a copy of that is damage, and the
// bytes it could not read would be lost with the source. A progressive picture whose
// scans stop before every coefficient is known decodes with the missing ones estimated,
// which a sequential copy would not repeat. Such pictures are refused.
XpError RefuseDamagedData(XpAbstractFile& source, const XpJpegDecoder& decoder)
{
    std::string what;
    if (decoder.source.hitEnd)
        what = "ends inside its compressed data";
    else if (decoder.error.dataFault == JWRN_HUFF_BAD_CODE)
        what = "holds a code its Huffman tables do not define";
    else if (decoder.error.dataFault == JWRN_HIT_MARKER ||
             decoder.error.dataFault == JWRN_MUST_RESYNC)
        what = "is cut by a marker inside its compressed data";
    else if (decoder.error.dataFault != 0)
        what = std::string("cannot be read clean (") + decoder.error.dataFaultText + ")";
    else if (decoder.info.progressive_mode && decoder.info.coef_bits != nullptr)
    {
        for (int c = 0; c < decoder.info.num_components && what.empty(); ++c)
            for (int k = 0; k < DCTSIZE2 && what.empty(); ++k)
                if (decoder.info.coef_bits[c][k] != 0)
                    what = "holds only part of its progressive scans";
    }
    if (what.empty())
        return XP_S_OK;
    ReportPictureFault(source, what);
    return XP_E_IMAGE_DATA;
}

// What the rewrite holds: the source's coefficients and the new scan's read back, each
// every block of every component, padded to whole MCUs.
uint64_t CoefficientBytes(const jpeg_decompress_struct* in)
{
    uint64_t blocks = 0;
    for (int c = 0; c < in->num_components; ++c)
    {
        const jpeg_component_info& comp = in->comp_info[c];
        const uint64_t wide = (uint64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) /
                              comp.h_samp_factor * comp.h_samp_factor;
        const uint64_t high = (uint64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) /
                              comp.v_samp_factor * comp.v_samp_factor;
        blocks += wide * high;
    }
    return blocks * sizeof(JBLOCK);
}

// Steps 1 to 10 of the rewrite through the library: the coefficients are read and
// written by it, and the new scan must read back as the same.
XpError RewriteThroughLibrary(XpAbstractFile& source, XpAbstractFile& target,
                              const std::string& exif, Rewritten* out)
{
    XpError error = source.Seek(0, XP_SEEK_BEGIN);
    if (error != XP_S_OK)
        return error;
    // Given back after the library objects below are gone.
    XpJpegTranscodeBudget::Share share;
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
    if (TooLarge(in))
        return XP_E_OUT_OF_MEMORY;
    if (!XpJpegGuarded(encoder.error,
                       [in, outInfo] { jpeg_copy_critical_parameters(in, outInfo); }))
        return FailureOf(source, decoder, encoder);
    outInfo->restart_interval = in->restart_interval;
    bool sourceHasAdobe = false;
    std::vector<PlannedMarker> segments;
    for (jpeg_saved_marker_ptr m = in->marker_list; m != nullptr; m = m->next)
    {
        sourceHasAdobe |= XpJpegMarkerIs(m, JPEG_APP0 + 14, kAdobeId, 5);
        segments.push_back({m->marker, m->data, m->data_length});
    }
    // The source's own Adobe segment is carried in order below; the new EXIF segment
    // must follow SOI directly.
    if (sourceHasAdobe)
        outInfo->write_Adobe_marker = FALSE;
    if (!exif.empty())
        outInfo->write_JFIF_header = FALSE;
    const std::vector<PlannedMarker> plan =
        PlanMarkers(segments, outInfo->write_JFIF_header, outInfo->write_Adobe_marker, exif, out);

    share = XpJpegTranscodeBudget::Process().Take(2 * CoefficientBytes(in));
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

// The library must take the picture's header (frame, tables, first scan header) on either
// path: what it refuses there is refused with its reason.
XpError CheckHeader(XpAbstractFile& source)
{
    XpError error = source.Seek(0, XP_SEEK_BEGIN);
    if (error != XP_S_OK)
        return error;
    XpJpegDecoder decoder;
    if ((error = XpJpegCreateDecompress(source, &decoder)) != XP_S_OK)
        return error;
    jpeg_decompress_struct* in = &decoder.info;
    int result = 0;
    if (!XpJpegGuarded(decoder.error, [in, &result] { result = jpeg_read_header(in, TRUE); }))
    {
        if (decoder.source.readError != XP_S_OK)
            return decoder.source.readError;
        char message[JMSG_LENGTH_MAX] = {};
        decoder.error.pub.format_message(reinterpret_cast<j_common_ptr>(in), message);
        return RefuseForTheLibrary(source, message);
    }
    if (result != JPEG_HEADER_OK)
        return XP_E_IMAGE_DATA;
    if (TooLarge(in))
        return XP_E_OUT_OF_MEMORY;
    // The library would stop at the first scan on a quantisation table nobody defined;
    // such a picture cannot be shown, and a write does not make it look whole.
    for (int i = 0; i < in->comps_in_scan; ++i)
    {
        const int table = in->cur_comp_info[i]->quant_tbl_no;
        if (table >= 0 && table < NUM_QUANT_TBLS && in->quant_tbl_ptrs[table] != nullptr)
            continue;
        char message[JMSG_LENGTH_MAX] = {};
        decoder.error.pub.msg_code = JERR_NO_QUANT_TABLE;
        decoder.error.pub.msg_parm.i[0] = table;
        decoder.error.pub.format_message(reinterpret_cast<j_common_ptr>(in), message);
        return RefuseForTheLibrary(source, message);
    }
    return XP_S_OK;
}

// The new file up to its EOI: the picture's frame and scans carried as they stand where
// their layout can be followed, else rewritten by the library.
XpError CopyPicture(XpAbstractFile& source, XpAbstractFile& target, std::string_view segment,
                    XpJpegTranscodeMode mode, Rewritten* out)
{
    std::string exif(segment);
    if (exif.size() % 2 != 0)
        exif.push_back(char(0xFF));
    if (mode != XpJpegTranscodeMode::LibraryOnly)
    {
        XpError error = CheckHeader(source);
        if (error != XP_S_OK || Carry(source, target, exif, out, &error))
            return error;
    }
    return RewriteThroughLibrary(source, target, exif, out);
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
    return XpJpegSeekSegment(file, 0, 0xE2, kMpfId, kMpfIdLength);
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
                        XpJpegTranscodeMode mode, bool* carried)
{
    Rewritten r;
    XpError error = CopyPicture(source, target, segment, mode, &r);
    if (carried != nullptr)
        *carried = r.carried;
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
