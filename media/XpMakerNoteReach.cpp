#include "media/XpMakerNoteReach.h"

#include <algorithm>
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
constexpr uint32_t kMaxEntries = 512;
constexpr int kMaxDepth = 4;
constexpr int kMaxIfds = 64;
constexpr int kMaxTries = 4096; // places looked at as directories, for crafted notes
constexpr size_t kSmallestIfd = 2 + 12 + 4;

// Walks the directories of one note. Every offset counts from `base`: the TIFF header
// for most notes, the note's own TIFF header for notes that carry one.
class NoteWalker
{
public:
    NoteWalker(XpAbstractFile& file, int64_t base, bool bigEndian, int64_t noteStart,
               int64_t noteEnd)
        : file(file), fileSize(XpTiffIo::Size(file)), base(base), bigEndian(bigEndian),
          noteStart(noteStart), noteEnd(noteEnd)
    {
    }

    // The ranges (file positions) of the directory at `at` and of all it reaches; false
    // when the bytes there do not look like a directory of this note.
    bool Directory(int64_t at, int depth, std::vector<XpByteRange>* out)
    {
        if (depth > kMaxDepth || ifdCount >= kMaxIfds || ++tries > kMaxTries ||
            visited.count(at) != 0 || at < noteStart)
            return false;
        uint8_t countBytes[2];
        if (XpTiffIo::ReadAt(file, at, countBytes, 2) != XP_S_OK)
            return false;
        const uint32_t n = XpTiffIo::Get16(countBytes, bigEndian);
        // The note's own directory lies within its declared bytes; what it reaches may not.
        if (n == 0 || n > kMaxEntries || (depth == 0 && at + 2 + 12 * int64_t(n) + 4 > noteEnd))
            return false;
        std::vector<uint8_t> table(12 * n + 4);
        if (XpTiffIo::ReadAt(file, at + 2, table.data(), table.size()) != XP_S_OK)
            return false;
        std::vector<XpByteRange> found = {{uint64_t(at), 2 + table.size()}};
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!Value(&table[12 * i], &found))
                return false;
        }
        visited.insert(at);
        ++ifdCount;
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint8_t* entry = &table[12 * i];
            FollowDirectory(at, entry, depth, &found);
            if (i + 1 < n)
                FollowPreview(entry, entry + 12, &found);
        }
        const uint32_t next = XpTiffIo::Get32(&table[12 * n], bigEndian);
        if (next != 0)
            Directory(base + next, depth + 1, &found);
        out->insert(out->end(), found.begin(), found.end());
        return true;
    }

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
        Entry e{XpTiffIo::Get16(entry, bigEndian), XpTiffIo::Get16(entry + 2, bigEndian),
                XpTiffIo::Get32(entry + 4, bigEndian), XpTiffIo::Get32(entry + 8, bigEndian), 0};
        e.size = uint64_t(e.count) * XpTiffTagDataBase::TypeSizeOf(e.type);
        return e;
    }

    bool InNoteReach(int64_t at, uint64_t length) const
    {
        return at >= noteStart && fileSize >= 0 && uint64_t(at) + length <= uint64_t(fileSize);
    }

    // An entry of a known type whose value, when it lies outside the entry, lies inside
    // the file and not before the note.
    bool Value(const uint8_t* raw, std::vector<XpByteRange>* found) const
    {
        const Entry e = Decode(raw);
        if (XpTiffTagDataBase::TypeSizeOf(e.type) == 0)
            return false;
        if (e.size <= 4)
            return true;
        const int64_t at = base + int64_t(e.field);
        if (!InNoteReach(at, e.size))
            return false;
        found->push_back({uint64_t(at), e.size});
        return true;
    }

    // A single LONG or IFD value, or a block of bytes, that holds a directory of its own.
    void FollowDirectory(int64_t parent, const uint8_t* raw, int depth,
                         std::vector<XpByteRange>* found)
    {
        const Entry e = Decode(raw);
        int64_t at = -1;
        if ((e.type == kTypeLong || e.type == kTypeIfd) && e.count == 1)
            at = base + int64_t(e.field);
        else if (e.type == kTypeUndefined && e.size >= kSmallestIfd)
            at = base + int64_t(e.field);
        if (at >= 0 && at != parent)
            Directory(at, depth + 1, found);
    }

    // Two LONG entries with neighbouring tags that give a JPEG picture's start and
    // length: how cameras point at a preview.
    void FollowPreview(const uint8_t* first, const uint8_t* second, std::vector<XpByteRange>* found)
    {
        const Entry start = Decode(first), length = Decode(second);
        if (start.type != kTypeLong || length.type != kTypeLong || start.count != 1 ||
            length.count != 1 || length.tag != start.tag + 1 || length.field == 0)
            return;
        const int64_t at = base + int64_t(start.field);
        uint8_t soi[2];
        if (!InNoteReach(at, length.field) || XpTiffIo::ReadAt(file, at, soi, 2) != XP_S_OK ||
            soi[0] != 0xFF || soi[1] != 0xD8)
            return;
        found->push_back({uint64_t(at), length.field});
    }

    XpAbstractFile& file;
    const int64_t fileSize;
    const int64_t base;
    const bool bigEndian;
    const int64_t noteStart;
    const int64_t noteEnd;
    std::set<int64_t> visited;
    int ifdCount = 0;
    int tries = 0;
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

} // namespace

std::vector<XpByteRange> XpMakerNoteReach::Find(XpAbstractFile& file, int64_t tiffHeader,
                                                bool bigEndian, uint32_t noteOffset,
                                                uint32_t noteLength)
{
    const std::vector<XpByteRange> declared = {{noteOffset, noteLength}};
    const int64_t noteStart = tiffHeader + int64_t(noteOffset);
    const int64_t noteEnd = noteStart + int64_t(noteLength);
    const size_t probe = std::min<size_t>(noteLength, kSignatureReach + 8);
    std::vector<uint8_t> head(probe);
    if (probe < kSmallestIfd || XpTiffIo::ReadAt(file, noteStart, head.data(), probe) != XP_S_OK)
        return declared;
    std::vector<XpByteRange> found;
    size_t own = 0;
    bool ownBigEndian = false;
    if (FindOwnHeader(head.data(), probe, &own, &ownBigEndian))
    {
        const int64_t base = noteStart + int64_t(own);
        NoteWalker walker(file, base, ownBigEndian, noteStart, noteEnd);
        if (!walker.Directory(base + XpTiffIo::Get32(&head[own + 4], ownBigEndian), 0, &found))
            return declared;
    }
    else
    {
        // The directory follows the maker's signature, on an even offset within the
        // declared bytes; the first place that holds one is the note's.
        bool any = false;
        for (uint32_t k = 0; !any && k <= kSignatureReach && k + kSmallestIfd <= noteLength; k += 2)
        {
            NoteWalker walker(file, tiffHeader, bigEndian, noteStart, noteEnd);
            any = walker.Directory(noteStart + k, 0, &found);
        }
        if (!any)
            return declared;
    }
    std::vector<XpByteRange> reach = declared;
    for (const XpByteRange& r : found)
        reach.push_back({r.offset - uint64_t(tiffHeader), r.length});
    return reach;
}
