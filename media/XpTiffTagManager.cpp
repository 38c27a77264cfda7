/*
 * Reads a TIFF/Exif block into a tree of image file directories, answers questions about that tree
 * and writes it back. Loading checks the eight-byte header, then a parser follows the chain of
 * top-level IFDs, descends into sub-IFDs, and records a fault wherever the tree stops short. Any
 * recorded fault clears the complete flag, and an incomplete tree is refused for storing. Storing
 * first normalizes and measures the tree, then takes one of two ways: a plain sequential writer,
 * or a planner that keeps a foreign maker note at its original offset. For that second way the
 * bytes the note reaches must be gathered from the source file between loading and storing.
 */
#include "media/XpTiffTagManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/XpAbstractFile.h"
#include "media/TExifTag.h"
#include "media/XpTiffIo.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/icc_profile.h"

namespace
{

// Looked for while parsing an IFD that has a maker header: the entry's raw value field and count
// become the manager's preview offset and length.
constexpr uint16_t kTagMakerPreview = 8193;
constexpr uint16_t kTagMakerDate = 12288;
constexpr uint16_t kTagMakerVariant = 4096;
constexpr uint16_t kTagMake = 271;
constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagColorSpace = 40961;
constexpr uint16_t kTagIccProfile = 34675;

// Nine text bytes and three zeros. The row index in the table below is the header kind kept in
// makerHeaderKind, so the rows must keep their order.
constexpr size_t kMakerHeaderSize = 12;
const uint8_t kMakerHeaders[2][kMakerHeaderSize] = {
    {'V', 'E', 'M', 'O', ' ', 'D', 'S', 'C', ' ', 0, 0, 0},
    {'V', 'E', 'M', 'O', ' ', 'C', 'A', 'M', ' ', 0, 0, 0},
};

// A crafted block must not make parsing exponential, recurse without end or allocate
// far more than it holds: every IFD is parsed at most once per load, nesting is bounded,
// and so are the number of IFDs and the bytes of values read.
constexpr int kMaxDepth = 16;
constexpr int kMaxIfds = 1024;
// The value budget of a load is twice the file size plus this. A file of 10,000 bytes may have
// 20,000 + 1,048,576 = 1,068,576 bytes of out-of-line values read, so overlapping values in an
// honest file still pass.
constexpr uint64_t kValueSlack = 1 << 20;

// Compares all twelve bytes, zeros included, so the caller must have read a full header before
// asking.
int RecognisedMakerHeader(const uint8_t* bytes)
{
    for (int kind = 0; kind < 2; ++kind)
    {
        if (std::memcmp(bytes, kMakerHeaders[kind], kMakerHeaderSize) == 0)
            return kind;
    }
    return -1;
}

// Passes a null IFD through as null, which lets the manager's getters be chained without checks
// between them. The type test must come before the cast: a maker note kept as plain bytes has the
// same tag but is not an XpTiffTagDataIFD, and yields null here.
XpTiffTagIFD* FirstChildOf(const XpTiffTagIFD* ifd, uint16_t tag)
{
    if (!ifd)
        return nullptr;
    XpTiffTagDataBase* entry = ifd->FindTag(tag, false);
    if (!entry || entry->GetType() != XP_TIFF_IFD_POINTER)
        return nullptr;
    return static_cast<XpTiffTagDataIFD*>(entry)->GetChild(0);
}

// The IFD itself is normalized before its entries are walked, because Normalize may reorder them
// and changes the state of pointer entries. Sizes and offsets are to be computed after this has
// run, since both writers go by the entry order it leaves.
void NormalizeTree(XpTiffTagIFD& ifd)
{
    ifd.Normalize();
    for (size_t i = 0; i < ifd.GetEntryCount(); ++i)
    {
        XpTiffTagDataBase* entry = ifd.GetEntry(i);
        if (entry->GetType() != XP_TIFF_IFD_POINTER)
            continue;
        auto* pointer = static_cast<XpTiffTagDataIFD*>(entry);
        for (size_t c = 0; c < pointer->GetChildCount(); ++c)
            NormalizeTree(*pointer->GetChild(c));
    }
}

// An entry's value bytes in the block's byte order, unpadded.
std::vector<uint8_t> EncodedData(const XpTiffTagDataBase& entry, bool bigEndian)
{
    // Values are held in little-endian order, so only a big-endian block needs swapping. The swap
    // works on a copy and goes unit by unit; the entry stays as it was.
    const uint32_t length = entry.GetDataSize();
    std::vector<uint8_t> data(entry.GetBytes(), entry.GetBytes() + length);
    if (bigEndian)
        XpTiffIo::SwapUnits(data.data(), length, entry.GetSwapUnit());
    return data;
}

// This becomes the count of the UNDEFINED maker note entry in both writers, so it must equal the
// bytes they really put out for the note. The sum is 32-bit; Store relies on GetStoreSize having
// measured the tree in 64 bits first.
uint32_t MakerBlockSize(const XpTiffTagDataIFD& pointer)
{
    uint32_t size = 0;
    for (size_t c = 0; c < pointer.GetChildCount(); ++c)
        size += pointer.GetChild(c)->GetSize(true);
    return size;
}

// How a sub-IFD is named in a fault's way to it; a list of offsets adds the index.
std::string ChildName(const std::string& parent, uint16_t tag, uint32_t index, uint32_t count)
{
    // A single Exif pointer under IFD0 gives "IFD0/Exif"; the second of three sub-image offsets
    // gives "IFD0/SubIFD[1]". ForgetFaultsUnder matches on exactly these "/" and "[" separators,
    // so the two must change together.
    std::string name = parent + "/";
    switch (tag)
    {
    case XP_TAG_EXIF_IFD:
        name += "Exif";
        break;
    case XP_TAG_GPS_IFD:
        name += "GPS";
        break;
    case XP_TAG_INTEROP_IFD:
        name += "Interop";
        break;
    case XP_TAG_SUB_IFDS:
        name += "SubIFD";
        break;
    case XP_TAG_MAKER_NOTE:
        name += "MakerNote";
        break;
    case XP_TAG_MAKER_SUB_IFD:
        name += "MakerSubIFD";
        break;
    default:
        name += "Tag" + std::to_string(tag);
        break;
    }
    return count > 1 ? name + "[" + std::to_string(index) + "]" : name;
}

// A read that fell short ran into the block's end; any other failure is the file's.
XpTiffTagFaultKind FaultOf(XpError error)
{
    return error == XP_E_END_OF_DATA ? XpTiffTagFaultKind::Outside
                                     : XpTiffTagFaultKind::ReadFailure;
}

// Folds only A to Z, independent of the locale. Testing one side for the NUL is enough: the folded
// characters are equal at that point, and no other byte folds to zero.
bool EqualNoCaseAscii(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char ca = static_cast<unsigned char>(*a),
                            cb = static_cast<unsigned char>(*b);
        const int la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const int lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb)
            return false;
        if (ca == 0)
            return true;
    }
}

} // namespace

// ---- parsing -------------------------------------------------------------------------

class XpTiffTagManager::Parser
{
public:
    // The budget is computed from the member fileSize, which therefore has to stay declared before
    // valueBudget. A negative size from a failing file counts as zero.
    Parser(XpTiffTagManager& manager, XpAbstractFile& file, int64_t base, int mode)
        : manager(manager), file(file), base(base), mode(mode), fileSize(XpTiffIo::Size(file)),
          valueBudget(2 * uint64_t(std::max<int64_t>(fileSize, 0)) + kValueSlack)
    {
    }

