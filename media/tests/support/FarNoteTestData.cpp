/*
 * Builds a JPEG around an EXIF block that is laid out front to back in one growing buffer: TIFF
 * header, IFD0, Exif IFD, then a maker note from one of four builders. A builder appends
 * directories and values and records the ranges it wrote, the declared note first, because that
 * range's length becomes the note's count. Offsets are patched once their target's place is known.
 * When the target lies behind the primary picture, the JPEG is encoded once to measure the
 * distance and again with the offset filled in, which works only if both encodings have the same
 * length.
 */
#include "FarNoteTestData.h"

#include <gtest/gtest.h>

#include "JpegTestData.h"
#include "TiffTestData.h"

namespace
{

constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4, kUndefined = 7, kIfd = 13;

// One directory entry; `bytes` are its values in the block's byte order. A value longer
// than four bytes goes right behind the directory, unless it is placed `later`.
struct Field
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> bytes;
    // Matters only for values longer than four bytes: Directory leaves the offset zero, and the
    // caller has to set it with Value, Point or a patch.
    bool later = false;
};

// Appends to one buffer and fills in offsets afterwards. Positions it returns count from the
// buffer's start, whatever `base` is; only the offsets written into fields are relative to `base`.
class Layout
{
public:
    explicit Layout(bool bigEndian) : big(bigEndian), b(bigEndian) {}

    size_t Size() const { return b.Size(); }
    TiffBytes& Bytes() { return b; }

    std::vector<uint8_t> Shorts(std::initializer_list<uint16_t> values) const
    {
        // A scratch buffer in the same byte order. One short 6 becomes 06 00 or 00 06, and
        // Directory pads behind it, so the value stays at the front of its field as TIFF requires.
        TiffBytes t(big);
        for (uint16_t v : values)
            t.U16(v);
        return t.Bytes();
    }
    std::vector<uint8_t> Longs(std::initializer_list<uint32_t> values) const
    {
        TiffBytes t(big);
        for (uint32_t v : values)
            t.U32(v);
        return t.Bytes();
    }
    static std::vector<uint8_t> Text(const std::string& text, size_t count)
    {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        // Pads with NULs or cuts to `count`: "D4322" with 6 gains its terminator, "0100" with 4
        // gets none.
        bytes.resize(count, 0);
        return bytes;
    }

    // Writes a directory whose offsets count from `base`; gives each entry's value field.
    std::vector<size_t> Directory(size_t base, const std::vector<Field>& fields)
    {
        b.U16(uint16_t(fields.size()));
        std::vector<size_t> at;
        for (const Field& f : fields)
        {
            b.U16(f.tag).U16(f.type).U32(f.count);
            // Tag, type and count take eight bytes, so this is where the value field starts; the
            // count sits four bytes before it, which BuildFarNoteFile relies on.
            at.push_back(b.Size());
            // A longer value leaves four zero bytes here, which Value overwrites with the offset.
            std::vector<uint8_t> inline4 = f.bytes.size() <= 4 ? f.bytes : std::vector<uint8_t>();
            inline4.resize(4, 0);
            b.Raw(inline4);
        }
        b.U32(0);
        // A second pass, because long values start only after the whole table: 2 + 12 * n + 4
        // bytes, so 42 for three entries.
        for (size_t i = 0; i < fields.size(); ++i)
        {
            if (fields[i].bytes.size() > 4 && !fields[i].later)
                Value(base, at[i], fields[i].bytes);
        }
        return at;
    }

    // Appends a value (even-padded) and points the field at it; gives its range.
    XpByteRange Value(size_t base, size_t field, const std::vector<uint8_t>& bytes)
    {
        const size_t at = Point(base, field);
        b.Raw(bytes);
        if (b.Size() % 2 != 0)
            b.U8(0);
        // The pad byte is left out of the range: a 9-byte text at an even place takes ten bytes
        // but is reported as nine.
        return {at, bytes.size()};
    }

