/*
 * Connects the JPEG library to XpAbstractFile and walks a picture's marker segments without the
 * library. The create functions hook the static callbacks into the library's structs, and the
 * library then calls them: InitSource or InitDestination first, a refill or flush whenever the 64
 * KiB buffer runs out, and TermDestination for the rest. Callbacks cannot return an XpError, so
 * they leave failures in the readError, writeError and dataFault fields for the caller to look at
 * after a guarded call. The marker walks read the file directly and report through their return
 * value.
 */
#include "media/XpJpegLibrary.h"

#include <cstring>
#include <string>

#include <jerror.h>

#include "foundation/XpAbstractFile.h"

namespace
{

constexpr size_t kBufferSize = 65536;

// The cast holds because pub is the first member of XpJpegErrorManager. The jump lands in the
// XpJpegGuarded call that last set error->jump, so a library call made outside one would jump to a
// dead or unset frame.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<XpJpegErrorManager*>(info->err);
    error->failed = true;
    longjmp(error->jump, 1);
}

// The library's messages are warnings about damaged data that a decode survives; they
// must not reach the terminal.
void OutputMessage(j_common_ptr) {}

// Every warning but those about a segment's own fields (a JFIF version, an Adobe
// transform code) says the compressed data was not read as it stands.
bool LosesData(int code)
{
    return code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM;
}

// A negative level is a warning. The text is formatted at once because the next message overwrites
// the code and parameters in pub, and only the first data fault is kept, since later ones are
// often its consequences.
void EmitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    auto* error = reinterpret_cast<XpJpegErrorManager*>(info->err);
    ++error->pub.num_warnings;
    if (error->dataFault == 0 && LosesData(error->pub.msg_code))
    {
        error->dataFault = error->pub.msg_code;
        error->pub.format_message(info, error->dataFaultText);
    }
}

void InitErrorManager(XpJpegErrorManager* error)
{
    // This fills in the whole table of handlers, so the three overrides have to come after it.
    jpeg_std_error(&error->pub);
    error->pub.error_exit = ErrorExit;
    error->pub.output_message = OutputMessage;
    error->pub.emit_message = EmitMessage;
    error->dataFault = 0;
    error->dataFaultText[0] = 0;
    error->failed = false;
}

XpJpegSource* SourceOf(j_decompress_ptr info)
{
    return reinterpret_cast<XpJpegSource*>(info->src);
}

void InitSource(j_decompress_ptr info)
{
    XpJpegSource* src = SourceOf(info);
    // Memory from the image pool is released by the library with the picture, so nothing here
    // frees it.
    src->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kBufferSize + 2));
    src->hitEnd = false;
}