    // Parses the chain of top-level IFDs from IFD0's position.
    // IFD0 is always parsed (even when the header's offset 0 puts it on the header);
    // a next-IFD offset of 0 ends the chain.
    void ParseChain(int64_t position)
    {
        // The test stands at the end so that the first position is parsed even when it is 0.
        do
        {
            if (visited.count(position) != 0)
                break; // a chain that loops back ends; every IFD on it was read
            auto* ifd = new XpTiffTagIFD;
            const std::string name = "IFD" + std::to_string(manager.rootEntry->GetChildCount());
            // The IFD joins the root before it is parsed. ParseChildren compares it with the
            // root's first child to recognise IFD0, and when parsing fails the entries read so far
            // stay visible in the tree.
            manager.rootEntry->AddChild(ifd);
            int64_t next = 0;
            if (!ParseIfd(*ifd, position, 0, &next, name))
            {
                // A broken IFD ends the chain, because its next-IFD offset was not reached. The
                // IFDs before it stay usable for reading, but CanStore will refuse the tree.
                manager.complete = false;
                break;
            }
            position = next;
        } while (position != 0);
    }

private:
    // What ParseEntries learns about the maker note of one IFD, handed on to ParseChildren and,
    // for the Exif IFD, back up to the parent's ParseChildren.
    struct MakerInfo
    {
        bool pointer = false;
        int kind = -1;              // recognised header, -1 when none
        uint32_t foreignOffset = 0; // where a note kept as plain bytes began, 0 when none
    };

    // Notes the first place the tree stops short at; always false, for the caller to return.
    bool Fail(const std::string& ifd, int entry, int tag, XpTiffTagFaultKind kind)
    {
        // The manager's single fault keeps the first failure, while the list collects each one in
        // the order met. ForgetFaultsUnder later rebuilds the first from the front of the list.
        if (manager.fault.kind == XpTiffTagFaultKind::None)
            manager.fault = XpTiffTagFault{kind, ifd, entry, tag};
        manager.faults.push_back(XpTiffTagFault{kind, ifd, entry, tag});
        return false;
    }

    // Each IFD must pass here before a byte of it is read. Positions are absolute and, for a
    // recognised maker note, lie behind its header. Top-level IFDs have depth 0, so depths 0 to 16
    // are accepted; a refused position is neither remembered nor counted.
    bool Claim(int64_t position, int depth, const std::string& name)
    {
        if (visited.count(position) != 0)
            return Fail(name, XpTiffTagFault::kNoEntry, XpTiffTagFault::kNoTag,
                        XpTiffTagFaultKind::Revisited);
        if (depth > kMaxDepth || ifdCount >= kMaxIfds)
            return Fail(name, XpTiffTagFault::kNoEntry, XpTiffTagFault::kNoTag,
                        XpTiffTagFaultKind::Limit);
        visited.insert(position);
        ++ifdCount;
        return true;
    }

    // Reads tag, type and count, the first eight of an entry's twelve bytes. On failure the
    // outputs are untouched, which is why the caller reports such an entry without a tag.
    XpError ReadEntryHead(int64_t at, uint16_t* tag, uint16_t* type, uint32_t* count)
    {
        uint8_t head[8];
        if (XpError error = XpTiffIo::ReadAt(file, at, head, sizeof head); error != XP_S_OK)
            return error;
        *tag = XpTiffIo::Get16(head, manager.bigEndian);
        *type = XpTiffIo::Get16(head + 2, manager.bigEndian);
        *count = XpTiffIo::Get32(head + 4, manager.bigEndian);
        return XP_S_OK;
    }

    // None when the entry's value may be read.
    XpTiffTagFaultKind Plausible(uint16_t type, uint32_t count)
    {
        // Judges an entry before anything is allocated for its value. A type of unknown size is
        // refused first, as the length depends on it.
        const uint32_t typeSize = XpTiffTagDataBase::TypeSizeOf(type);
        if (typeSize == 0)
            return XpTiffTagFaultKind::UnknownType;
        // Multiplied in 64 bits so that a huge count cannot wrap round to a small length. The
        // comparison needs no offset: a value longer than everything from the block's start to the
        // file's end cannot fit wherever it is said to lie.
        const uint64_t length = uint64_t(count) * typeSize;
        if (uint64_t(std::max<int64_t>(base, 0)) + length >
            uint64_t(std::max<int64_t>(fileSize, 0)))
            return XpTiffTagFaultKind::Outside;
        // Values of up to four bytes sit in the entry itself and cost no budget. Two SHORTs (4
        // bytes) are free, three (6 bytes) are charged. The charge is made before the value is
        // read and is not given back if reading fails.
        if (length > 4)
        {
            if (length > valueBudget)
                return XpTiffTagFaultKind::Limit;
            valueBudget -= length;
        }
        return XpTiffTagFaultKind::None;
    }

    // Reads four bytes in the block's byte order. It serves for an entry's value field and equally
    // for the next-IFD offset behind the last entry.
    XpError ReadField(int64_t fieldPos, uint32_t* value)
    {
        uint8_t field[4];
        if (XpError error = XpTiffIo::ReadAt(file, fieldPos, field, 4); error != XP_S_OK)
            return error;
        *value = XpTiffIo::Get32(field, manager.bigEndian);
        return XP_S_OK;
    }

    // Why a plausible entry's value could not be taken: it lies beyond the block's end,
    // or the file failed.
    XpTiffTagFaultKind ValueFault(int64_t fieldPos, uint16_t type, uint32_t count)
    {
        // Works out again where the value lies, in the field itself up to four bytes and otherwise
        // at the offset stored there, then tells the two causes apart: if the range fits in the
        // file, reading must have failed.
        const uint64_t length = uint64_t(count) * XpTiffTagDataBase::TypeSizeOf(type);
        int64_t valuePos = fieldPos;
        if (length > 4)
        {
            uint32_t offset = 0;
            if (XpError error = ReadField(fieldPos, &offset); error != XP_S_OK)
                return FaultOf(error);
            valuePos = base + int64_t(offset);
        }
        return XpTiffIo::Fits(file, valuePos, length) ? XpTiffTagFaultKind::ReadFailure
                                                      : XpTiffTagFaultKind::Outside;
    }

    // Decides whether a MakerNote becomes an IFD pointer (type LONG, count 1).
    MakerInfo ExamineMakerNote(int64_t fieldPos, uint64_t noteLength)
    {
        // Three outcomes by mode. KEEP_MAKER leaves the note as plain bytes without looking at it;
        // ANY_MAKER makes it an IFD pointer even when no header is recognised; any other mode does
        // so only for a recognised header.
        MakerInfo info;
        if (mode == XP_TIFF_LOAD_KEEP_MAKER)
            return info;
        // A note too short to hold the header is never compared with bytes beyond it.
        uint32_t offset = 0;
        uint8_t header[kMakerHeaderSize];
        // The conditions must stay in this order: only a note of at least twelve bytes is certain
        // to lie out of line, so only then is the field an offset. If a step fails, kind stays -1,
        // as for an unknown header.
        if (noteLength >= kMakerHeaderSize && ReadField(fieldPos, &offset) == XP_S_OK &&
            XpTiffIo::ReadAt(file, base + int64_t(offset), header, sizeof header) == XP_S_OK)
            info.kind = RecognisedMakerHeader(header);
        info.pointer = mode == XP_TIFF_LOAD_ANY_MAKER || info.kind >= 0;
        return info;
    }