    // Points the field at what is appended next.
    size_t Point(size_t base, size_t field)
    {
        // Call this directly before appending the target, since anything written in between would
        // become the target instead. The returned position is absolute, while the patched offset
        // counts from `base`.
        b.Patch32(field, uint32_t(b.Size() - base));
        return b.Size();
    }

private:
    bool big;
    TiffBytes b;
};

struct Note
{
    std::vector<std::pair<std::string, XpByteRange>> reached;
    size_t previewField = 0; // a field to point at the preview behind the picture, or 0
};

// "OLYMP\0\2\0" and a directory of four entries: the count covers these 62 bytes only.
// Type 2 ("OLYMPUS\0" and the byte order) counts its offsets from the note's first byte.
Note OlympusNote(Layout& l, const FarNoteSpec& spec, size_t previewLength)
{
    // The note's directory comes first and its values and sub-directories after it, so everything
    // but header and directory falls outside the count. The 62 bytes are 8 + 2 + 4 * 12 + 4; the
    // twelve-byte type 2 header makes it 66.
    const size_t start = l.Size();
    const bool type2 = spec.kind == FarNote::OffsetsFromNoteStart;
    const size_t base = type2 ? start : 0;
    if (type2)
        l.Bytes().Text(spec.bigEndian ? std::string("OLYMPUS\0MM\0\3", 12)
                                      : std::string("OLYMPUS\0II\3\0", 12));
    else
        l.Bytes().Text(std::string("OLYMP\0\2\0", 8));
    // The bytes given for the two `later` entries only mark them as longer than four bytes; what
    // the file holds is written by the Value calls below.
    const auto main = l.Directory(base, {{0x0200, kLong, 3, l.Longs({0, 0, 0}), true},
                                         {0x0207, kAscii, 6, Layout::Text("D4322", 6), true},
                                         {0x2010, kIfd, 1, {}},
                                         {0x2020, kIfd, 1, {}}});
    Note note;
    // Has to be measured before the first Value call, or the values would count as part of the
    // declared note.
    note.reached.push_back({"maker note", {start, l.Size() - start}});
    note.reached.push_back({"SpecialMode", l.Value(base, main[0], l.Longs({0, 1, 0}))});
    note.reached.push_back({"CameraType", l.Value(base, main[1], Layout::Text("D4322", 6))});
    const size_t equipment = l.Point(base, main[2]);
    // The serial number's entry has no bytes yet, so its field stays zero until Value appends the
    // text. The Equipment range is therefore just the directory, 2 + 2 * 12 + 4 = 30 bytes.
    const auto eq = l.Directory(
        base, {{0x0000, kUndefined, 4, Layout::Text("0100", 4)}, {0x0101, kAscii, 32, {}, true}});
    note.reached.push_back({"Equipment", {equipment, l.Size() - equipment}});
    note.reached.push_back(
        {"SerialNumber",
         l.Value(base, eq[1], Layout::Text("BHP512345                      ", 32))});
    const size_t settings = l.Point(base, main[3]);
    const bool hasPreview = spec.kind == FarNote::PreviewAfterPicture;
    const auto cs = l.Directory(base, {{0x0000, kUndefined, 4, Layout::Text("0100", 4)},
                                       {0x0100, kLong, 1, l.Longs({hasPreview ? 1u : 0u})},
                                       {0x0101, kLong, 1, l.Longs({0})},
                                       {0x0102, kLong, 1, l.Longs({uint32_t(previewLength)})}});
    note.reached.push_back({"CameraSettings", {settings, l.Size() - settings}});
    // cs[2] is the value field of entry 0x0101. The preview lies outside the EXIF block, so its
    // offset stays zero until BuildFarNoteFile knows the length of the encoded picture.
    if (hasPreview)
        note.previewField = cs[2];
    return note;
}

