/*
 * Edits dates, orientation, maker fields and the GPS pointer of a TIFF block directly in the file,
 * without moving anything outside IFD0. The editing functions read byte order and IFD0 into a
 * Block, look up the entry, mostly through XpTiffInPlaceFindEntry, and overwrite it with data of
 * the same size. Longer values are written at the position found, while values of up to four bytes
 * sit in the entry itself and are reached by its index. No state is kept between calls, so each
 * edit reads the header again.
 */
#include "media/XpTiffInPlace.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/XpAbstractFile.h"
#include "media/XpTiffIo.h"
#include "media/XpTiffTagDataBase.h"
#include "media/XpTiffTagManager.h"

namespace
{

constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagDateTimeOriginal = 36867;
constexpr uint16_t kTagMakerPreview = 8193;
constexpr uint16_t kTagMakerValue = 8194;
constexpr uint16_t kTagMakerDate = 12288;
constexpr uint32_t kMaxIfd0Entries = 1000;
constexpr size_t kDateBytes = 20;
// XpTiffInPlaceSetMakerPreview takes no header position and works only on a block that starts
// here.
constexpr int64_t kJpegHeaderPos = 12;

// The block's byte order and IFD0, read by the tag manager's header reader.
struct Block
{
    int64_t headerPos = 0;
    bool bigEndian = false;
    // Used as a position in the file, whereas offsets stored inside the block count from headerPos
    // and need it added.
    int64_t ifd0 = 0;