    bool ParseEntries(XpTiffTagIFD& ifd, int64_t q, uint16_t n, MakerInfo* maker,
                      const std::string& name)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            // The table follows the two-byte count, twelve bytes an entry. For i = 3 the entry
            // starts at q + 38 and its value field at q + 46.
            const int64_t entryPos = q + 2 + 12 * int64_t(i);
            const int64_t fieldPos = entryPos + 8;
            const int index = int(i);
            uint16_t tag = 0, type = 0;
            uint32_t count = 0;
            if (XpError error = ReadEntryHead(entryPos, &tag, &type, &count); error != XP_S_OK)
                return Fail(name, index, XpTiffTagFault::kNoTag, FaultOf(error));
            if (XpTiffTagFaultKind fault = Plausible(type, count);
                fault != XpTiffTagFaultKind::None)
                return Fail(name, index, tag, fault);
            // ParseChildren sets hasMakerHeader before parsing starts, so the test already holds
            // here. The offset is stored raw, without the block's base; the entry is still read
            // into the IFD like any other.
            if (ifd.hasMakerHeader && tag == kTagMakerPreview)
            {
                if (XpError error = ReadField(fieldPos, &manager.makerPreviewOffset);
                    error != XP_S_OK)
                    return Fail(name, index, tag, FaultOf(error));
                manager.makerPreviewLength = count;
            }
            if (tag == XP_TAG_MAKER_NOTE)
            {
                // An empty note is dropped from the tree. Under ANY_MAKER it would otherwise be
                // turned into a pointer and its unused field followed as an offset.
                if (count == 0)
                    continue;
                // The length must be taken from the original type and count, because both may be
                // replaced just below.
                const uint64_t noteLength = uint64_t(count) * XpTiffTagDataBase::TypeSizeOf(type);
                *maker = ExamineMakerNote(fieldPos, noteLength);
                if (maker->pointer)
                {
                    // With LONG and a count of one, the entry created below takes the note's
                    // offset as its value instead of the note's bytes. ParseChildren then follows
                    // that offset.
                    type = XP_TIFF_LONG;
                    count = 1;
                }
                else if (noteLength > 4)
                {
                    // Only a note longer than four bytes has a place in the block that must be
                    // kept; a shorter one lies in the entry and moves with it. The offset is
                    // relative to the block's start.
                    if (XpError error = ReadField(fieldPos, &maker->foreignOffset);
                        error != XP_S_OK)
                        return Fail(name, index, tag, FaultOf(error));
                }
            }
            // CreateFromFile is given no position, so the file has to stand at the value field.
            // The reads above may have moved it.
            if (file.Seek(fieldPos, XP_SEEK_BEGIN) != XP_S_OK)
                return Fail(name, index, tag, XpTiffTagFaultKind::ReadFailure);
            XpTiffTagDataBase* entry =
                XpTiffTagDataBase::CreateFromFile(tag, type, count, base, file, manager.bigEndian);
            // The type and count passed on are those after a possible change to a pointer, so the
            // fault describes what was actually tried.
            if (!entry)
                return Fail(name, index, tag, ValueFault(fieldPos, type, count));
            // The IFD owns the entry from here. When a tag occurs twice, the later entry takes the
            // earlier one's place, so the IFD can end up with fewer entries than n.
            ifd.InsertOrReplace(entry);
        }
        return true;
    }

    // Runs once all entries of the IFD are in place. A failing child makes the whole load
    // incomplete but does not make this IFD fail, so its siblings are still parsed.
    void ParseChildren(XpTiffTagIFD& ifd, int64_t q, int depth, const MakerInfo& maker,
                       const std::string& name)
    {
        for (size_t i = 0; i < ifd.GetEntryCount(); ++i)
        {
            XpTiffTagDataBase* entry = ifd.GetEntry(i);
            if (entry->GetType() != XP_TIFF_IFD_POINTER)
                continue;
            auto* pointer = static_cast<XpTiffTagDataIFD*>(entry);
            const bool isMaker = pointer->GetTag() == XP_TAG_MAKER_NOTE;
            for (uint32_t v = 0; v < pointer->GetCount(); ++v)
            {
                const uint32_t value = pointer->Values()[v];
                // A zero offset points to no IFD and is skipped without a fault. Child numbers can
                // therefore lag behind offset numbers; the names in faults go by the offset number
                // v.
                if (value == 0)
                    continue;
                int64_t position = base + int64_t(value);
                const std::string childName =
                    ChildName(name, pointer->GetTag(), v, pointer->GetCount());
                // A pointer back to the IFD holding it ends the walk over this entry's offsets,
                // whereas another child that fails lets the loop go on to the next offset.
                if (position == q)
                {
                    Fail(childName, XpTiffTagFault::kNoEntry, XpTiffTagFault::kNoTag,
                         XpTiffTagFaultKind::Revisited);
                    manager.complete = false;
                    break;
                }
                auto child = std::make_unique<XpTiffTagIFD>();
                if (isMaker)
                {
                    // Both fields are set before the child is parsed, since ParseEntries consults
                    // hasMakerHeader. Under ANY_MAKER an unrecognised note is parsed from its very
                    // first byte and is given header kind 0.
                    child->hasMakerHeader = true;
                    child->makerHeaderKind = uint8_t(maker.kind >= 0 ? maker.kind : 0);
                    if (maker.kind >= 0)
                        position += kMakerHeaderSize;
                }
                // Sub-IFDs are not chained: the next-IFD offset found in one is dropped, and both
                // writers put 0 there.
                int64_t ignoredNext = 0;
                MakerInfo childMaker;
                const bool parsed =
                    ParseIfd(*child, position, depth + 1, &ignoredNext, childName, &childMaker);
                if (!parsed)
                    manager.complete = false;
                // A child that failed is discarded, with one exception: a maker note whose header
                // was recognised stays with the entries read before the fault, for readers of the
                // tree. In ANY_MAKER mode a failure suggests that the note was no IFD at all, so
                // it is dropped.
                if (parsed || (isMaker && mode != XP_TIFF_LOAD_ANY_MAKER))
                    pointer->AddChild(child.release());
                // The Exif IFD is IFD0's first Exif child; its foreign note keeps its place.
                if (parsed && pointer->GetTag() == XP_TAG_EXIF_IFD &&
                    pointer->GetChildCount() == 1 && depth == 0 &&
                    manager.rootEntry->GetChild(0) == &ifd)
                    manager.foreignMakerNoteOffset = childMaker.foreignOffset;
                if (isMaker)
                    break; // a maker note is one block: its first offset is the note
            }
        }
    }

    // Works in a fixed order: claim the position, read the count, the entries and the next offset,
    // then the children. The result is false only when this IFD itself could not be read; makerOut
    // is filled on success alone.
    bool ParseIfd(XpTiffTagIFD& ifd, int64_t q, int depth, int64_t* next, const std::string& name,
                  MakerInfo* makerOut = nullptr)
    {
        *next = 0;
        if (!Claim(q, depth, name))
            return false;
        uint8_t countBytes[2];
        // A count that reaches the end of the file is treated as cut off without a read, since at
        // least the next-IFD offset should follow it.
        const XpError error =
            q + 2 >= fileSize ? XP_E_END_OF_DATA : XpTiffIo::ReadAt(file, q, countBytes, 2);
        if (error != XP_S_OK)
            return Fail(name, XpTiffTagFault::kNoEntry, XpTiffTagFault::kNoTag, FaultOf(error));
        const uint16_t n = XpTiffIo::Get16(countBytes, manager.bigEndian);
        MakerInfo maker;
        if (!ParseEntries(ifd, q, n, &maker, name))
            return false;
        // An unreadable next offset is no fault; the chain simply ends, as it does for 0 or for an
        // offset that leads back to this IFD.
        uint32_t nextOffset = 0;
        if (ReadField(q + 2 + 12 * int64_t(n), &nextOffset) == XP_S_OK && nextOffset != 0)
        {
            *next = base + int64_t(nextOffset);
            if (*next == q)
                *next = 0;
        }
        ParseChildren(ifd, q, depth, maker, name);
        if (makerOut)
            *makerOut = maker;
        return true;
    }

    XpTiffTagManager& manager;
    XpAbstractFile& file;
    const int64_t base;
    const int mode;
    const int64_t fileSize;
    uint64_t valueBudget;
    std::set<int64_t> visited;
    int ifdCount = 0;
};