// "Nikon\0\2\x10\0\0" and the note's own TIFF header, from which its offsets count.
Note NikonNote(Layout& l, const FarNoteSpec& spec, const std::string& preview)
{
    const size_t start = l.Size();
    l.Bytes().Text(std::string("Nikon\0\2\x10\0\0", 10));
    // Taken before the header is written, because the offsets count from the header's first byte
    // and not from the "Nikon" text.
    const size_t base = l.Size();
    l.Bytes().Header();
    // These three entries are common to all Nikon kinds, so index 3 below is the sub-directory
    // pointer in either branch. The eight-byte text of 0x0004 is not `later`, so it lies inside
    // the declared note.
    std::vector<Field> fields = {{0x0001, kUndefined, 4, Layout::Text("0210", 4)},
                                 {0x0002, kShort, 2, l.Shorts({0, 100})},
                                 {0x0004, kAscii, 8, Layout::Text("FINE   ", 8)}};
    const bool previewBehind = spec.kind == FarNote::PreviewBehind;
    if (previewBehind)
        fields.push_back({0x0011, kLong, 1, {}});
    else
        fields.insert(fields.end(),
                      {{0x0e10, kLong, 1, {}}, {0x0e22, kShort, 4, l.Shorts({0, 0, 0, 0}), true}});
    const auto main = l.Directory(base, fields);
    Note note;
    note.reached.push_back({"maker note", {start, l.Size() - start}});
    if (previewBehind)
    {
        // The preview directory and then the picture are appended behind the measured note, with
        // offsets still counted from the note's own header.
        const size_t ifd = l.Point(base, main[3]);
        const auto p = l.Directory(base, {{0x0103, kShort, 1, l.Shorts({6})},
                                          {0x0201, kLong, 1, {}},
                                          {0x0202, kLong, 1, l.Longs({uint32_t(preview.size())})}});
        note.reached.push_back({"PreviewIFD", {ifd, l.Size() - ifd}});
        note.reached.push_back(
            {"preview", l.Value(base, p[1], std::vector<uint8_t>(preview.begin(), preview.end()))});
        return note;
    }
    // The bit depths go in ahead of the scan directory, which leaves that directory as the last
    // thing in the EXIF block.
    note.reached.push_back({"NEFBitDepth", l.Value(base, main[4], l.Shorts({8, 8, 8, 0}))});
    const size_t scan = l.Point(base, main[3]);
    // An empty directory still takes six bytes, a zero entry count and a zero link, so its range
    // is not empty. The other branch's range also takes in the "Positive" text behind its entries.
    if (spec.kind == FarNote::EmptyIfdAtEnd)
        l.Directory(base, {});
    else
        l.Directory(base, {{0x0002, kAscii, 9, Layout::Text("Positive", 9)},
                           {0x0041, kShort, 1, l.Shorts({8})}});
    note.reached.push_back({"scan IFD", {scan, l.Size() - scan}});
    return note;
}

// "SONY DSC " and three zero bytes, then a directory whose entry 0x2001 points at a block
// elsewhere (patched in once its place is known), or whose CreativeStyle is the text at
// `before`, ahead of the note.
Note SonyNote(Layout& l, const std::string& block, const XpByteRange& before)
{
    const size_t start = l.Size();
    l.Bytes().Text(std::string("SONY DSC \0\0\0", 12));
    std::vector<Field> fields = {{0x0102, kLong, 1, l.Longs({2})},
                                 {0x1003, kLong, 4, l.Longs({0, 0, 0, 0})}};
    // Optional entries are added in ascending tag order, as TIFF asks. With two entries ahead of
    // it, 0x2001 is main[2]; 0xb020 comes last, so main.back() finds it whether or not 0x2001 is
    // there.
    if (!block.empty())
        fields.push_back({0x2001, kUndefined, uint32_t(block.size()), {}, true});
    fields.push_back({0xb000, kShort, 2, l.Shorts({0x0102, 0x0304})});
    fields.push_back({0xb001, kShort, 1, l.Shorts({294})});
    if (before.length != 0)
        fields.push_back({0xb020, kAscii, uint32_t(before.length), {}, true});
    const auto main = l.Directory(0, fields);
    Note note;
    note.reached.push_back({"maker note", {start, l.Size() - start}});
    if (!block.empty())
        note.previewField = main[2];
    if (before.length != 0)
    {
        // Nothing is appended for this value: the field is pointed back at text already in the
        // block. The offset needs no adjustment, as this note's offsets count from the TIFF
        // header.
        l.Bytes().Patch32(main.back(), uint32_t(before.offset));
        note.reached.push_back({"CreativeStyle", before});
    }
    return note;
}