    bool Read(XpAbstractFile& file, int64_t pos)
    {
        XpTiffTagManager header;
        headerPos = pos;
        if (!header.ReadHeader(file, pos, &ifd0))
            return false;
        bigEndian = header.IsBigEndian();
        return true;
    }
};

bool Usable(XpAbstractFile& file, int64_t ifdPos)
{
    // Asks for the two count bytes and at least one byte more. Position 0 passes, so callers that
    // use 0 for "no IFD" must test for it first.
    return ifdPos >= 0 && ifdPos + 2 < XpTiffIo::Size(file);
}

bool Read16(XpAbstractFile& file, int64_t pos, bool bigEndian, uint16_t* value)
{
    uint8_t b[2];
    if (XpTiffIo::ReadAt(file, pos, b, 2) != XP_S_OK)
        return false;
    *value = XpTiffIo::Get16(b, bigEndian);
    return true;
}

bool Read32(XpAbstractFile& file, int64_t pos, bool bigEndian, uint32_t* value)
{
    uint8_t b[4];
    if (XpTiffIo::ReadAt(file, pos, b, 4) != XP_S_OK)
        return false;
    *value = XpTiffIo::Get32(b, bigEndian);
    return true;
}

int64_t EntryPos(int64_t ifdPos, int index)
{
    // An IFD is a 2-byte count, entries of 12 bytes and a 4-byte offset of the next IFD. With 3
    // entries at position 20, entry 1 is at 34, and index 3 gives 58, where the next offset lies.
    return ifdPos + 2 + 12 * int64_t(index);
}

// The position of the IFD that follows, 0 when there is none or it cannot be read.
int64_t NextIfd(XpAbstractFile& file, const Block& block, int64_t ifdPos)
{
    uint16_t n = 0;
    uint32_t offset = 0;
    if (!Read16(file, ifdPos, block.bigEndian, &n) ||
        !Read32(file, EntryPos(ifdPos, n), block.bigEndian, &offset))
        return 0;
    return offset != 0 ? block.headerPos + int64_t(offset) : 0;
}

// The 19-character EXIF date and its NUL; false for a date that has no such text.
bool DateText(const XpDateTime& time, char text[kDateBytes])
{
    if (!time.IsValid())
        return false;
    const XpStringA formatted = XpTiffFormatDateTime(time);
    // The length must be exact: the copy below takes 20 bytes including the NUL, and the fields it
    // goes to have just that size.
    if (formatted.GetLength() != int(kDateBytes) - 1)
        return false;
    std::memcpy(text, formatted.GetString(), kDateBytes);
    return true;
}

int64_t Find(XpAbstractFile& file, const Block& block, int64_t ifdPos, uint16_t tag, uint16_t type,
             uint16_t alternativeType, uint32_t minCount, uint32_t maxCount, bool noBoundsCheck,
             int* index = nullptr)
{
    return XpTiffInPlaceFindEntry(file, ifdPos, block.bigEndian, block.headerPos, tag, type,
                                  alternativeType, minCount, maxCount, noBoundsCheck, index);
}

int64_t FindExifIfd(XpAbstractFile& file, const Block& block)
{
    // The entry's value is itself an offset, so the position that Find returns is already where
    // the EXIF IFD starts.
    return Find(file, block, block.ifd0, XP_TAG_EXIF_IFD, XP_TIFF_LONG, XP_TIFF_IFD, 1, 1, false);
}

XpError UpdateDate(XpAbstractFile& file, const Block& block, int64_t ifdPos, const char* text,
                   int64_t* next)
{
    *next = 0;
    if (!Usable(file, ifdPos))
        return XP_E_IMAGE_DATA;
    // Only a field of exactly 20 bytes is accepted, so the new text fills it and touches nothing
    // behind it.
    const int64_t at =
        Find(file, block, ifdPos, kTagDateTime, XP_TIFF_ASCII, 0, kDateBytes, kDateBytes, false);
    if (at == 0)
        return XP_E_IMAGE_ITEM_MISSING;
    if (XpError error = XpTiffIo::OverwriteAt(file, at, text, kDateBytes, true); error != XP_S_OK)
        return error;
    *next = NextIfd(file, block, ifdPos);
    return XP_S_OK;
}

// Counts the quarter turns counter-clockwise that an orientation stands for; kByTurns in RotateIfd
// is the reverse table, and the two must be changed together. The mirrored values 2, 4, 5 and 7
// count as 0 turns.
int TurnsOf(uint16_t orientation)
{
    switch (orientation)
    {
    case 3:
        return 2;
    case 6:
        return 3;
    case 8:
        return 1;
    default:
        return 0;
    }
}

XpError RotateIfd(XpAbstractFile& file, const Block& block, int64_t ifdPos, int quarterTurns,
                  int64_t* next)
{
    *next = 0;
    if (!Usable(file, ifdPos))
        return XP_E_IMAGE_DATA;
    int index = 0;
    // The bounds check is off because the orientation sits in the entry and the "position" made
    // from it means nothing. Big-endian orientation 6 would read as offset 393216. Only the index
    // is used.
    if (Find(file, block, ifdPos, kTagOrientation, XP_TIFF_SHORT, 0, 1, 1, true, &index) == 0)
        return XP_E_IMAGE_ITEM_MISSING;
    const int64_t field = EntryPos(ifdPos, index) + 8;
    uint16_t current = 0;
    if (!Read16(file, field, block.bigEndian, &current))
        return XP_E_IMAGE_DATA;
    static const uint16_t kByTurns[4] = {1, 8, 3, 6};
    // The second + 4 and % 4 bring negative turns into 0 to 3. Orientation 6 turned by 1 gives 3 +
    // 1 = 4, so 0 and orientation 1; orientation 1 turned by -1 gives 3 and orientation 6.
    const int turns = ((quarterTurns + TurnsOf(current)) % 4 + 4) % 4;
    uint8_t bytes[2];
    XpTiffIo::Put16(bytes, kByTurns[turns], block.bigEndian);
    if (XpError error = XpTiffIo::OverwriteAt(file, field, bytes, 2, true); error != XP_S_OK)
        return error;
    *next = NextIfd(file, block, ifdPos);
    return XP_S_OK;
}

bool Overlaps(int64_t start, uint64_t length, int64_t otherStart, uint64_t otherLength)
{
    // Both ranges exclude their end, so ranges that merely touch do not overlap: 10 bytes at 20
    // and a range starting at 30 are apart.
    return start < otherStart + int64_t(otherLength) && otherStart < start + int64_t(length);
}

XpError Zero(XpAbstractFile& file, int64_t pos, uint64_t length)
{
    const std::vector<uint8_t> zeros(length, 0);
    return XpTiffIo::OverwriteAt(file, pos, zeros.data(), length, false);
}

// Overwrites a GPS directory that nothing points to any more with zeros: its values
// first, then its count, entries and next offset. Nothing moves, and bytes that would
// lie outside the file or inside IFD0 (kept: `keepPos`, `keepLength`) are left alone.
XpError WipeIfd(XpAbstractFile& file, const Block& block, int64_t ifdPos, int64_t keepPos,
                uint64_t keepLength)
{
    uint16_t n = 0;
    if (!Read16(file, ifdPos, block.bigEndian, &n))
        return XP_S_OK;
    const uint64_t dirLength = 2 + 12 * uint64_t(n) + 4;
    // IFD0 has just been rewritten, so a GPS offset that leads into it must not cause it to be
    // cleared.
    if (Overlaps(ifdPos, dirLength, keepPos, keepLength))
        return XP_S_OK;
    for (int i = 0; i < n; ++i)
    {
        uint8_t entry[12];
        if (XpTiffIo::ReadAt(file, EntryPos(ifdPos, i), entry, sizeof entry) != XP_S_OK)
            break;
        const uint64_t length =
            uint64_t(XpTiffIo::Get32(entry + 4, block.bigEndian)) *
            XpTiffTagDataBase::TypeSizeOf(XpTiffIo::Get16(entry + 2, block.bigEndian));
        // Works only while the directory is intact, as its entries hold the offsets; that is why
        // the directory is cleared last.
        const int64_t valuePos =
            block.headerPos + int64_t(XpTiffIo::Get32(entry + 8, block.bigEndian));
        // Values of up to 4 bytes lie in the entry and go with the directory. Three rationals take
        // 3 * 8 = 24 bytes and are cleared at their own place.
        if (length <= 4 || !XpTiffIo::Fits(file, valuePos, length) ||
            Overlaps(valuePos, length, keepPos, keepLength))
            continue;
        if (XpError error = Zero(file, valuePos, length); error != XP_S_OK)
            return error;
    }
    // A directory at the very end of the file may lack its 4-byte next offset; then only the count
    // and entries are cleared.
    const uint64_t inFile = XpTiffIo::Fits(file, ifdPos, dirLength) ? dirLength : dirLength - 4;
    if (!XpTiffIo::Fits(file, ifdPos, inFile))
        return XP_S_OK;
    if (XpError error = Zero(file, ifdPos, inFile); error != XP_S_OK)
        return error;
    return file.Flush();
}

// The maker's own MakerNote: where its IFD starts, or why there is none.
enum class MakerNote
{
    Own,
    Foreign,
    LeftAlone,
    Missing
};

MakerNote FindMakerNote(XpAbstractFile& file, const Block& block, int64_t* ifdPos)
{
    const int64_t exif = FindExifIfd(file, block);
    if (exif == 0)
        return MakerNote::Missing;
    int index = 0;
    const int64_t note =
        Find(file, block, exif, XP_TAG_MAKER_NOTE, XP_TIFF_UNDEFINED, 0, 5, 65536, false, &index);
    if (note == 0)
        return MakerNote::Missing;
    *ifdPos = note;
    // The header is looked at only when the note is long enough to hold it.
    uint32_t count = 0;
    // Find has checked only that the note has 5 bytes or more, so its count is read again through
    // the index before 12 bytes are taken as a header.
    uint8_t header[12];
    if (!Read32(file, EntryPos(exif, index) + 4, block.bigEndian, &count) ||
        count < sizeof header || XpTiffIo::ReadAt(file, note, header, sizeof header) != XP_S_OK)
        return MakerNote::Foreign;
    if (header[0] != 'V' || header[1] != 'E')
        return MakerNote::Foreign;
    // The byte is compared as signed: 1 to 127 leave the note alone, while 0 and 128 to 255 go on
    // as Own.
    if (static_cast<int8_t>(header[10]) > 0)
        return MakerNote::LeftAlone;
    *ifdPos = note + 12;
    return MakerNote::Own;
}

int64_t FindMakerDate(XpAbstractFile& file, const Block& block, int64_t makerIfd)
{
    // At least 72 bytes are required because the check reads that many, and the date text takes
    // bytes 6 to 25 of them.
    return Find(file, block, makerIfd, kTagMakerDate, XP_TIFF_UNDEFINED, 0, 72, 0x40000000, false);
}

// Compares without regard to ASCII case and stops at a NUL common to both, so bytes behind the end
// of the text do not count.
bool SameDateText(const uint8_t* a, const uint8_t* b)
{
    for (size_t i = 0; i < kDateBytes; ++i)
    {
        const int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
        const int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
    return true;
}

} // namespace

// Returns base plus the entry's value field for the first entry that meets all conditions, or 0
// for none. An entry with the right tag but a wrong type, count or position is passed over, so a
// later duplicate can still be found. `index` is set only on success.
int64_t XpTiffInPlaceFindEntry(XpAbstractFile& file, int64_t ifdPos, bool bigEndian, int64_t base,
                               uint16_t tag, uint16_t type, uint16_t alternativeType,
                               uint32_t minCount, uint32_t maxCount, bool noBoundsCheck, int* index)
{
    uint16_t n = 0;
    if (!Read16(file, ifdPos, bigEndian, &n))
        return 0;
    for (int i = 0; i < n; ++i)
    {
        uint8_t entry[12];
        if (XpTiffIo::ReadAt(file, EntryPos(ifdPos, i), entry, sizeof entry) != XP_S_OK)
            return 0;
        if (XpTiffIo::Get16(entry, bigEndian) != tag)
            continue;
        const uint16_t entryType = XpTiffIo::Get16(entry + 2, bigEndian);
        const uint32_t count = XpTiffIo::Get32(entry + 4, bigEndian);
        const int64_t position = base + int64_t(XpTiffIo::Get32(entry + 8, bigEndian));
        const uint64_t length = uint64_t(count) * XpTiffTagDataBase::TypeSizeOf(entryType);
        // A value of length 0 is tested as one byte, so its offset must still lie inside the file.
        if (!noBoundsCheck && !XpTiffIo::Fits(file, position, length == 0 ? 1 : length))
            continue;
        if (count < minCount || count > maxCount)
            continue;
        if (entryType != type && (alternativeType == 0 || entryType != alternativeType))
            continue;
        if (index)
            *index = i;
        return position;
    }
    return 0;
}

XpError XpTiffInPlaceSetDateTime(XpAbstractFile& file, int64_t headerPos, const XpDateTime& time,
                                 bool touchFile)
{
    char text[kDateBytes];
    if (!DateText(time, text))
        return XP_E_INVALID_ARG;
    bool makerMatched = false;
    // Must come before UpdateDate: it compares the maker's date with the old DateTime, and once
    // that is overwritten the two would no longer agree.
    XpTiffInPlaceCheckMakerNoteDate(file, headerPos, &makerMatched);
    Block block;
    if (!block.Read(file, headerPos))
        return XP_E_IMAGE_DATA;
    int64_t ifd1 = 0, ignored = 0;
    XpError result = UpdateDate(file, block, block.ifd0, text, &ifd1);
    if (result == XP_S_OK && ifd1 != 0)
    {
        const XpError second = UpdateDate(file, block, ifd1, text, &ignored);
        // IFD1 may lack a date, but IFD0 may not. Another error from IFD1 is returned although
        // IFD0 already holds the new date.
        if (second != XP_S_OK && second != XP_E_IMAGE_ITEM_MISSING)
            result = second;
    }
    if (result != XP_S_OK)
        return result;
    // The maker's copy follows only if it agreed with DateTime before the edit, and the outcome of
    // this write does not change the result.
    if (makerMatched)
        XpTiffInPlaceWriteMakerNoteDate(file, headerPos, time);
    if (touchFile)
        file.SetTimes(nullptr, &time, nullptr);
    return XP_S_OK;
}

XpError XpTiffInPlaceSetDateTimeOriginal(XpAbstractFile& file, int64_t headerPos,
                                         const XpDateTime& time)
{
    char text[kDateBytes];
    if (!DateText(time, text))
        return XP_E_INVALID_ARG;
    Block block;
    if (!block.Read(file, headerPos) || !Usable(file, block.ifd0))
        return XP_E_IMAGE_DATA;
    const int64_t exif = FindExifIfd(file, block);
    // Having no EXIF IFD or no such field counts as success with nothing written, unlike in
    // XpTiffInPlaceSetDateTime, where IFD0 must have its field.
    if (exif == 0)
        return XP_S_OK;
    const int64_t at = Find(file, block, exif, kTagDateTimeOriginal, XP_TIFF_ASCII, 0, kDateBytes,
                            kDateBytes, false);
    if (at == 0)
        return XP_S_OK;
    return XpTiffIo::OverwriteAt(file, at, text, kDateBytes, true);
}

XpError XpTiffInPlaceRotateOrientation(XpAbstractFile& file, int64_t headerPos, int quarterTurns)
{
    Block block;
    if (!block.Read(file, headerPos))
        return XP_E_IMAGE_DATA;
    int64_t ifd1 = 0, ignored = 0;
    XpError result = RotateIfd(file, block, block.ifd0, quarterTurns, &ifd1);
    // RotateIfd sets this only after it has succeeded, so a failure in IFD0 leaves IFD1 unturned
    // and the two stay in step.
    if (ifd1 != 0)
    {
        const XpError second = RotateIfd(file, block, ifd1, quarterTurns, &ignored);
        if (second != XP_S_OK && second != XP_E_IMAGE_ITEM_MISSING)
            result = second;
    }
    return result;
}

XpError XpTiffInPlaceRemoveGPSPointer(XpAbstractFile& file, int64_t headerPos)
{
    Block block;
    if (!block.Read(file, headerPos) || !Usable(file, block.ifd0))
        return XP_E_IMAGE_DATA;
    uint16_t n = 0;
    if (!Read16(file, block.ifd0, block.bigEndian, &n))
        return XP_E_IMAGE_DATA;
    // The count comes from the file; this limit keeps the buffer below at 12006 bytes or less.
    if (n > kMaxIfd0Entries)
        return XP_E_IMAGE_DATA;
    if (n == 0)
        return XP_S_OK;
    // Count, entries and next offset: 2 + 12 * n + 4 bytes, which is 30 for two entries.
    const size_t length = 12 * size_t(n) + 6;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[length]);
    if (!buffer)
        return XP_E_OUT_OF_MEMORY;
    if (XpError error = XpTiffIo::ReadAt(file, block.ifd0, buffer.get(), length); error != XP_S_OK)
        return error;