// ---- writing -------------------------------------------------------------------------

class XpTiffTagManager::Writer
{
public:
    Writer(XpAbstractFile& file, bool bigEndian) : file(file), bigEndian(bigEndian) {}

    // Writes the IFD at block offset `offset`, then its sub-IFDs depth-first.
    bool Write(const XpTiffTagIFD& ifd, uint32_t offset, uint32_t nextOffset)
    {
        // Gathers the entry table and the out-of-line values in two buffers while offsets are
        // handed out, then writes table, values and children in that order. Nothing seeks, so the
        // file must already stand at the place that the offset argument names, and each piece must
        // come out exactly as long as it was counted.
        const uint32_t n = uint32_t(ifd.GetEntryCount());
        std::vector<uint8_t> head;
        std::vector<uint8_t> values;
        std::vector<std::pair<const XpTiffTagIFD*, uint32_t>> queue;
        if (ifd.hasMakerHeader)
            head.insert(head.end(), kMakerHeaders[ifd.makerHeaderKind ? 1 : 0],
                        kMakerHeaders[ifd.makerHeaderKind ? 1 : 0] + kMakerHeaderSize);
        Append16(head, uint16_t(n));
        // v is where the next out-of-line value goes, s where the next sub-IFD goes. With offset
        // 8, three entries and no maker header, v starts at 8 + 2 + 36 + 4 = 50; with 20 bytes of
        // values GetSize(false) is 62 and s starts at 70.
        uint32_t v = offset + 2 + 12 * n + 4 + (ifd.hasMakerHeader ? 12 : 0);
        uint32_t s = offset + ifd.GetSize(false);
        for (uint32_t i = 0; i < n; ++i)
        {
            const XpTiffTagDataBase& entry = *ifd.GetEntry(i);
            if (entry.GetType() == XP_TIFF_IFD_POINTER)
                WritePointer(static_cast<const XpTiffTagDataIFD&>(entry), head, values, v, s,
                             queue);
            else
                WriteValue(entry, head, values, v);
        }
        Append32(head, nextOffset);
        if (!Put(head) || !Put(values))
            return false;
        // The queue has to be worked off in the order in which s was advanced, because each child
        // is appended at the file's current position. Every child takes its own sub-IFDs along,
        // which is why s moves on by recursive sizes.
        for (const auto& [child, childOffset] : queue)
        {
            if (!Write(*child, childOffset, 0))
                return false;
        }
        return true;
    }

private:
    void Append16(std::vector<uint8_t>& out, uint16_t value)
    {
        uint8_t b[2];
        XpTiffIo::Put16(b, value, bigEndian);
        out.insert(out.end(), b, b + 2);
    }
    void Append32(std::vector<uint8_t>& out, uint32_t value)
    {
        uint8_t b[4];
        XpTiffIo::Put32(b, value, bigEndian);
        out.insert(out.end(), b, b + 4);
    }
    void AppendEntryHead(std::vector<uint8_t>& head, uint16_t tag, uint16_t type, uint32_t count)
    {
        Append16(head, tag);
        Append16(head, type);
        Append32(head, count);
    }

    void WriteValue(const XpTiffTagDataBase& entry, std::vector<uint8_t>& head,
                    std::vector<uint8_t>& values, uint32_t& v)
    {
        AppendEntryHead(head, entry.GetTag(), entry.GetType(), entry.GetCount());
        const uint32_t length = entry.GetDataSize();
        // Rounds up to an even length so that later offsets stay even: 5 becomes 6, and 6 stays 6.
        // The pad byte moves v but is not included in the entry's count.
        const uint32_t padded = (length + 1) & ~1u;
        std::vector<uint8_t> data = EncodedData(entry, bigEndian);
        if (length <= 4)
        {
            // Short values are left-justified in the field in either byte order: a single SHORT
            // fills the first two bytes and two zeros follow.
            data.resize(4, 0);
            head.insert(head.end(), data.begin(), data.end());
            return;
        }
        data.resize(padded, 0);
        Append32(head, v);
        values.insert(values.end(), data.begin(), data.end());
        v += padded;
    }

    // Emits the entry and reserves room for its children by moving s; the children themselves are
    // written later from the queue. v moves only when a list of offsets is needed.
    void WritePointer(const XpTiffTagDataIFD& pointer, std::vector<uint8_t>& head,
                      std::vector<uint8_t>& values, uint32_t& v, uint32_t& s,
                      std::vector<std::pair<const XpTiffTagIFD*, uint32_t>>& queue)
    {
        const uint32_t children = uint32_t(pointer.GetChildCount());
        if (pointer.GetTag() == XP_TAG_MAKER_NOTE)
        {
            // The maker note travels as one UNDEFINED block holding header, IFD and sub-IFDs.
            AppendEntryHead(head, pointer.GetTag(), XP_TIFF_UNDEFINED, MakerBlockSize(pointer));
            Append32(head, s);
            for (uint32_t c = 0; c < children; ++c)
            {
                queue.emplace_back(pointer.GetChild(c), s);
                s += pointer.GetChild(c)->GetSize(true);
            }
            return;
        }
        AppendEntryHead(head, pointer.GetTag(), XP_TIFF_LONG, children);
        // One child's offset stands in the field itself, otherwise the field leads to a list among
        // the values. For three children and v = 50 the field holds 50, the list fills bytes 50 to
        // 61 and v becomes 62. The field is written before the loop because the loop changes v.
        Append32(head, children == 1 ? s : v);
        for (uint32_t c = 0; c < children; ++c)
        {
            if (children != 1)
            {
                Append32(values, s);
                v += 4;
            }
            queue.emplace_back(pointer.GetChild(c), s);
            s += pointer.GetChild(c)->GetSize(true);
        }
    }

    bool Put(const std::vector<uint8_t>& bytes)
    {
        return XpTiffIo::Write(file, bytes.data(), bytes.size()) == XP_S_OK;
    }

    XpAbstractFile& file;
    const bool bigEndian;
};

// ---- writing around a note that must stay ----------------------------------------------

// Another maker's note counts the offsets inside it from the block's first byte, so it
// has to come back exactly where it was read. The pieces the plain writer would put
// before it (IFD entry tables, out-of-line values, offset lists) stay before it while
// they fit, the rest of the gap being zero bytes; what no longer fits, and everything
// that came after the note, follows it. A maker note block of our own maker, whose inner
// offsets are computed here, stays in one piece.
class XpTiffTagManager::PinnedWriter
{
public:
    // `extent`: the bytes from the note's start to the end of all it reaches, when that
    // lies beyond its count; they stay in place with it. `roomFirst`: every piece that
    // still fits goes before the note, whatever its order, since a note that also points
    // behind the picture leaves the block no room to grow.
    PinnedWriter(bool bigEndian, const XpTiffTagDataBase& pinned, uint32_t pinOffset,
                 const std::vector<uint8_t>& extent, const std::vector<HeldBytes>& held,
                 bool roomFirst)
        : bigEndian(bigEndian), pinned(pinned), pinStart(pinOffset), extent(extent), held(held),
          roomFirst(roomFirst),
          after((uint64_t(pinOffset) +
                 std::max<uint64_t>(PaddedLength(pinned.GetDataSize()), extent.size()) + 1) &
                ~uint64_t(1))
    {
    }