// A directory of two entries, the second a block of bytes holding a directory whose
// offsets count from the block's start; the note declares its bytes up to four bytes
// short of that directory's value.
Note BlockNote(Layout& l)
{
    // The fixed numbers add up as follows. The outer directory takes 2 + 2 * 12 + 4 = 30 bytes, so
    // the block starts at start + 30. Its own directory takes 2 + 12 + 4 = 18, so the value, at
    // offset 18 within the block, is at start + 48 and ends at start + 56, four past the declared
    // 52. Changing an entry means changing all of them.
    const size_t start = l.Size();
    TiffBytes& b = l.Bytes();
    b.U16(2).InlineEntry(0x0001, kUndefined, 4, {'0', '1', '0', '0'});
    b.Entry(0xfc05, kUndefined, 18, uint32_t(start + 30)).U32(0);
    b.U16(1).Entry(0x0001, kAscii, 8, 18).U32(0);
    b.Text(std::string("SERIAL1", 8));
    Note note;
    note.reached.push_back({"maker note", {start, 52}});
    note.reached.push_back({"SubIFD5", {start + 30, 18}});
    note.reached.push_back({"its value", {start + 48, 8}});
    return note;
}

std::string SegmentOf(const TiffBytes& block)
{
    return std::string("Exif\0\0", 6) + std::string(block.Bytes().begin(), block.Bytes().end());
}

} // namespace