    // From the last entry to the first, so removals do not disturb the walk; the entries
    // behind and the next-IFD offset move forward, the last 12 bytes keep their contents.
    std::vector<int64_t> gpsDirectories;
    uint16_t remaining = n;
    for (int i = n - 1; i >= 0; --i)
    {
        uint8_t* entry = buffer.get() + 2 + 12 * size_t(i);
        if (XpTiffIo::Get16(entry, block.bigEndian) != XP_TAG_GPS_IFD)
            continue;
        // Only a pointer with a count of 1 is followed to its directory; an entry with another
        // count is removed without that.
        if (XpTiffIo::Get32(entry + 4, block.bigEndian) == 1)
            gpsDirectories.push_back(block.headerPos +
                                     int64_t(XpTiffIo::Get32(entry + 8, block.bigEndian)));
        // Moves everything behind the entry, next offset included. With two entries and i = 0 that
        // is 30 - 14 = 16 bytes: entry 1 and the offset.
        std::memmove(entry, entry + 12, length - (2 + 12 * size_t(i) + 12));
        --remaining;
    }
    if (remaining == n)
        return XP_S_OK;
    XpTiffIo::Put16(buffer.get(), remaining, block.bigEndian);
    // IFD0 is written before the directories are wiped, so a failure in between leaves an
    // unreferenced directory and not a pointer to zeros.
    if (XpError error = XpTiffIo::OverwriteAt(file, block.ifd0, buffer.get(), length, false);
        error != XP_S_OK)
        return error;
    for (int64_t directory : gpsDirectories)
    {
        if (XpError error = WipeIfd(file, block, directory, block.ifd0, length); error != XP_S_OK)
            return error;
    }
    return XP_S_OK;
}