    // Places every piece of the tree; false when the block outgrows 32-bit offsets.
    bool Plan(const XpTiffTagDataIFD& root)
    {
        // Must run once, before Size and Emit: it fills the map of places and pushes the end of
        // the block outward. A null cursor means free placement around the note.
        for (size_t k = 0; k < root.GetChildCount(); ++k)
            PlanIfd(*root.GetChild(k), nullptr);
        return after <= UINT32_MAX;
    }

    uint64_t Size() const { return after; }

    // The planned block, every gap zero-filled.
    std::vector<uint8_t> Emit(const XpTiffTagDataIFD& root)
    {
        // The places come from Plan, so the tree must be the same and unchanged since then; pieces
        // are looked up by their address.
        std::vector<uint8_t> block(size_t(after), 0);
        block[0] = block[1] = uint8_t(bigEndian ? 'M' : 'I');
        XpTiffIo::Put16(&block[2], 42, bigEndian);
        const size_t count = root.GetChildCount();
        // Unlike in the plain writer, IFD0 need not be at 8: it may have had to step over held
        // bytes or go behind the note.
        XpTiffIo::Put32(&block[4], count > 0 ? Offset(root.GetChild(0)) : 8, bigEndian);
        for (size_t k = 0; k < count; ++k)
            EmitIfd(block, *root.GetChild(k), k + 1 < count ? Offset(root.GetChild(k + 1)) : 0);
        // The bytes read from the source file are copied last, so they win over what the tree has
        // put in the same place. The extent starts at the note itself and so rewrites the note
        // too.
        for (const HeldBytes& h : held)
            std::copy(h.bytes.begin(), h.bytes.end(), block.begin() + int64_t(h.offset));
        std::copy(extent.begin(), extent.end(), block.begin() + int64_t(pinStart));
        return block;
    }

private:
    static uint64_t PaddedLength(uint64_t length) { return (length + 1) & ~uint64_t(1); }

    // Bytes an entry needs outside its IFD's entry table (an IFD list counts here; a maker
    // note block is placed with its IFD).
    static uint64_t OutOfLineLength(const XpTiffTagDataBase& entry)
    {
        // Zero means that the piece gets no place in the map, so EmitEntry must not ask for one in
        // the same cases: a maker note block, fewer than two children, or a value of at most four
        // bytes. Three children need 12 bytes of list.
        if (entry.GetType() == XP_TIFF_IFD_POINTER)
        {
            const size_t children = static_cast<const XpTiffTagDataIFD&>(entry).GetChildCount();
            return entry.GetTag() == XP_TAG_MAKER_NOTE || children < 2 ? 0 : 4 * uint64_t(children);
        }
        const uint64_t length = entry.GetDataSize();
        return length > 4 ? PaddedLength(length) : 0;
    }

    // The lookup throws for a piece that was never planned. Narrowing loses nothing once Plan has
    // returned true.
    uint32_t Offset(const void* piece) const { return uint32_t(at.at(piece)); }

    // Inside a maker note block pieces follow each other; elsewhere a piece goes into the
    // gap before the note while it fits and the note has not been passed, else behind it.
    uint64_t Take(uint64_t size, uint64_t* sequential)
    {
        uint64_t* cursor = sequential;
        if (cursor == nullptr)
        {
            // With the note at 300, a table of 126 bytes goes to 8 and the gap's cursor moves to
            // 134. A piece of 200 would end at 334, so it goes behind the note while the cursor
            // stays at 134, where a smaller piece may still fit as long as the note has not been
            // passed or roomFirst is set.
            before = ClearOfHeld(before, size);
            cursor = (!pinPlaced || roomFirst) && before + size <= pinStart ? &before : &after;
        }
        const uint64_t place = *cursor;
        *cursor += size;
        return place;
    }

    // The first even place from `at` where `size` bytes overlap none of the held bytes.
    uint64_t ClearOfHeld(uint64_t at, uint64_t size) const
    {
        // One pass suffices because HoldBefore leaves the held ranges sorted and disjoint, and the
        // place only moves forward. From 20 with 30 bytes, a held range of 10 bytes at 40
        // overlaps, so the result is 50. The parameter hides the map of the same name.
        for (const HeldBytes& h : held)
        {
            if (at < h.offset + h.bytes.size() && at + size > h.offset)
                at = (h.offset + h.bytes.size() + 1) & ~uint64_t(1);
        }
        return at;
    }

    // Places the table first, then this IFD's values, then the children, which is the order of the
    // plain writer. All values are placed before any child, so the note counts as passed before
    // the sub-IFDs of its own IFD are placed.
    void PlanIfd(const XpTiffTagIFD& ifd, uint64_t* sequential)
    {
        const size_t n = ifd.GetEntryCount();
        at[&ifd] = Take(2 + 12 * uint64_t(n) + 4 + (ifd.hasMakerHeader ? kMakerHeaderSize : 0),
                        sequential);
        for (size_t i = 0; i < n; ++i)
        {
            const XpTiffTagDataBase* entry = ifd.GetEntry(i);
            // The note is recognised by address, not by tag, so the tree planned must be the one
            // the note was looked up in. Its place is fixed and takes no room from either cursor.
            if (entry == &pinned)
            {
                at[entry] = pinStart;
                pinPlaced = true;
            }
            else if (const uint64_t length = OutOfLineLength(*entry))
            {
                at[entry] = Take(length, sequential);
            }
        }
        for (size_t i = 0; i < n; ++i)
        {
            const XpTiffTagDataBase* entry = ifd.GetEntry(i);
            if (entry->GetType() != XP_TIFF_IFD_POINTER)
                continue;
            const auto* pointer = static_cast<const XpTiffTagDataIFD*>(entry);
            for (size_t c = 0; c < pointer->GetChildCount(); ++c)
            {
                const XpTiffTagIFD& child = *pointer->GetChild(c);
                if (pointer->GetTag() == XP_TAG_MAKER_NOTE && !sequential)
                {
                    // Reserves the whole block in one go and then places its pieces with a cursor
                    // running inside it. The maker note entry has a single offset and byte count,
                    // so its parts cannot be scattered round the foreign note.
                    uint64_t inner = Take(child.GetSize64(true), nullptr);
                    PlanIfd(child, &inner);
                }
                else
                {
                    PlanIfd(child, sequential);
                }
            }
        }
    }

    void EmitIfd(std::vector<uint8_t>& block, const XpTiffTagIFD& ifd, uint32_t nextOffset)
    {
        // A pointer into the block stays valid throughout, because the block was allocated at full
        // size and is never resized here.
        uint8_t* p = &block[Offset(&ifd)];
        if (ifd.hasMakerHeader)
        {
            std::memcpy(p, kMakerHeaders[ifd.makerHeaderKind ? 1 : 0], kMakerHeaderSize);
            p += kMakerHeaderSize;
        }
        const size_t n = ifd.GetEntryCount();
        XpTiffIo::Put16(p, uint16_t(n), bigEndian);
        p += 2;
        for (size_t i = 0; i < n; ++i, p += 12)
            EmitEntry(block, *ifd.GetEntry(i), p);
        XpTiffIo::Put32(p, nextOffset, bigEndian);
        for (size_t i = 0; i < n; ++i)
        {
            const XpTiffTagDataBase* entry = ifd.GetEntry(i);
            if (entry->GetType() != XP_TIFF_IFD_POINTER)
                continue;
            const auto* pointer = static_cast<const XpTiffTagDataIFD*>(entry);
            for (size_t c = 0; c < pointer->GetChildCount(); ++c)
                EmitIfd(block, *pointer->GetChild(c), 0);
        }
    }