// Offsets in `reached` count from the TIFF header, so a range's place in the JPEG is tiffHeader
// plus its offset.
FarNoteFile BuildFarNoteFile(const FarNoteSpec& spec)
{
    FarNoteFile file;
    if (spec.preview.empty())
    {
        JpegSpec small;
        small.width = 32;
        small.height = 24;
        small.seed = 9;
        file.preview = EncodeJpeg(small);
    }
    else
    {
        file.preview = spec.preview;
    }
    const bool olympus = spec.kind == FarNote::SubIfdsBehind ||
                         spec.kind == FarNote::PreviewAfterPicture ||
                         spec.kind == FarNote::OffsetsFromNoteStart;
    const bool sony =
        spec.kind == FarNote::PreviewInMultiPicture || spec.kind == FarNote::ValueBeforeNote;
    // Filled before the note is built, because SonyNote writes the block's size into the entry's
    // count.
    if (spec.kind == FarNote::PreviewInMultiPicture)
    {
        // A camera's preview block: a header of its own, then the picture.
        file.makerBlock = std::string(32, '\x11') + file.preview;
    }
    Layout l(spec.bigEndian);
    l.Bytes().Header();
    const auto ifd0 = l.Directory(0, {{271, kAscii, 0, {}},
                                      {272, kAscii, 0, {}},
                                      {306, kAscii, 20, Layout::Text("2009:03:07 14:05:09", 20)},
                                      {34665, kLong, 1, {}}});
    // Make and model are patched in below: their lengths differ per maker.
    const bool kodak = spec.kind == FarNote::BlockRelativeValue;
    const std::string make = olympus ? "OLYMPUS IMAGING CORP."
                             : sony  ? "SONY"
                             : kodak ? "EASTMAN KODAK COMPANY"
                                     : "NIKON";
    const std::string model = olympus ? "FE370,X880,C575"
                              : sony  ? "ILCE-6000"
                              : kodak ? "KODAK Z1012 IS DIGITAL CAMERA"
                                      : "COOLPIX P6000";
    // The count field lies four bytes before the value field. Value always stores an offset, so
    // each text must exceed four bytes with its NUL; "SONY" just does, with five.
    l.Bytes().Patch32(ifd0[0] - 4, uint32_t(make.size() + 1));
    l.Bytes().Patch32(ifd0[1] - 4, uint32_t(model.size() + 1));
    l.Value(0, ifd0[0], Layout::Text(make, make.size() + 1));
    l.Value(0, ifd0[1], Layout::Text(model, model.size() + 1));
    const size_t exifAt = l.Point(0, ifd0[3]);
    // DateTimeOriginal's text lies right behind the Exif IFD's three entries.
    const XpByteRange dateTimeOriginal = {exifAt + 2 + 3 * 12 + 4, 20};
    const auto exif = l.Directory(0, {{36864, kUndefined, 4, Layout::Text("0221", 4)},
                                      {36867, kAscii, 20, Layout::Text("2009:03:07 14:05:09", 20)},
                                      {37500, kUndefined, 0, {}}});
    // A `noteAt` below the current size adds no padding, so the note never overlaps the Exif IFD's
    // values.
    l.Bytes().PadTo(std::max<size_t>(l.Size(), spec.noteAt));
    const size_t noteStart = l.Point(0, exif[2]);
    const XpByteRange sonyBefore =
        spec.kind == FarNote::ValueBeforeNote ? dateTimeOriginal : XpByteRange{};
    Note note = olympus ? OlympusNote(l, spec, file.preview.size())
                : sony  ? SonyNote(l, file.makerBlock, sonyBefore)
                : kodak ? BlockNote(l)
                        : NikonNote(l, spec, file.preview);
    // Declares only the first range as the note; what the builder appended after measuring it
    // stays reachable through offsets alone.
    l.Bytes().Patch32(exif[2] - 4, uint32_t(note.reached[0].second.length));
    EXPECT_EQ(note.reached[0].second.offset, noteStart);
    file.reached = note.reached;

    JpegSpec picture;
    picture.jfif = spec.jfif;
    picture.markers = {{0xE1, SegmentOf(l.Bytes())}};
    if (spec.kind == FarNote::PreviewInMultiPicture)
    {
        // The block lies in a comment of the multi-picture image behind the primary one.
        JpegSpec dependent;
        dependent.seed = 7;
        dependent.markers = {{0xFE, file.makerBlock}};
        const std::string image = EncodeJpeg(dependent);
        file.jpeg = BuildMpFile(picture, {image}, {0x00010002u});
        file.tiffHeader = int64_t(file.jpeg.find(std::string("Exif\0\0", 6)) + 6);
        // Searching for the whole block, its 32 leading bytes included, gives the block's start
        // and not that of the picture inside it.
        const size_t at = file.jpeg.rfind(file.makerBlock);
        const uint32_t offset = uint32_t(at - size_t(file.tiffHeader));
        l.Bytes().Patch32(note.previewField, offset);
        picture.markers = {{0xE1, SegmentOf(l.Bytes())}};
        const std::string again = BuildMpFile(picture, {image}, {0x00010002u});
        // The patch replaces four bytes in place. Were the length to change, the offset measured
        // in the first build would no longer fit the second.
        EXPECT_EQ(again.size(), file.jpeg.size());
        file.jpeg = again;
        file.reached.push_back({"preview block", {offset, file.makerBlock.size()}});
        return file;
    }
    file.jpeg = EncodeJpeg(picture);
    file.tiffHeader = int64_t(file.jpeg.find(std::string("Exif\0\0", 6)) + 6);
    // The same two-step build as above, with the preview appended after the second encoding.
    if (note.previewField != 0)
    {
        // The preview follows the picture's end on an even place.
        const size_t at = (file.jpeg.size() + 1) & ~size_t(1);
        const uint32_t offset = uint32_t(at - size_t(file.tiffHeader));
        l.Bytes().Patch32(note.previewField, offset);
        picture.markers = {{0xE1, SegmentOf(l.Bytes())}};
        const std::string again = EncodeJpeg(picture);
        EXPECT_EQ(again.size(), file.jpeg.size());
        file.jpeg = again;
        file.jpeg.resize(at, '\0');
        file.jpeg += file.preview;
        file.reached.push_back({"preview", {offset, file.preview.size()}});
    }
    return file;
}