XpError XpTiffInPlaceSetMakerPreview(XpAbstractFile& file, uint32_t offset, uint32_t length)
{
    Block block;
    if (!block.Read(file, kJpegHeaderPos) || !Usable(file, block.ifd0))
        return XP_E_IMAGE_DATA;
    int64_t makerIfd = 0;
    if (FindMakerNote(file, block, &makerIfd) != MakerNote::Own)
        return XP_S_OK;
    int index = 0;
    // Accepts any count from 0 and skips the bounds check, because the old count and offset are
    // about to be replaced and need not be valid.
    if (Find(file, block, makerIfd, kTagMakerPreview, XP_TIFF_UNDEFINED, 0, 0, 0x40000000, true,
             &index) == 0)
        return XP_S_OK;
    uint8_t bytes[8];
    XpTiffIo::Put32(bytes, length, block.bigEndian);
    XpTiffIo::Put32(bytes + 4, offset, block.bigEndian);
    // From byte 4 of the entry on come the count and then the value field, so length and offset
    // are replaced in one write.
    return XpTiffIo::OverwriteAt(file, EntryPos(makerIfd, index) + 4, bytes, sizeof bytes, true);
}

XpError XpTiffInPlaceSetMakerNoteValue(XpAbstractFile& file, int64_t headerPos, uint32_t value,
                                       bool requireHeader)
{
    Block block;
    if (!block.Read(file, headerPos) || !Usable(file, block.ifd0))
        return XP_E_IMAGE_DATA;
    int64_t makerIfd = 0;
    switch (FindMakerNote(file, block, &makerIfd))
    {
    case MakerNote::Missing:
        return XP_E_IMAGE_ITEM_MISSING;
    case MakerNote::LeftAlone:
        return XP_S_OK;
    case MakerNote::Foreign:
        // Without requireHeader the search goes on with the note read as an IFD from its first
        // byte.
        if (requireHeader)
            return XP_E_IMAGE_ITEM_MISSING;
        break;
    case MakerNote::Own:
        break;
    }
    int index = 0;
    if (Find(file, block, makerIfd, kTagMakerValue, XP_TIFF_LONG, 0, 1, 1, true, &index) == 0)
        return XP_E_IMAGE_ITEM_MISSING;
    uint8_t bytes[4];
    XpTiffIo::Put32(bytes, value, block.bigEndian);
    // One LONG fits into the entry, so it is written at byte 8 of the entry and not at the
    // position Find returned.
    return XpTiffIo::OverwriteAt(file, EntryPos(makerIfd, index) + 8, bytes, sizeof bytes, true);
}