    // One 12-byte entry at p, and its out-of-line bytes where they were planned.
    void EmitEntry(std::vector<uint8_t>& block, const XpTiffTagDataBase& entry, uint8_t* p)
    {
        // Fills the four parts of the entry: tag at 0, type at 2, count at 4 and value or offset
        // at 8.
        XpTiffIo::Put16(p, entry.GetTag(), bigEndian);
        if (entry.GetType() == XP_TIFF_IFD_POINTER)
        {
            const auto& pointer = static_cast<const XpTiffTagDataIFD&>(entry);
            const size_t children = pointer.GetChildCount();
            const uint32_t first = children > 0 ? Offset(pointer.GetChild(0)) : 0;
            if (pointer.GetTag() == XP_TAG_MAKER_NOTE)
            {
                XpTiffIo::Put16(p + 2, XP_TIFF_UNDEFINED, bigEndian);
                XpTiffIo::Put32(p + 4, MakerBlockSize(pointer), bigEndian);
                XpTiffIo::Put32(p + 8, first, bigEndian);
                return;
            }
            XpTiffIo::Put16(p + 2, XP_TIFF_LONG, bigEndian);
            XpTiffIo::Put32(p + 4, uint32_t(children), bigEndian);
            XpTiffIo::Put32(p + 8,
                            children == 1  ? first
                            : children > 1 ? Offset(&entry)
                                           : 0,
                            bigEndian);
            // The list was given its place under the entry's own address. It exists only for two
            // or more children; a single offset already stands in the field and an empty pointer
            // has 0 there.
            for (size_t c = 0; children > 1 && c < children; ++c)
                XpTiffIo::Put32(&block[Offset(&entry) + 4 * c], Offset(pointer.GetChild(c)),
                                bigEndian);
            return;
        }
        XpTiffIo::Put16(p + 2, entry.GetType(), bigEndian);
        XpTiffIo::Put32(p + 4, entry.GetCount(), bigEndian);
        const std::vector<uint8_t> data = EncodedData(entry, bigEndian);
        if (data.size() <= 4)
        {
            // Unused bytes of the field need no clearing, as the block started out zero-filled.
            std::copy(data.begin(), data.end(), p + 8);
            return;
        }
        XpTiffIo::Put32(p + 8, Offset(&entry), bigEndian);
        std::copy(data.begin(), data.end(), block.begin() + Offset(&entry));
    }

    const bool bigEndian;
    const XpTiffTagDataBase& pinned;
    const uint64_t pinStart;
    const std::vector<uint8_t>& extent;
    const std::vector<HeldBytes>& held;
    const bool roomFirst;
    // Next free place in the gap before the note, starting right behind the TIFF header.
    uint64_t before = 8;
    uint64_t after;
    bool pinPlaced = false;
    std::map<const void*, uint64_t> at; // where each IFD and each out-of-line value goes
};

// ---- the manager -----------------------------------------------------------------------

XpTiffTagManager::XpTiffTagManager() = default;

XpTiffTagManager::~XpTiffTagManager() = default;

// Gives an empty tree that can take new IFDs. After Clear, in contrast, there is no root at all
// and CanStore reports a missing item. The byte order is left as it is.
bool XpTiffTagManager::Create()
{
    rootEntry = std::make_unique<XpTiffTagDataIFD>(0);
    complete = true;
    fault = XpTiffTagFault();
    faults.clear();
    ForgetForeignNote();
    return true;
}

void XpTiffTagManager::Clear()
{
    rootEntry.reset();
    complete = true;
    fault = XpTiffTagFault();
    faults.clear();
    ForgetForeignNote();
}

// Drops the faults of the named IFD and of everything below it. For "IFD1" that covers "IFD1/Exif"
// but not "IFD10", since a separator must follow the name.
void XpTiffTagManager::ForgetFaultsUnder(const std::string& ifd)
{
    std::erase_if(faults,
                  [&ifd](const XpTiffTagFault& f) {
                      return f.ifd == ifd || f.ifd.rfind(ifd + "/", 0) == 0 ||
                             f.ifd.rfind(ifd + "[", 0) == 0;
                  });
    fault = faults.empty() ? XpTiffTagFault() : faults.front();
    // Once no fault is left the tree counts as complete and may be stored again. The tree itself
    // is not examined here, so the caller must have dealt with the part it names.
    complete = faults.empty();
}

void XpTiffTagManager::ForgetForeignNote()
{
    foreignMakerNoteOffset = 0;
    foreignNoteWalk = XpNoteWalk();
    foreignNoteExtent.clear();
    foreignNoteBefore.clear();
    foreignNoteTrailer.clear();
    foreignNoteBlockLength = 0;
}

// Collects what the foreign note refers to outside its declared bytes, so that a later store can
// put it back at the same offsets. Call it after Load and before GetStoreSize or Store, while the
// source file is still open. Without a pinned note it only resets the earlier results and records
// the block length.
XpError XpTiffTagManager::HoldForeignNoteExtent(XpAbstractFile& file, int64_t tiffHeader,
                                                uint64_t blockLength, std::string* why)
{
    foreignNoteExtent.clear();
    foreignNoteBefore.clear();
    foreignNoteTrailer.clear();
    foreignNoteBlockLength = blockLength;
    const XpTiffTagDataBase* note = PinnedMakerNote();
    if (note == nullptr)
        return XP_S_OK;
    const uint64_t start = foreignMakerNoteOffset;
    const uint64_t declaredEnd = start + note->GetDataSize();
    // Walked only for a write, which knows where the block ends: what is only guessed to
    // be the note's right behind it must lie inside.
    const XpTiffTagIFD* ifd0 = GetIFD(0);
    const XpStringA make = ifd0 ? TExifTag::FindAscii(*ifd0, kTagMake, false) : XpStringA();
    foreignNoteWalk = XpMakerNoteReach::Walk(file, tiffHeader, bigEndian, foreignMakerNoteOffset,
                                             note->GetDataSize(), blockLength, make.GetString());
    uint64_t end = declaredEnd;
    std::vector<XpByteRange> before;
    // Take a block of 5000 bytes and a note at 1000. A range of 60 at 980 is held up to the note's
    // start, 20 bytes; 200 at 4000 stretch the extent to 4200; a range at 6000 goes to the trailer
    // list; 200 at 4900 straddle the block's end and make the call fail.
    for (const XpNoteValue& value : foreignNoteWalk.values)
    {
        const XpByteRange& range = value.range;
        if (range.End() <= blockLength && range.offset < start)
        {
            before.push_back({range.offset, std::min(range.End(), start) - range.offset});
        }
        else if (range.End() <= blockLength)
        {
            end = std::max(end, range.End());
        }
        else if (range.offset >= blockLength)
        {
            foreignNoteTrailer.push_back(value);
        }
        else
        {
            if (why != nullptr)
                *why = "the maker note reaches " + std::to_string(range.length) + " bytes at " +
                       std::to_string(range.offset) +
                       " from the TIFF header, over the end of the EXIF segment";
            return XP_E_IMAGE_FAILED;
        }
    }
    if (XpError error = HoldBefore(file, tiffHeader, std::move(before)); error != XP_S_OK)
        return error;
    // With nothing beyond the declared end the extent stays empty, and the note's own entry
    // supplies all the bytes.
    if (end == declaredEnd)
        return XP_S_OK;
    // The extent covers everything from the note's first byte to the furthest end, including bytes
    // in between that no range names.
    foreignNoteExtent.resize(size_t(end - start));
    const XpError error = XpTiffIo::ReadAt(file, tiffHeader + int64_t(start),
                                           foreignNoteExtent.data(), foreignNoteExtent.size());
    if (error != XP_S_OK)
        foreignNoteExtent.clear();
    return error;
}

