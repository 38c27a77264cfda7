#include "media/XpMakerNoteReach.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>

#include "foundation/XpAbstractFile.h"
#include "media/XpTiffIo.h"
#include "media/XpTiffTagDataBase.h"

namespace
{

constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeUndefined = 7;
constexpr uint16_t kTypeIfd = 13;
// Makers put a signature of a few bytes before the note's directory; it is looked for
// this far into the note.
constexpr uint32_t kSignatureReach = 20;
// The fewest letters that name a block of a note in front of its directory, and how far
// into the block its directory (behind the name and its padding) is looked for.
constexpr size_t kSmallestBlockName = 4;
constexpr size_t kBlockNameReach = 32;
constexpr uint32_t kMaxEntries = 512;
constexpr int kMaxDepth = 4;
constexpr int kMaxIfds = 64;
// Places looked at as directories, for crafted notes: per way of reading a note, and in
// all the ways one note is tried.
constexpr int kMaxTries = 4096;
constexpr int kMaxTriesPerNote = 4 * kMaxTries;
constexpr size_t kSmallestIfd = 2 + 12 + 4;
constexpr int64_t kTiffHeaderSize = 8;
constexpr size_t kEmptyIfd = 2 + 4;
// More entries than an APP1 segment of 64 KiB can hold.
constexpr uint32_t kMaxSegmentEntries = (65535 - 2 - 4) / 12;
// An empty or unreadable directory is only believed right at the end of the note's
// declared bytes, where cameras put one; anywhere else a few bytes say nothing.
constexpr int64_t kEmptyIfdReach = 256;
// Some cameras write their preview's first byte as 0x02 in place of the 0xFF of its
// start-of-image marker; readers take it as one. Others write 0x00 there: taken only at
// the maker's own preview tags, where nothing else is looked for.
constexpr uint8_t kPreviewFirstBytes[] = {0xFF, 0x02};
constexpr uint8_t kNamedPreviewFirstBytes[] = {0xFF, 0x02, 0x00};
constexpr uint32_t kSmallestPicture = 4; // its start and end markers
// The most entries a maker's directory holds, and counts no value of its own reaches;
// either says the bytes are no directory.
constexpr uint32_t kMaxNoteEntries = 255;
constexpr uint32_t kImplausibleCount = 0xFF000000;

// Where makers keep a preview's start and length in their notes' directories, by the
// first letters of the picture's Make.
struct MakerPreviewTags
{
    const char* make;
    std::vector<std::pair<uint16_t, uint16_t>> tags; // start, length
};
const MakerPreviewTags kMakerPreviewTags[] = {
    {"MINOLTA", {{0x0088, 0x0089}}},
    {"KONICA MINOLTA", {{0x0088, 0x0089}}},
    {"OLYMPUS", {{0x0088, 0x0089}, {0x0102, 0x0103}}},
    {"OM DIGITAL", {{0x0088, 0x0089}, {0x0102, 0x0103}}},
    {"PENTAX", {{0x0004, 0x0003}}},
    {"ASAHI", {{0x0004, 0x0003}}},
    {"RICOH IMAGING", {{0x0004, 0x0003}}},
};

// Notes whose signature names the maker's layout, whatever the Make says (other makers'
// cameras built on the same one).
const MakerPreviewTags kSignaturePreviewTags[] = {
    {"AOC", {{0x0004, 0x0003}}},     // "AOC\0"
    {"PENTAX ", {{0x0004, 0x0003}}}, // "PENTAX \0"
};

std::vector<std::pair<uint16_t, uint16_t>> PreviewTagsOf(std::string_view make, const uint8_t* head,
                                                         size_t length)
{
    for (const MakerPreviewTags& m : kSignaturePreviewTags)
    {
        const size_t n = std::strlen(m.make);
        if (length > n && std::memcmp(head, m.make, n) == 0 && head[n] == 0)
            return m.tags;
    }
    for (const MakerPreviewTags& m : kMakerPreviewTags)
    {
        const std::string_view prefix(m.make);
        if (make.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), make.begin(),
                       [](char a, char b)
                       { return a == std::toupper(static_cast<unsigned char>(b)); }))
            return m.tags;
    }
    return {};
}

