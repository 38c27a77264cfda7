/*
 * Fills the header tree in a single forward pass over the file. The file position is the state
 * that all visits share: each one starts reading where the one before it stopped, so the order of
 * the walk has to match the order of the chunks. A list visit appends its records as children, and
 * the walk then goes down into them. Failures leave as thrown error codes, with the nodes made so
 * far still in the tree.
 */
#include "media/MoffReadHeaderVisitor.h"

#include <algorithm>

#include "foundation/XpError.h"

namespace KfMoff
{

namespace
{

uint32_t Le32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

} // namespace

void ReadHeaderVisitor::ReadExact(void* buffer, uint32_t count)
{
    // A chunk of the bare minimum size has nothing more to read, even at the file's end.
    if (count == 0)
        return;
    uint64_t got = 0;
    const XpError err = file_.Read(buffer, count, &got);
    if (err != XP_S_OK)
        throw err;
    // The count is checked apart from the error code, so that a short read reported as success
    // fails too.
    if (got != count)
        throw XP_E_END_OF_DATA;
}

uint32_t ReadHeaderVisitor::ReadChunkPrefix(uint32_t signature)
{
    uint8_t prefix[kChunkPrefixSize];
    ReadExact(prefix, kChunkPrefixSize);
    const uint32_t size = Le32(prefix + 4);
    // The size includes these 8 bytes and callers subtract them from it; a smaller value would
    // wrap to a huge unsigned length.
    if (Le32(prefix) != signature || size < kChunkPrefixSize)
        throw XP_E_BAD_FILE_FORM;
    return size;
}

void ReadHeaderVisitor::Skip(uint64_t count)
{
    if (count == 0)
        return;
    const XpError err = file_.Seek(static_cast<int64_t>(count), XP_SEEK_CURRENT);
    if (err != XP_S_OK)
        throw err;
}

void ReadHeaderVisitor::ReadListHeader(ListHeader& header, uint32_t signature)
{
    header.size = ReadChunkPrefix(signature);
    header.signature = signature;
    uint8_t rest[ListHeader::kSize - kChunkPrefixSize] = {};
    // Words that a short header lacks stay zero. A size of 12 gives 4 known bytes, thus a count
    // and no reserved word; a size of 20 gives 8 known bytes, and 4 are skipped below.
    const uint32_t known = std::min<uint32_t>(header.size - kChunkPrefixSize, sizeof rest);
    ReadExact(rest, known);
    header.count = known >= 4 ? Le32(rest) : 0;
    header.reserved = known >= 8 ? Le32(rest + 4) : 0;
    if (header.size > ListHeader::kSize)
        Skip(header.size - ListHeader::kSize);
}

void ReadHeaderVisitor::VisitFileHeader(FileHeaderNode& node)
{
    FileHeader& header = node.data;
    header.size = ReadChunkPrefix(kSignatureMoff);
    header.signature = kSignatureMoff;
    ReadExact(header.payload.data(),
              std::min(header.size - kChunkPrefixSize, FileHeader::kPayloadSize));
    if (header.size > FileHeader::kSize)
        Skip(header.size - FileHeader::kSize);
}

void ReadHeaderVisitor::VisitGroupList(GroupList& node)
{
    node.position = file_.Tell();
    ReadListHeader(node.header, kSignatureGrup);
    // Copied before the loop because Add overwrites header.count with the children so far: with 3
    // records the live field would be 1 after the first, ending the loop there.
    const uint32_t count = node.header.count;
    for (uint32_t i = 0; i < count; ++i)
    {
        XpSharedPtr<GroupNode> group(new GroupNode());
        node.Add(group);
        uint8_t record[GroupData::kSize];
        ReadExact(record, GroupData::kSize);
        group->data.kind = Le32(record);
        group->data.unknown = Le32(record + 4);
        group->data.bodyArea = Le32(record + 8);
        for (size_t v = 0; v < group->data.values.size(); ++v)
            group->data.values[v] = Le32(record + 12 + 4 * v);
    }
}

void ReadHeaderVisitor::VisitGroup(GroupNode& node)
{
    // The group's Accept looks at the child only after this visit, so the list made here is
    // walked, and thereby read, at once.
    node.child = XpSharedPtr<IndexList>(new IndexList());
}

void ReadHeaderVisitor::VisitIndexList(IndexList& node)
{
    node.position = file_.Tell();
    ReadListHeader(node.header, kSignatureIndx);
    const uint32_t count = node.header.count;
    for (uint32_t i = 0; i < count; ++i)
    {
        XpSharedPtr<IndexNode> entry(new IndexNode());
        node.Add(entry);
        uint8_t record[IndexData::kSize];
        ReadExact(record, IndexData::kSize);
        entry->data.bodyOffset = Le32(record);
        entry->data.unknown1 = Le32(record + 4);
        entry->data.unknown2 = Le32(record + 8);
        entry->data.id = Le32(record + 12);
    }
}

} // namespace KfMoff