// Always returns TRUE, so the library never suspends. Bytes that arrive together with an error are
// still handed over, and readError keeps the first failure, which callers must check even when
// decoding succeeded.
boolean FillInputBuffer(j_decompress_ptr info)
{
    XpJpegSource* src = SourceOf(info);
    uint64_t got = 0;
    const XpError error = src->file->Read(src->buffer, kBufferSize, &got);
    if (error != XP_S_OK && error != XP_E_END_OF_DATA && src->readError == XP_S_OK)
        src->readError = error;
    if (got == 0)
    {
        // Always let the library meet an EOI, so a cut-off picture still completes.
        WARNMS(info, JWRN_JPEG_EOF);
        // A failed read that gave no bytes ends here too, so hitEnd alone does not tell a short
        // file from a read error.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
        src->hitEnd = true;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    XpJpegSource* src = SourceOf(info);
    if (count <= 0)
        return;
    // With 20000 bytes buffered and a count of 100000, the first pass leaves 80000, a full refill
    // of 65536 leaves 14464, and the next refill covers that. Past the file's end each refill
    // still supplies two bytes, so the loop ends.
    while (count > long(src->pub.bytes_in_buffer))
    {
        count -= long(src->pub.bytes_in_buffer);
        FillInputBuffer(info);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

// The file usually stands beyond the picture by the bytes still buffered; a caller that needs the
// picture's end subtracts bytes_in_buffer from the file position.
void TermSource(j_decompress_ptr) {}

XpJpegDestination* DestinationOf(j_compress_ptr info)
{
    return reinterpret_cast<XpJpegDestination*>(info->dest);
}

void InitDestination(j_compress_ptr info)
{
    XpJpegDestination* dst = DestinationOf(info);
    dst->buffer = static_cast<JOCTET*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kBufferSize));
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kBufferSize;
}

void WriteOut(j_compress_ptr info, size_t count)
{
    XpJpegDestination* dst = DestinationOf(info);
    uint64_t done = 0;
    const XpError error = dst->file->Write(dst->buffer, count, &done);
    // Counted before the check, so a partial write is included.
    dst->written += done;
    if (error != XP_S_OK || done != count)
    {
        // Must be stored before ERREXIT, which does not return. A short write without an error of
        // its own becomes XP_E_CANNOT_WRITE.
        dst->writeError = error != XP_S_OK ? error : XP_E_CANNOT_WRITE;
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

boolean EmptyOutputBuffer(j_compress_ptr info)
{
    // The library calls this when the buffer is full, and its free_in_buffer may be out of date
    // then, so the whole buffer is written whatever that field says.
    WriteOut(info, kBufferSize);
    XpJpegDestination* dst = DestinationOf(info);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    XpJpegDestination* dst = DestinationOf(info);
    // With 65000 bytes still free, the last 536 are written.
    const size_t count = kBufferSize - dst->pub.free_in_buffer;
    if (count > 0)
        WriteOut(info, count);
}

} // namespace

XpJpegDecoder::~XpJpegDecoder()
{
    // Until creation succeeds info may hold indeterminate values, and destroying it would follow a
    // wild pointer.
    if (live)
        jpeg_destroy_decompress(&info);
}

XpJpegEncoder::~XpJpegEncoder()
{
    if (live)
        jpeg_destroy_compress(&info);
}

XpError XpJpegCheckMarkers(XpAbstractFile& file)
{
    uint8_t soi[2];
    uint64_t got = 0;
    XpError error = file.Read(soi, 2, &got);
    if (got < 2)
        return error != XP_S_OK ? error : XP_E_END_OF_DATA;
    if (soi[0] != 0xFF || soi[1] != 0xD8)
        return XP_E_IMAGE_DATA;
    for (;;)
    {
        uint8_t marker[2];
        error = file.Read(marker, 2, &got);
        if (got < 2)
            return error != XP_S_OK ? error : XP_E_END_OF_DATA;
        if (marker[0] != 0xFF)
            return XP_E_IMAGE_DATA;
        // A fill byte (0xFF) in the code's place also ends the walk with success.
        if (marker[1] < 0xE0 || marker[1] > 0xEF)
            return XP_S_OK;
        uint16_t length = 0;
        error = file.ReadUInt16(&length, 1);
        if (error != XP_S_OK)
            return error;
        // The length counts its own two bytes: 16 means 14 more to skip, and less than 2 would
        // seek backwards.
        if (length < 2)
            return XP_E_IMAGE_DATA;
        error = file.Seek(length - 2, 1);
        if (error != XP_S_OK)
            return error;
    }
}

bool XpJpegIsSegmentBeforeFrame(uint8_t code)
{
    return (code >= 0xE0 && code <= 0xEF) || code == 0xFE || code == 0xDB || code == 0xC4 ||
           code == 0xCC || code == 0xDD || code == 0xDC || code == 0xDE || code == 0xDF ||
           (code >= 0xF0 && code <= 0xFD);
}

// `at` holds the absolute position of the current marker, so reading an identifier that turns out
// not to match cannot upset the walk.
XpError XpJpegSeekSegment(XpAbstractFile& file, int64_t offset, uint8_t code,
                          const char* identifier, size_t length)
{
    uint8_t head[4];
    uint64_t got = 0;
    XpError error = file.Seek(offset, 0);
    if (error == XP_S_OK)
        error = file.Read(head, 2, &got);
    if (got < 2)
        return error != XP_S_OK ? error : XP_E_END_OF_DATA;
    if (head[0] != 0xFF || head[1] != 0xD8)
        return XP_E_IMAGE_DATA;
    int64_t at = offset + 2;
    std::string id(length, '\0');
    for (;;)
    {
        if ((error = file.Seek(at, 0)) != XP_S_OK)
            return error;
        error = file.Read(head, 2, &got);
        if (got < 2)
            return error != XP_S_OK ? error : XP_E_END_OF_DATA;
        if (head[0] != 0xFF)
            return XP_E_IMAGE_ITEM_MISSING;
        if (head[1] == 0xFF) // a fill byte
        {
            ++at;
            continue;
        }
        if (!XpJpegIsSegmentBeforeFrame(head[1]))
            return XP_E_IMAGE_ITEM_MISSING;
        error = file.Read(head + 2, 2, &got);
        if (got < 2)
            return error != XP_S_OK ? error : XP_E_END_OF_DATA;
        const unsigned size = unsigned(head[2]) << 8 | head[3];
        if (size < 2)
            return XP_E_IMAGE_DATA;
        // A segment shorter than the identifier is passed over, as the comparison would otherwise
        // run into the next segment.
        if (head[1] == code && size - 2 >= length)
        {
            if ((error = file.Read(id.data(), length, &got)) != XP_S_OK || got < length)
                return error != XP_S_OK ? error : XP_E_END_OF_DATA;
            if (std::memcmp(id.data(), identifier, length) == 0)
                return XP_S_OK;
        }
        // The size leaves out the two marker bytes: a segment at 2 with size 16 is followed by a
        // marker at 20.
        at += 2 + int64_t(size);
    }
}

XpError XpJpegCreateDecompress(XpAbstractFile& file, XpJpegDecoder* decoder)
{
    std::memset(&decoder->info, 0, sizeof decoder->info);
    const int64_t start = file.Tell();
    const XpError error = XpJpegCheckMarkers(file);
    // The library has to read the SOI itself, so the position goes back before the result is
    // looked at.
    file.Seek(start, 0);
    if (error != XP_S_OK)
        return error;
    InitErrorManager(&decoder->error);
    // Set before creation, which can already raise an error. Creation clears the rest of the
    // struct, so the memory limit and the source can only be set afterwards.
    decoder->info.err = &decoder->error.pub;
    if (!XpJpegGuarded(decoder->error, [decoder] { jpeg_create_decompress(&decoder->info); }))
        return XP_E_IMAGE_DATA;
    decoder->live = true;
    decoder->info.mem->max_memory_to_use = kXpJpegMemoryLimit;
    XpJpegSource& src = decoder->source;
    src.file = &file;
    src.buffer = nullptr;
    src.hitEnd = false;
    src.readError = XP_S_OK;
    src.pub.init_source = InitSource;
    src.pub.fill_input_buffer = FillInputBuffer;
    src.pub.skip_input_data = SkipInputData;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = TermSource;
    src.pub.next_input_byte = nullptr;
    // An empty buffer makes the library's first read call FillInputBuffer, by which time
    // InitSource has allocated the memory.
    src.pub.bytes_in_buffer = 0;
    decoder->info.src = &src.pub;
    return XP_S_OK;
}

XpError XpJpegCreateCompress(XpAbstractFile& file, XpJpegEncoder* encoder)
{
    std::memset(&encoder->info, 0, sizeof encoder->info);
    InitErrorManager(&encoder->error);
    encoder->info.err = &encoder->error.pub;
    if (!XpJpegGuarded(encoder->error, [encoder] { jpeg_create_compress(&encoder->info); }))
        return XP_E_IMAGE_DATA;
    // Set as soon as creation succeeds, so the destructor releases the library's memory on every
    // later path.
    encoder->live = true;
    encoder->info.mem->max_memory_to_use = kXpJpegMemoryLimit;
    XpJpegDestination& dst = encoder->destination;
    dst.file = &file;
    dst.buffer = nullptr;
    dst.writeError = XP_S_OK;
    dst.written = 0;
    dst.pub.init_destination = InitDestination;
    dst.pub.empty_output_buffer = EmptyOutputBuffer;
    dst.pub.term_destination = TermDestination;
    encoder->info.dest = &dst.pub;
    return XP_S_OK;
}

bool XpJpegMarkerIs(const jpeg_saved_marker_ptr marker, int code, const char* identifier,
                    size_t length)
{
    // The length is tested first, which keeps the comparison inside the saved data.
    return marker->marker == code && marker->data_length >= length &&
           std::memcmp(marker->data, identifier, length) == 0;
}