// A note that is no directory: "STMN" and three digits, then the preview's offset (from
// the file's first byte) and length as 32-bit numbers at bytes 8 and 12.
constexpr size_t kFixedPreviewHead = 16;
bool IsFixedPreviewNote(const uint8_t* head, size_t length)
{
    return length >= kFixedPreviewHead && std::memcmp(head, "STMN", 4) == 0 &&
           std::all_of(head + 4, head + 7, [](uint8_t c) { return c >= '0' && c <= '9'; });
}

bool StartsAsPicture(const uint8_t soi[2], bool named)
{
    const uint8_t* first =
        named ? std::begin(kNamedPreviewFirstBytes) : std::begin(kPreviewFirstBytes);
    const uint8_t* last = named ? std::end(kNamedPreviewFirstBytes) : std::end(kPreviewFirstBytes);
    return soi[1] == 0xD8 && std::find(first, last, soi[0]) != last;
}

// Values that start at the directory's end, or in place of a next-directory offset the
// maker left out, or after a few bytes of padding.
bool RightBehind(int64_t gap)
{
    return gap >= -4 && gap <= 4;
}

// Walks the directories of one note. Every offset counts from `base`; positions are the
// file's.
class NoteWalker
{
public:
    NoteWalker(XpAbstractFile& file, int64_t tiffHeader, int64_t base, bool bigEndian,
               int64_t noteStart, int64_t noteEnd, int64_t limit,
               const std::vector<std::pair<uint16_t, uint16_t>>& previewTags, int& noteTries)
        : file_(file), fileSize_(XpTiffIo::Size(file)), tiffHeader_(tiffHeader),
          blockStart_(tiffHeader + kTiffHeaderSize), base_(base), bigEndian_(bigEndian),
          noteStart_(noteStart), noteEnd_(noteEnd), limit_(limit), previewTags_(previewTags),
          noteTries_(noteTries)
    {
    }

