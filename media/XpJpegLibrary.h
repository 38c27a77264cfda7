#pragma once
// Glue to the JPEG library (6b interface): a source manager and a destination manager
// over XpAbstractFile, an error exit that unwinds to the call site, and the APPn segment
// walk that runs before the library sees a file.
//
// The library is C: an error inside it leaves through longjmp, never through a C++
// exception. Every library call runs inside XpJpegGuarded, whose lambda must hold only
// trivially destructible locals, so the jump skips nothing that needs cleaning up; the
// library objects themselves live in the caller's frame and are destroyed there.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>

#include "foundation/XpError.h"

class XpAbstractFile;

struct XpJpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
    // The first warning that says the compressed data could not be read whole or clean (a
    // scan cut by a stray or misplaced marker, a code its tables do not define, bytes it
    // had to pass over, a scan out of order or the file's end); 0 when none. The library
    // decodes on with blank or guessed blocks, so a copy made from what it read is not the
    // picture.
    int dataFault;
    // The library's words for that warning.
    char dataFaultText[JMSG_LENGTH_MAX];
    // The library raised an error; pub's message fields still say which.
    bool failed;
};

// Runs `call` (library calls only); false when the library raised an error.
template <typename Call> bool XpJpegGuarded(XpJpegErrorManager& error, Call&& call)
{
    if (setjmp(error.jump) != 0)
        return false;
    call();
    return true;
}

struct XpJpegSource
{
    jpeg_source_mgr pub;
    XpAbstractFile* file;
    JOCTET* buffer;
    // The library met the end of the data before its EOI (an EOI was supplied), or a
    // read failed (readError holds why).
    bool hitEnd;
    XpError readError;
};

// A decompressor over a file, destroyed with the object.
struct XpJpegDecoder
{
    jpeg_decompress_struct info;
    XpJpegErrorManager error;
    XpJpegSource source;
    bool live = false;
    XpJpegDecoder() = default;
    XpJpegDecoder(const XpJpegDecoder&) = delete;
    XpJpegDecoder& operator=(const XpJpegDecoder&) = delete;
    ~XpJpegDecoder();
};

struct XpJpegDestination
{
    jpeg_destination_mgr pub;
    XpAbstractFile* file;
    JOCTET* buffer;
    XpError writeError;
    uint64_t written;
};

// A compressor writing to a file, destroyed with the object.
struct XpJpegEncoder
{
    jpeg_compress_struct info;
    XpJpegErrorManager error;
    XpJpegDestination destination;
    bool live = false;
    XpJpegEncoder() = default;
    XpJpegEncoder(const XpJpegEncoder&) = delete;
    XpJpegEncoder& operator=(const XpJpegEncoder&) = delete;
    ~XpJpegEncoder();
};

// Limits what the library may allocate for one picture (coefficient buffers of a
// hostile frame header would otherwise reach many gigabytes).
constexpr long kXpJpegMemoryLimit = 1L << 30;

// From the file's position: SOI, then the APPn chain up to the first other marker.
// 0, XP_E_IMAGE_DATA, or the read error of a truncated header.
XpError XpJpegCheckMarkers(XpAbstractFile& file);
// Whether a marker that may stand in front of the frame carries a length: APPn, COM, the
// tables (DQT, DHT, DAC), DRI, DNL, DHP, EXP and the JPGn extensions.
bool XpJpegIsSegmentBeforeFrame(uint8_t code);
// From the SOI at `offset`: walks every segment in front of the frame, bounded by the
// file, to the first one with the given marker code whose data begins with `identifier`,
// and leaves the file just behind the identifier. XP_E_IMAGE_ITEM_MISSING where the frame
// (or any marker that carries no length) comes first; XP_E_IMAGE_DATA for an impossible
// length; the read error or XP_E_END_OF_DATA where the file ends.
XpError XpJpegSeekSegment(XpAbstractFile& file, int64_t offset, uint8_t code,
                          const char* identifier, size_t length);
// Checks the markers from the file's position (and puts it back), then creates the
// decompressor with its source manager over the file.
XpError XpJpegCreateDecompress(XpAbstractFile& file, XpJpegDecoder* decoder);
// Creates the compressor with a destination manager writing whole 64 KiB buffers.
XpError XpJpegCreateCompress(XpAbstractFile& file, XpJpegEncoder* encoder);

// Whether a saved marker's data begins with the given identifier bytes.
bool XpJpegMarkerIs(const jpeg_saved_marker_ptr marker, int code, const char* identifier,
                    size_t length);