XpError XpTiffInPlaceWriteMakerNoteDate(XpAbstractFile& file, int64_t headerPos,
                                        const XpDateTime& time)
{
    char text[kDateBytes];
    if (!DateText(time, text))
        return XP_E_INVALID_ARG;
    Block block;
    int64_t makerIfd = 0;
    if (!block.Read(file, headerPos) || !Usable(file, block.ifd0) ||
        FindMakerNote(file, block, &makerIfd) != MakerNote::Own)
        return XP_E_IMAGE_ITEM_MISSING;
    const int64_t data = FindMakerDate(file, block, makerIfd);
    if (data == 0)
        return XP_E_IMAGE_ITEM_MISSING;
    // The text starts 6 bytes into the data and ends at byte 26, within the 72 that FindMakerDate
    // asks for.
    return XpTiffIo::OverwriteAt(file, data + 6, text, kDateBytes, false);
}

// The return value tells whether a maker date could be read, and `matches` whether it equals
// DateTime. A missing or unreadable DateTime gives true with `matches` false.
bool XpTiffInPlaceCheckMakerNoteDate(XpAbstractFile& file, int64_t headerPos, bool* matches)
{
    *matches = false;
    Block block;
    int64_t makerIfd = 0;
    if (!block.Read(file, headerPos) || !Usable(file, block.ifd0) ||
        FindMakerNote(file, block, &makerIfd) != MakerNote::Own)
        return false;
    const int64_t data = FindMakerDate(file, block, makerIfd);
    uint8_t makerBytes[72];
    if (data == 0 || XpTiffIo::ReadAt(file, data, makerBytes, sizeof makerBytes) != XP_S_OK)
        return false;
    const int64_t dateTime = Find(file, block, block.ifd0, kTagDateTime, XP_TIFF_ASCII, 0,
                                  kDateBytes, kDateBytes, false);
    uint8_t dateBytes[kDateBytes];
    if (dateTime == 0 || XpTiffIo::ReadAt(file, dateTime, dateBytes, sizeof dateBytes) != XP_S_OK)
        return true;
    *matches = SameDateText(dateBytes, makerBytes + 6);
    return true;
}