    // The directory at `at` (reached through the offset at `pointerAt`, -1 for the note's
    // first, which counts from `pointerBase`) and all it reaches; false when the bytes
    // there do not read as a directory of this note counted this way.
    // `markAt`: where the byte-order mark in front of the directory lies, -1 for none.
    bool Directory(int64_t at, int depth, int64_t pointerAt, int64_t pointerBase,
                   std::vector<XpNoteValue>* out, bool badCountAllowed = true, int64_t markAt = -1)
    {
        if (depth > kMaxDepth || ifdCount_ >= kMaxIfds || ++tries_ > kMaxTries ||
            ++noteTries_ > kMaxTriesPerNote || visited_.count(at) != 0 || at < noteStart_)
            return false;
        uint8_t countBytes[2];
        if (XpTiffIo::ReadAt(file_, at, countBytes, 2) != XP_S_OK)
            return false;
        // Some makers put a byte-order mark ("II" or "MM") in front of a sub-directory,
        // whose numbers are then in that order and whose offsets count from the mark (or,
        // failing that, as the note's); no directory holds that many entries.
        if (depth > 0 && markAt < 0 && countBytes[0] == countBytes[1] &&
            (countBytes[0] == 'I' || countBytes[0] == 'M'))
        {
            const bool order = bigEndian_;
            const int64_t noteBase = base_;
            bigEndian_ = countBytes[0] == 'M';
            bool read = false;
            for (const int64_t base : {at, noteBase})
            {
                base_ = base;
                if (!read)
                    read =
                        Directory(at + 2, depth, pointerAt, pointerBase, out, badCountAllowed, at);
            }
            bigEndian_ = order;
            base_ = noteBase;
            if (read)
                return true;
        }
        const uint32_t n = XpTiffIo::Get16(countBytes, bigEndian_);
        if (n == 0 || (n > kMaxSegmentEntries && badCountAllowed))
            return depth > 0 && DirectoryAtNoteEnd(at, n, pointerAt, pointerBase, out);
        const int64_t tableEnd = at + 2 + 12 * int64_t(n) + 4;
        // The note's own directory lies within its declared bytes and holds no more
        // entries than makers write; what it reaches may lie elsewhere.
        if (n > kMaxEntries || (depth == 0 && (tableEnd > noteEnd_ || n > kMaxNoteEntries)))
            return false;
        std::vector<uint8_t> table(12 * n + 4);
        if (XpTiffIo::ReadAt(file_, at + 2, table.data(), table.size()) != XP_S_OK)
            return false;
        const int64_t from = markAt >= 0 ? markAt : at;
        std::vector<XpNoteValue> found = {{{uint64_t(from), uint64_t(at - from) + 2 + table.size()},
                                           pointerAt,
                                           pointerBase - tiffHeader_}};
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!Value(&table[12 * i], at + 2 + 12 * int64_t(i) + 8, at, tableEnd, depth, &found))
                return false;
        }
        visited_.insert(at);
        ++ifdCount_;
        // The maker's own preview tags first: their entries pair with nothing else.
        std::vector<bool> named = FollowNamedPreviews(table.data(), n, at, &found);
        bool pairedBefore = false;
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint8_t* entry = &table[12 * i];
            const int64_t field = at + 2 + 12 * int64_t(i) + 8;
            const bool pairedAfter =
                i + 1 < n && !named[i] && !named[i + 1] && IsPair(entry, entry + 12);
            FollowDirectory(at, entry, field, depth, !pairedBefore && !pairedAfter && !named[i],
                            &found);
            if (pairedAfter)
                FollowPreview(entry, entry + 12, field, &found);
            pairedBefore = pairedAfter;
        }
        const uint32_t next = XpTiffIo::Get32(&table[12 * n], bigEndian_);
        if (next != 0)
            Directory(base_ + next, depth + 1, tableEnd - 4, base_, &found);
        out->insert(out->end(), found.begin(), found.end());
        return true;
    }

    // How far behind the first directory's entry table its nearest value starts (0 when
    // right behind it, as cameras write them); none when every value sits in its entry.
    std::optional<int64_t> FirstValueGap() const { return firstValueGap_; }
    // Directories read: under a wrong base the offsets of sub-directories lead nowhere.
    int Directories() const { return ifdCount_; }