XpError XpTiffTagManager::HoldBefore(XpAbstractFile& file, int64_t tiffHeader,
                                     std::vector<XpByteRange> ranges)
{
    // Overlapping and touching ranges are held as one.
    std::sort(ranges.begin(), ranges.end(),
              [](const XpByteRange& a, const XpByteRange& b) { return a.offset < b.offset; });
    // Ranges of 20 bytes at 100, 30 at 110 and 5 at 140 become one of 45 bytes at 100. The
    // ascending, disjoint result is also what ClearOfHeld depends on.
    std::vector<XpByteRange> merged;
    for (const XpByteRange& r : ranges)
    {
        if (!merged.empty() && r.offset <= merged.back().End())
            merged.back().length = std::max(merged.back().End(), r.End()) - merged.back().offset;
        else
            merged.push_back(r);
    }
    for (const XpByteRange& r : merged)
    {
        HeldBytes held{r.offset, std::vector<uint8_t>(size_t(r.length))};
        if (XpError error = XpTiffIo::ReadAt(file, tiffHeader + int64_t(r.offset),
                                             held.bytes.data(), held.bytes.size());
            error != XP_S_OK)
        {
            // On a failed read nothing is kept, so no partly held set can reach a writer.
            foreignNoteBefore.clear();
            return error;
        }
        foreignNoteBefore.push_back(std::move(held));
    }
    return XP_S_OK;
}

// These are the ranges that start at or beyond the block's end. Store does not write them; their
// presence merely makes the pinned writer fill the gap before the note first.
std::vector<XpByteRange> XpTiffTagManager::GetForeignNoteTrailer() const
{
    std::vector<XpByteRange> ranges;
    for (const XpNoteValue& value : foreignNoteTrailer)
        ranges.push_back(value.range);
    return ranges;
}

bool XpTiffTagManager::HasIFD() const
{
    return rootEntry && rootEntry->GetChildCount() > 0;
}

// The byte order has to be settled before the number 42 and the offset can be decoded. bigEndian
// is therefore already changed when a later check fails. The IFD0 position returned is absolute in
// the file.
bool XpTiffTagManager::ReadHeader(XpAbstractFile& file, int64_t headerPos, int64_t* ifd0Pos)
{
    uint8_t header[8];
    if (XpTiffIo::ReadAt(file, headerPos, header, sizeof header) != XP_S_OK)
        return false;
    if (header[0] == 'I' && header[1] == 'I')
        bigEndian = false;
    else if (header[0] == 'M' && header[1] == 'M')
        bigEndian = true;
    else
        return false;
    if (XpTiffIo::Get16(header + 2, bigEndian) != 42)
        return false;
    const int64_t position = headerPos + int64_t(XpTiffIo::Get32(header + 4, bigEndian));
    if (position >= XpTiffIo::Size(file))
        return false;
    *ifd0Pos = position;
    return true;
}

// The file must stand at the TIFF header, as that position becomes the base of all offsets. True
// means only that the header was usable: the tree may still be incomplete, which the faults and
// CanStore tell. On false the manager is left without a root.
bool XpTiffTagManager::Load(XpAbstractFile& file, int mode)
{
    Clear();
    const int64_t base = file.Tell();
    int64_t ifd0 = 0;
    if (base < 0 || !ReadHeader(file, base, &ifd0))
        return false;
    rootEntry = std::make_unique<XpTiffTagDataIFD>(0);
    Parser(*this, file, base, mode).ParseChain(ifd0);
    return true;
}

XpError XpTiffTagManager::CanStore() const
{
    // A null root and an incomplete tree are different errors. A tree with a root but no IFDs
    // passes and is stored as a bare header.
    if (!rootEntry)
        return XP_E_IMAGE_ITEM_MISSING;
    if (!complete)
        return XP_E_IMAGE_DATA;
    // A note that overlapped the header cannot go back where it was.
    return PinnedMakerNote() && foreignMakerNoteOffset < 8 ? XP_E_IMAGE_DATA : XP_S_OK;
}

// Decides which of the two writers is used. The note is looked up anew on each call, so removing
// it from the Exif IFD ends the pinning, even though the remembered offset stays.
const XpTiffTagDataBase* XpTiffTagManager::PinnedMakerNote() const
{
    if (foreignMakerNoteOffset == 0)
        return nullptr;
    const XpTiffTagIFD* exif = GetExifIFD();
    const XpTiffTagDataBase* note = exif ? exif->FindTag(XP_TAG_MAKER_NOTE, false) : nullptr;
    if (!note || note->GetType() == XP_TIFF_IFD_POINTER || note->GetDataSize() <= 4)
        return nullptr;
    return note;
}

// Zero stands for a tree that cannot be stored. The call also normalizes every IFD, so entry order
// may change; Store depends on that effect and not just on the number.
uint64_t XpTiffTagManager::GetStoreSize()
{
    if (CanStore() != XP_S_OK)
        return 0;
    for (size_t k = 0; k < rootEntry->GetChildCount(); ++k)
        NormalizeTree(*rootEntry->GetChild(k));
    if (const XpTiffTagDataBase* note = PinnedMakerNote())
    {
        // Planning alone gives the size, as nothing is written. The writer must be set up just as
        // in Store, or the size announced here would differ from the bytes written.
        PinnedWriter writer(bigEndian, *note, foreignMakerNoteOffset, foreignNoteExtent,
                            foreignNoteBefore, !foreignNoteTrailer.empty());
        return writer.Plan(*rootEntry) ? writer.Size() : 0;
    }
    uint64_t total = 8;
    for (size_t k = 0; k < rootEntry->GetChildCount(); ++k)
        total += rootEntry->GetChild(k)->GetSize64(true);
    return total > UINT32_MAX ? 0 : total; // offsets of a TIFF block are 32-bit
}

// Writes at the file's current position, which becomes offset 0 of the block. The result is the
// distance the file position moved, so a write that fails partway returns fewer bytes than
// GetStoreSize did; callers should compare the two.
uint32_t XpTiffTagManager::Store(XpAbstractFile& file)
{
    if (GetStoreSize() == 0)
        return 0;
    const int64_t start = file.Tell();
    uint8_t header[8] = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')};
    XpTiffIo::Put16(header + 2, 42, bigEndian);
    XpTiffIo::Put32(header + 4, 8, bigEndian);
    if (const XpTiffTagDataBase* note = PinnedMakerNote())
    {
        PinnedWriter writer(bigEndian, *note, foreignMakerNoteOffset, foreignNoteExtent,
                            foreignNoteBefore, !foreignNoteTrailer.empty());
        writer.Plan(*rootEntry);
        const std::vector<uint8_t> block = writer.Emit(*rootEntry);
        XpTiffIo::Write(file, block.data(), block.size());
    }
    else if (XpTiffIo::Write(file, header, sizeof header) == XP_S_OK)
    {
        Writer writer(file, bigEndian);
        uint32_t offset = 8;
        const size_t count = rootEntry->GetChildCount();
        for (size_t k = 0; k < count; ++k)
        {
            const XpTiffTagIFD& ifd = *rootEntry->GetChild(k);
            // The next IFD starts right after this one with all its sub-IFDs. An IFD0 of 100 bytes
            // at 8 therefore names 108, and the last IFD names 0.
            const uint32_t next = k + 1 < count ? offset + ifd.GetSize(true) : 0;
            if (!writer.Write(ifd, offset, next))
                break;
            offset += ifd.GetSize(true);
        }
    }
    const int64_t end = file.Tell();
    return end > start ? uint32_t(end - start) : 0;
}