private:
    struct Entry
    {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint32_t field;
        uint64_t size;
    };

    Entry Decode(const uint8_t* entry) const
    {
        Entry e{XpTiffIo::Get16(entry, bigEndian_), XpTiffIo::Get16(entry + 2, bigEndian_),
                XpTiffIo::Get32(entry + 4, bigEndian_), XpTiffIo::Get32(entry + 8, bigEndian_), 0};
        e.size = uint64_t(e.count) * XpTiffTagDataBase::TypeSizeOf(e.type);
        return e;
    }

    bool InNoteReach(int64_t at, uint64_t length) const
    {
        return at >= noteStart_ && fileSize_ >= 0 && uint64_t(at) + length <= uint64_t(fileSize_);
    }

    // Right behind the note's declared bytes cameras leave an empty directory, or point a
    // directory offset at bytes whose count no EXIF segment can hold (readers call it a bad
    // directory). Either reads the same only where those bytes stay: the empty
    // directory's six, or the count's two.
    bool DirectoryAtNoteEnd(int64_t at, uint32_t n, int64_t pointerAt, int64_t pointerBase,
                            std::vector<XpNoteValue>* out)
    {
        const uint64_t length = n == 0 ? kEmptyIfd : 2;
        uint8_t bytes[kEmptyIfd];
        if (at + int64_t(length) <= noteEnd_ || at > noteEnd_ + kEmptyIfdReach ||
            (limit_ > 0 && at + int64_t(length) > limit_) || !InNoteReach(at, length) ||
            XpTiffIo::ReadAt(file_, at, bytes, length) != XP_S_OK)
            return false;
        if (n == 0 && std::any_of(bytes, bytes + kEmptyIfd, [](uint8_t b) { return b != 0; }))
            return false;
        visited_.insert(at);
        out->push_back({{uint64_t(at), length}, pointerAt, pointerBase - tiffHeader_});
        return true;
    }

    // An entry of a known type whose value, when it lies outside the entry, lies inside
    // the file behind the TIFF header and not over the entry table of its directory (nor,
    // for the note's first directory, over the note's signature: some cameras put values
    // before the note, none between its first byte and its directory's end).
    bool Value(const uint8_t* raw, int64_t field, int64_t table, int64_t tableEnd, int depth,
               std::vector<XpNoteValue>* found)
    {
        const Entry e = Decode(raw);
        if (XpTiffTagDataBase::TypeSizeOf(e.type) == 0)
            return false;
        if (e.size <= 4)
            return true;
        const int64_t at = base_ + int64_t(e.field);
        // Some cameras point an entry into the TIFF header itself (readers call the offset
        // suspicious and read the header's bytes): nothing of the note lies there to keep.
        if (base_ == tiffHeader_ && at >= tiffHeader_ && at < blockStart_)
            return true;
        if (at < blockStart_ || fileSize_ < 0 || uint64_t(at) + e.size > uint64_t(fileSize_))
            return false;
        // Some makers leave out the next-directory offset; values then start in its place.
        const int64_t from = depth == 0 ? noteStart_ : table;
        if (at < tableEnd - 4 && at + int64_t(e.size) > from)
            return false;
        // The values of a note's first directory lie in the block it was read from; only a
        // picture (a preview the camera put behind the main one) or a block holding a
        // directory lies beyond. Bytes of a note that is no directory, read as one, point
        // anywhere: into the picture's other segments or its scan, or with counts no value
        // of a segment has.
        if (depth == 0 && ((limit_ > 0 && at + int64_t(e.size) > limit_ && !PictureAt(at, true) &&
                            !EntryTableAt(at, e.size)) ||
                           (e.count & kImplausibleCount) != 0))
            return false;
        if (depth == 0)
            firstValueGap_ = std::min(firstValueGap_.value_or(INT64_MAX), at - tableEnd);
        found->push_back({{uint64_t(at), e.size}, field, base_ - tiffHeader_});
        return true;
    }

    // A single LONG or IFD value, or a block of bytes, that holds a directory of its own.
    // The start of a start and length pair may be one, but is no bad directory's offset.
    void FollowDirectory(int64_t parent, const uint8_t* raw, int64_t field, int depth,
                         bool badCountAllowed, std::vector<XpNoteValue>* found)
    {
        const Entry e = Decode(raw);
        const int64_t at = base_ + int64_t(e.field);
        if (at == parent)
            return;
        if ((e.type == kTypeLong || e.type == kTypeIfd) && e.count == 1)
        {
            Directory(at, depth + 1, field, base_, found, badCountAllowed);
        }
        else if (e.type == kTypeUndefined && e.size >= kSmallestIfd)
        {
            // Some makers count the offsets inside such a block from its own first byte:
            // then its values start right behind its directory that way.
            const int64_t noteBase = base_;
            if (!ValuesRightBehind(at, noteBase) && ValuesRightBehind(at, at))
                base_ = at;
            const bool read = Directory(at, depth + 1, field, noteBase, found, badCountAllowed);
            base_ = noteBase;
            if (!read)
                DirectoryBehindText(at, e.size, depth, field, found, badCountAllowed);
        }
    }

    // Some makers begin such a block with a few bytes of text that name it ("[Camera
    // Info]" and the like, perhaps padded with zeros), and its directory follows. Its
    // offsets count as the note's, or from the block's first byte, or from the directory.
    // Two bytes of text read as a count are far more entries than a directory holds, so
    // only where the text ends can a directory begin.
    bool DirectoryBehindText(int64_t block, uint64_t size, int depth, int64_t field,
                             std::vector<XpNoteValue>* found, bool badCountAllowed)
    {
        uint8_t head[kBlockNameReach];
        const size_t length = size_t(std::min<uint64_t>(size, kBlockNameReach));
        if (XpTiffIo::ReadAt(file_, block, head, length) != XP_S_OK)
            return false;
        size_t text = 0;
        while (text < length && head[text] >= 0x20 && head[text] < 0x7F)
            ++text;
        if (text < kSmallestBlockName)
            return false;
        const int64_t noteBase = base_;
        for (size_t k = text; k <= length && k + kSmallestIfd <= size; ++k)
        {
            if (k > text && head[k - 1] != 0)
                break;
            const int64_t at = block + int64_t(k);
            for (const int64_t base : {block, at})
                if (!ValuesRightBehind(at, base_) && ValuesRightBehind(at, base))
                    base_ = base;
            const bool read =
                Directory(at, depth + 1, field, noteBase, found, badCountAllowed, block);
            base_ = noteBase;
            if (read)
                return true;
        }
        return false;
    }

    // Whether the first out-of-line value of the directory at `at`, its offsets counted
    // from `base`, starts right behind its entry table.
    bool ValuesRightBehind(int64_t at, int64_t base) const
    {
        uint8_t countBytes[2];
        if (XpTiffIo::ReadAt(file_, at, countBytes, 2) != XP_S_OK)
            return false;
        const uint32_t n = XpTiffIo::Get16(countBytes, bigEndian_);
        if (n == 0 || n > kMaxEntries)
            return false;
        std::vector<uint8_t> table(12 * n);
        if (XpTiffIo::ReadAt(file_, at + 2, table.data(), table.size()) != XP_S_OK)
            return false;
        std::optional<int64_t> first;
        for (uint32_t i = 0; i < n; ++i)
        {
            const Entry e = Decode(&table[12 * i]);
            if (e.size > 4)
                first = std::min(first.value_or(INT64_MAX), base + int64_t(e.field));
        }
        return first && RightBehind(*first - (at + 2 + 12 * int64_t(n) + 4));
    }

    // Two LONG entries with neighbouring tags: how cameras give a block's start and
    // length, in either order.
    bool IsPair(const uint8_t* first, const uint8_t* second) const
    {
        const Entry a = Decode(first), b = Decode(second);
        return a.type == kTypeLong && b.type == kTypeLong && a.count == 1 && b.count == 1 &&
               b.tag == a.tag + 1;
    }

    // Such a pair that gives a JPEG picture: how cameras point at a preview.
    void FollowPreview(const uint8_t* first, const uint8_t* second, int64_t firstField,
                       std::vector<XpNoteValue>* found)
    {
        if (!Preview(first, second, firstField, found))
            Preview(second, first, firstField + 12, found);
    }

    bool Preview(const uint8_t* startEntry, const uint8_t* lengthEntry, int64_t field,
                 std::vector<XpNoteValue>* found, bool named = false)
    {
        const Entry start = Decode(startEntry), length = Decode(lengthEntry);
        const int64_t at = base_ + int64_t(start.field);
        if (length.field < kSmallestPicture || !InNoteReach(at, length.field) ||
            !PictureAt(at, named))
            return false;
        found->push_back({{uint64_t(at), length.field}, field, base_ - tiffHeader_});
        return true;
    }

    // Whether the `size` bytes at `at` begin with a directory's entry table: a count a
    // maker writes, and entries of known types, all inside those bytes.
    bool EntryTableAt(int64_t at, uint64_t size) const
    {
        uint8_t countBytes[2];
        if (size < kSmallestIfd || XpTiffIo::ReadAt(file_, at, countBytes, 2) != XP_S_OK)
            return false;
        const uint32_t n = XpTiffIo::Get16(countBytes, bigEndian_);
        if (n == 0 || n > kMaxNoteEntries || 2 + 12 * uint64_t(n) > size)
            return false;
        std::vector<uint8_t> table(12 * n);
        if (XpTiffIo::ReadAt(file_, at + 2, table.data(), table.size()) != XP_S_OK)
            return false;
        for (uint32_t i = 0; i < n; ++i)
            if (XpTiffTagDataBase::TypeSizeOf(Decode(&table[12 * i]).type) == 0)
                return false;
        return true;
    }

    bool PictureAt(int64_t at, bool named) const
    {
        uint8_t soi[2];
        return XpTiffIo::ReadAt(file_, at, soi, 2) == XP_S_OK && StartsAsPicture(soi, named);
    }

    // The previews at the maker's own start and length tags (single LONG entries, wherever
    // they sit in the directory); which entries they took.
    std::vector<bool> FollowNamedPreviews(const uint8_t* table, uint32_t n, int64_t at,
                                          std::vector<XpNoteValue>* found)
    {
        std::vector<bool> named(n, false);
        for (const auto& [startTag, lengthTag] : previewTags_)
        {
            std::optional<uint32_t> start, length;
            for (uint32_t i = 0; i < n; ++i)
            {
                const Entry e = Decode(&table[12 * i]);
                if (e.type != kTypeLong || e.count != 1)
                    continue;
                if (e.tag == startTag)
                    start = i;
                else if (e.tag == lengthTag)
                    length = i;
            }
            if (!start || !length)
                continue;
            named[*start] = named[*length] = true;
            Preview(&table[12 * *start], &table[12 * *length], at + 2 + 12 * int64_t(*start) + 8,
                    found, true);
        }
        return named;
    }

    XpAbstractFile& file_;
    const int64_t fileSize_;
    const int64_t tiffHeader_;
    const int64_t blockStart_;
    int64_t base_;   // the note's, or a block's whose offsets count from its own start
    bool bigEndian_; // of the directory being read
    const int64_t noteStart_;
    const int64_t noteEnd_;
    const int64_t limit_; // file position; 0: none
    const std::vector<std::pair<uint16_t, uint16_t>>& previewTags_;
    std::set<int64_t> visited_;
    std::optional<int64_t> firstValueGap_;
    int ifdCount_ = 0;
    int tries_ = 0;
    int& noteTries_;
};

// A TIFF header of the note's own ("II*\0" or "MM\0*") among its first bytes.
bool FindOwnHeader(const uint8_t* bytes, size_t length, size_t* at, bool* bigEndian)
{
    for (size_t k = 0; k + 8 <= length; ++k)
    {
        const uint8_t* p = bytes + k;
        if ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
            (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42))
        {
            *at = k;
            *bigEndian = p[0] == 'M';
            return true;
        }
    }
    return false;
}

// One way of reading the note, and how well its entries agree with it.
struct Reading
{
    XpNoteWalk walk;
    int directories = 0;
    uint32_t entries = 0;
    int64_t gap = INT64_MAX;
};

// Reads the note the way `r->walk` says (base, order, directory), filling its values and
// how well its entries agree; false when its first directory does not read that way.
// `noteTries` counts the places looked at in all the ways this note is tried.
bool Read(XpAbstractFile& file, int64_t tiffHeader, int& noteTries, Reading* r)
{
    XpNoteWalk* walk = &r->walk;
    const int64_t noteStart = tiffHeader + int64_t(walk->declared.offset);
    const int64_t directory = tiffHeader + int64_t(walk->directory);
    NoteWalker walker(file, tiffHeader, tiffHeader + walk->base, walk->bigEndian, noteStart,
                      noteStart + int64_t(walk->declared.length),
                      walk->limit > 0 ? tiffHeader + int64_t(walk->limit) : 0, walk->previewTags,
                      noteTries);
    std::vector<XpNoteValue> found;
    if (!walker.Directory(directory, 0, -1, tiffHeader + walk->base, &found))
        return false;
    uint8_t count[2] = {};
    XpTiffIo::ReadAt(file, directory, count, 2);
    r->entries = XpTiffIo::Get16(count, walk->bigEndian);
    r->gap = walker.FirstValueGap().value_or(INT64_MAX);
    r->directories = walker.Directories();
    // A count held for a directory that does not read, inside a value reached otherwise,
    // is that value's.
    const auto insideAnother = [&found](const XpNoteValue& v)
    {
        return v.range.length == 2 && std::any_of(found.begin(), found.end(),
                                                  [&v](const XpNoteValue& w)
                                                  {
                                                      return w.range.length > 2 &&
                                                             w.range.offset <= v.range.offset &&
                                                             v.range.End() <= w.range.End();
                                                  });
    };
    walk->values.clear();
    for (const XpNoteValue& v : found)
        if (!insideAnother(v))
            walk->values.push_back({{v.range.offset - uint64_t(tiffHeader), v.range.length},
                                    v.pointerAt < 0 ? -1 : v.pointerAt - tiffHeader,
                                    v.base});
    return true;
}