// Writes one IFD with its sub-IFDs and no TIFF header. Only the sub-IFDs are normalized here: the
// IFD's own entries go out in the order they stand in, so the caller has to sort them. The offset
// must be the block offset at which the file stands.
uint32_t XpTiffTagManager::WriteIFD(XpAbstractFile& file, XpTiffTagIFD& ifd, uint32_t offset,
                                    uint32_t nextOffset)
{
    for (size_t i = 0; i < ifd.GetEntryCount(); ++i)
    {
        XpTiffTagDataBase* entry = ifd.GetEntry(i);
        if (entry->GetType() != XP_TIFF_IFD_POINTER)
            continue;
        auto* pointer = static_cast<XpTiffTagDataIFD*>(entry);
        for (size_t c = 0; c < pointer->GetChildCount(); ++c)
            NormalizeTree(*pointer->GetChild(c));
    }
    const int64_t start = file.Tell();
    Writer(file, bigEndian).Write(ifd, offset, nextOffset);
    const int64_t end = file.Tell();
    return end > start ? uint32_t(end - start) : 0;
}

// Copies the tree deeply along with the faults and the held note bytes, so the copy can be stored
// by itself. The caller owns the result; when the tree cannot be cloned it is null and the
// half-made copy is freed.
XpTiffTagManager* XpTiffTagManager::Clone() const
{
    auto copy = std::make_unique<XpTiffTagManager>();
    copy->bigEndian = bigEndian;
    copy->complete = complete;
    copy->fault = fault;
    copy->faults = faults;
    copy->makerPreviewOffset = makerPreviewOffset;
    copy->makerPreviewLength = makerPreviewLength;
    copy->foreignMakerNoteOffset = foreignMakerNoteOffset;
    copy->foreignNoteWalk = foreignNoteWalk;
    copy->foreignNoteExtent = foreignNoteExtent;
    copy->foreignNoteBefore = foreignNoteBefore;
    copy->foreignNoteTrailer = foreignNoteTrailer;
    copy->foreignNoteBlockLength = foreignNoteBlockLength;
    if (rootEntry)
    {
        XpTiffTagDataBase* root = rootEntry->Clone();
        if (!root)
            return nullptr;
        copy->rootEntry.reset(static_cast<XpTiffTagDataIFD*>(root));
    }
    // The cast is needed because GetSize is not const. The copy's XMP data is rewound after
    // writing so that it can be read from the start.
    const int64_t xmpSize = const_cast<XpMemoryFile&>(xmpData).GetSize();
    if (xmpSize > 0)
    {
        copy->xmpData.Write(xmpData.GetBufferConst(), uint64_t(xmpSize));
        copy->xmpData.Seek(0, XP_SEEK_BEGIN);
    }
    return copy.release();
}

XpTiffTagIFD* XpTiffTagManager::GetIFD(size_t index) const
{
    return rootEntry ? rootEntry->GetChild(index) : nullptr;
}

XpTiffTagIFD* XpTiffTagManager::GetExifIFD() const
{
    return FirstChildOf(GetIFD(0), XP_TAG_EXIF_IFD);
}

XpTiffTagIFD* XpTiffTagManager::GetGPSIFD() const
{
    return FirstChildOf(GetIFD(0), XP_TAG_GPS_IFD);
}

// Null not only without a note but also when the note was kept as plain bytes, so a null here does
// not mean that the Exif IFD has no such entry.
XpTiffTagIFD* XpTiffTagManager::GetMakerNoteIFD() const
{
    return FirstChildOf(GetExifIFD(), XP_TAG_MAKER_NOTE);
}

XpTiffTagIFD* XpTiffTagManager::GetMakerSubIFD() const
{
    return FirstChildOf(GetMakerNoteIFD(), XP_TAG_MAKER_SUB_IFD);
}

bool XpTiffTagManager::IsMakerTag4096Set() const
{
    const XpTiffTagIFD* maker = GetMakerNoteIFD();
    if (!maker)
        return false;
    const XpTiffTagDataBase* entry = maker->FindTag(kTagMakerVariant, true);
    // Type and count are checked before the first byte is read, since an empty entry has none.
    return entry && entry->GetType() == XP_TIFF_UNDEFINED && entry->GetCount() >= 1 &&
           entry->GetBytes()[0] != 0;
}

// The return value tells whether a maker date entry exists at all, and matches whether it agrees
// with IFD0's date. An entry too short for a date therefore returns true with matches false.
bool XpTiffTagManager::CheckMakerNoteDate(bool* matches) const
{
    *matches = false;
    const XpTiffTagIFD* maker = GetMakerNoteIFD();
    if (!maker)
        return false;
    const XpTiffTagDataBase* entry = maker->FindTag(kTagMakerDate, false);
    if (!entry)
        return false;
    // The maker's copy of the date starts at byte 6; an entry too short to hold any of
    // it matches nothing (and is never read past its end).
    const uint32_t length = entry->GetDataSize();
    if (length <= 6)
        return true;
    const char* makerText = reinterpret_cast<const char*>(entry->GetBytes()) + 6;
    // The text need not end with a NUL: strnlen stops at the entry's end. An entry of 26 bytes
    // gives at most 20 characters.
    const XpStringA makerDate(makerText, int(strnlen(makerText, length - 6)));
    const XpTiffTagIFD* ifd0 = GetIFD(0);
    const XpStringA dateTime = ifd0 ? TExifTag::FindAscii(*ifd0, kTagDateTime, false) : XpStringA();
    *matches = EqualNoCaseAscii(dateTime.GetString(), makerDate.GetString());
    return true;
}

bool XpTiffTagManager::IsAdobeRGB() const
{
    const XpTiffTagIFD* ifd0 = GetIFD(0);
    const XpTiffTagDataBase* entry = ifd0 ? ifd0->FindTag(kTagIccProfile, false) : nullptr;
    // An entry without bytes is a profile that does not read, as an empty one.
    static const uint8_t kNone = 0;
    // The overload tells "no profile" from "a profile without bytes" by the pointer alone, so an
    // entry that exists must be passed with a non-null pointer even when its length is 0.
    if (entry == nullptr)
        return IsAdobeRGB(nullptr, 0);
    return IsAdobeRGB(entry->GetBytes() != nullptr ? entry->GetBytes() : &kNone,
                      entry->GetDataSize());
}

// Starts from the Exif colour-space entry, where 0xFFFF stands for uncalibrated. A readable
// profile can turn a true result into false but never the reverse, so a fitting profile beside
// another colour-space value still gives false.
bool XpTiffTagManager::IsAdobeRGB(const uint8_t* profileBytes, size_t length) const
{
    const XpTiffTagIFD* exif = GetExifIFD();
    bool result = false;
    if (exif)
    {
        const XpTiffTagDataBase* space = exif->FindTag(kTagColorSpace, false);
        result = space && space->GetType() == XP_TIFF_SHORT && space->GetCount() >= 1 &&
                 static_cast<const XpTiffTagShort*>(space)->Values()[0] == 0xFFFF;
    }
    if (profileBytes == nullptr)
        return result;
    XpMemoryFile profileFile(reinterpret_cast<char*>(const_cast<uint8_t*>(profileBytes)), length,
                             false);
    icc_profile profile;
    // A profile that cannot be read counts for nothing, and the colour-space answer stands.
    if (profile.Read(profileFile) != XP_S_OK)
        return result;
    // Only a profile of another name overrules the colour-space entry.
    const XpString text = profile.GetTag("desc").GetTextDescription().GetText().ToWide();
    if (text.CompareNoCase(L"Adobe RGB 1998 (Vemo Corporation)") != 0)
        result = false;
    return result;
}

// Uses colons in the date as well, as Exif date fields require. Each number is padded with zeros,
// which makes 19 characters for a four-digit year; snprintf keeps any longer result inside the
// buffer.
XpStringA XpTiffFormatDateTime(const XpDateTime& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", time.GetYear(),
                  time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
                  time.GetSecond());
    return XpStringA(text);
}

XpStringA XpTiffCurrentDateTime()
{
    return XpTiffFormatDateTime(XpDateTime::Now());
}