// A note laid out as a fixed-place preview offset and length: its one value is that
// preview, when the note gives one that lies in the file and reads as a picture.
bool ReadFixedPreview(XpAbstractFile& file, int64_t tiffHeader, XpNoteWalk* walk)
{
    walk->values.clear();
    const int64_t noteStart = tiffHeader + int64_t(walk->declared.offset);
    uint8_t head[kFixedPreviewHead];
    if (walk->declared.length < kFixedPreviewHead ||
        XpTiffIo::ReadAt(file, noteStart, head, sizeof head) != XP_S_OK ||
        !IsFixedPreviewNote(head, sizeof head))
        return false;
    const uint32_t start = XpTiffIo::Get32(head + 8, walk->bigEndian);
    const uint32_t length = XpTiffIo::Get32(head + 12, walk->bigEndian);
    const int64_t fileSize = XpTiffIo::Size(file);
    uint8_t soi[2];
    // The preview lies behind the TIFF header, never over the note.
    if (length < kSmallestPicture || int64_t(start) < tiffHeader + kTiffHeaderSize ||
        fileSize < 0 || int64_t(start) + int64_t(length) > fileSize ||
        (int64_t(start) < noteStart + int64_t(walk->declared.length) &&
         int64_t(start) + int64_t(length) > noteStart) ||
        XpTiffIo::ReadAt(file, start, soi, 2) != XP_S_OK || !StartsAsPicture(soi, true))
        return false;
    walk->values.push_back({{uint64_t(int64_t(start) - tiffHeader), length},
                            int64_t(walk->declared.offset) + 8,
                            -tiffHeader});
    return true;
}

// The better of two readings: more directories read (a wrong base leads sub-directory
// offsets astray), then more entries, then values that start right behind the directory,
// as cameras write them (a wrong base shifts them all by the same distance), then the
// earlier: offsets from the TIFF header, as most makers count them.
bool Better(const Reading& a, const Reading& b)
{
    if (a.directories != b.directories)
        return a.directories > b.directories;
    if (a.entries != b.entries)
        return a.entries > b.entries;
    return RightBehind(a.gap) && !RightBehind(b.gap);
}

} // namespace

std::vector<XpByteRange> XpNoteWalk::Ranges() const
{
    std::vector<XpByteRange> ranges = {declared};
    for (const XpNoteValue& v : values)
        ranges.push_back(v.range);
    return ranges;
}

XpNoteWalk XpMakerNoteReach::Walk(XpAbstractFile& file, int64_t tiffHeader, bool bigEndian,
                                  uint32_t noteOffset, uint32_t noteLength, uint64_t limit,
                                  std::string_view make)
{
    XpNoteWalk none;
    none.declared = {noteOffset, noteLength};
    none.bigEndian = bigEndian;
    none.limit = limit;
    const int64_t noteStart = tiffHeader + int64_t(noteOffset);
    const size_t probe = std::min<size_t>(noteLength, kSignatureReach + 8);
    std::vector<uint8_t> head(probe);
    if (probe < kSmallestIfd || XpTiffIo::ReadAt(file, noteStart, head.data(), probe) != XP_S_OK)
        return none;
    none.previewTags = PreviewTagsOf(make, head.data(), probe);
    // A note that is no directory is never read as one.
    if (IsFixedPreviewNote(head.data(), probe))
    {
        XpNoteWalk fixed = none;
        fixed.layout = XpNoteLayout::FixedPreview;
        ReadFixedPreview(file, tiffHeader, &fixed);
        return fixed;
    }
    size_t own = 0;
    bool ownBigEndian = false;
    if (FindOwnHeader(head.data(), probe, &own, &ownBigEndian))
    {
        Reading r{none};
        r.walk.base = int64_t(noteOffset) + int64_t(own);
        r.walk.bigEndian = ownBigEndian;
        r.walk.directory = uint64_t(r.walk.base) + XpTiffIo::Get32(&head[own + 4], ownBigEndian);
        int noteTries = 0;
        return Read(file, tiffHeader, noteTries, &r) ? r.walk : none;
    }
    // The directory follows the maker's signature, on an even offset within the declared
    // bytes. Its offsets count from the TIFF header or from the note's first byte, and its
    // numbers are in the block's byte order or the other; the reading its own entries
    // agree with best is the note's.
    std::optional<Reading> best;
    int noteTries = 0;
    for (uint32_t k = 0; k <= kSignatureReach && k + kSmallestIfd <= noteLength; k += 2)
    {
        for (const bool order : {bigEndian, !bigEndian})
        {
            for (const int64_t base : {int64_t(0), int64_t(noteOffset)})
            {
                Reading r{none};
                r.walk.base = base;
                r.walk.bigEndian = order;
                r.walk.directory = uint64_t(noteOffset) + k;
                if (Read(file, tiffHeader, noteTries, &r) && (!best || Better(r, *best)))
                    best = r;
            }
        }
    }
    return best ? best->walk : none;
}

XpNoteWalk XpMakerNoteReach::Rewalk(XpAbstractFile& file, int64_t tiffHeader,
                                    const XpNoteWalk& source)
{
    Reading r{source};
    r.walk.values.clear();
    if (source.layout == XpNoteLayout::FixedPreview)
    {
        if (source.Walked())
            ReadFixedPreview(file, tiffHeader, &r.walk);
        return r.walk;
    }
    int noteTries = 0;
    if (source.Walked() && !Read(file, tiffHeader, noteTries, &r))
        r.walk.values.clear();
    return r.walk;
}

namespace
{

// The bytes of a range with the note's own offsets inside it blanked out.
bool MaskedBytes(XpAbstractFile& file, int64_t header, const XpByteRange& range,
                 const std::vector<int64_t>& pointers, std::vector<uint8_t>* bytes)
{
    bytes->resize(size_t(range.length));
    if (XpTiffIo::ReadAt(file, header + int64_t(range.offset), bytes->data(), bytes->size()) !=
        XP_S_OK)
        return false;
    for (const int64_t p : pointers)
    {
        if (p >= int64_t(range.offset) && p + 4 <= int64_t(range.End()))
            std::fill_n(bytes->begin() + (p - int64_t(range.offset)), 4, 0);
    }
    return true;
}

std::vector<int64_t> PointersOf(const XpNoteWalk& walk)
{
    std::vector<int64_t> pointers;
    for (const XpNoteValue& v : walk.values)
        if (v.pointerAt >= 0)
            pointers.push_back(v.pointerAt);
    return pointers;
}

} // namespace

bool XpMakerNoteReach::SameValues(XpAbstractFile& a, int64_t headerA, const XpNoteWalk& walkA,
                                  XpAbstractFile& b, int64_t headerB, const XpNoteWalk& walkB)
{
    if (walkA.values.size() != walkB.values.size() || !(walkA.declared == walkB.declared))
        return false;
    const std::vector<int64_t> pointersA = PointersOf(walkA), pointersB = PointersOf(walkB);
    std::vector<uint8_t> left, right;
    // The note's own bytes: its signature and whatever no directory covers.
    if (!MaskedBytes(a, headerA, walkA.declared, pointersA, &left) ||
        !MaskedBytes(b, headerB, walkB.declared, pointersB, &right) || left != right)
        return false;
    for (size_t i = 0; i < walkA.values.size(); ++i)
    {
        const XpNoteValue &va = walkA.values[i], &vb = walkB.values[i];
        if (va.range.length != vb.range.length ||
            !MaskedBytes(a, headerA, va.range, pointersA, &left) ||
            !MaskedBytes(b, headerB, vb.range, pointersB, &right) || left != right)
            return false;
    }
    return true;
}
