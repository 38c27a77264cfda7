/*
 * Turns a tree into file bytes in walks that must agree on one layout. The offset walk only
 * simulates the writing: it advances a position over the headers and a separate total over the
 * bodies, and stores the results in the nodes. The header walk then copies those values out, and
 * the body walk appends data in the same entry order. Take one group with two entries, the first
 * with a 108-byte body: the headers total 824 + 16 + 28 + 16 + 32 = 916 bytes.
 */
#include "media/MoffWriteVisitors.h"

#include <cstring>
#include <limits>

#include "foundation/XpError.h"

namespace KfMoff
{

namespace
{

void PutLe32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t CheckedOffset(uint64_t value)
{
    // The sums are kept in 64 bits, so an offset too large for its field is caught here instead of
    // wrapping.
    if (value > std::numeric_limits<uint32_t>::max())
        throw XP_E_BAD_FILE_FORM;
    return static_cast<uint32_t>(value);
}

void WriteExact(XpAbstractFile& file, const void* bytes, uint64_t count)
{
    uint64_t done = 0;
    const XpError err = file.Write(bytes, count, &done);
    if (err != XP_S_OK)
        throw err;
    if (done != count)
        throw XP_E_CANNOT_WRITE;
}

// A list header as this program writes it: its own signature and size, and the count
// of records that really follow.
void WriteListHeader(XpAbstractFile& file, uint32_t signature, uint32_t count, uint32_t reserved)
{
    uint8_t bytes[ListHeader::kSize];
    PutLe32(bytes, signature);
    PutLe32(bytes + 4, ListHeader::kSize);
    PutLe32(bytes + 8, count);
    PutLe32(bytes + 12, reserved);
    WriteExact(file, bytes, sizeof bytes);
}

} // namespace

void WriteOffsetVisitor::VisitFileHeader(FileHeaderNode& node)
{
    (void)node;
    // Covers the group list header as well, so the position is 840 when the group records begin.
    position_ += FileHeader::kSize + ListHeader::kSize;
}

void WriteOffsetVisitor::VisitGroupList(GroupList& node)
{
    groupRecordsStart_ = position_;
    // Steps over all records at once, because they lie together ahead of the first index list.
    position_ += uint64_t(GroupData::kSize) * static_cast<uint64_t>(node.GetChildCount());
}

void WriteOffsetVisitor::VisitGroup(GroupNode& node)
{
    // In the example above this is 916 - 840 = 76.
    node.data.bodyArea = CheckedOffset(headerTotal_ - groupRecordsStart_);
}

void WriteOffsetVisitor::VisitIndexList(IndexList& node)
{
    (void)node;
    indexListStart_ = position_;
    position_ += ListHeader::kSize;
}

void WriteOffsetVisitor::VisitIndex(IndexNode& node)
{
    // Counts from this list's own header. In the example the list starts at 868, so the first
    // entry gets 916 - 868 = 48 and the second 48 + 108 = 156.
    node.data.bodyOffset = CheckedOffset(headerTotal_ + bodyTotal_ - indexListStart_);
    position_ += IndexData::kSize;
    if (node.body)
        bodyTotal_ += node.body->size;
}

void WriteHeaderVisitor::VisitFileHeader(FileHeaderNode& node)
{
    // The sizes written are those of the chunks written, whatever a read file said.
    uint8_t prefix[kChunkPrefixSize];
    PutLe32(prefix, kSignatureMoff);
    PutLe32(prefix + 4, FileHeader::kSize);
    WriteExact(file_, prefix, sizeof prefix);
    WriteExact(file_, node.data.payload.data(), node.data.payload.size());
    // The group list header is written here, not in VisitGroupList, so a tree without a group list
    // still gets an empty one.
    const uint32_t groups = node.child ? static_cast<uint32_t>(node.child->GetChildCount()) : 0;
    const uint32_t reserved = node.child ? node.child->header.reserved : 0;
    WriteListHeader(file_, kSignatureGrup, groups, reserved);
}

void WriteHeaderVisitor::VisitGroupList(GroupList& node)
{
    // Records are written from the list's visit, before the walk goes down; writing them one by
    // one in VisitGroup would put index lists between them.
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        const GroupData& data = node.GetChild(i).data;
        uint8_t record[GroupData::kSize];
        PutLe32(record, data.kind);
        PutLe32(record + 4, data.unknown);
        PutLe32(record + 8, data.bodyArea);
        for (size_t v = 0; v < data.values.size(); ++v)
            PutLe32(record + 12 + 4 * v, data.values[v]);
        WriteExact(file_, record, sizeof record);
    }
}

void WriteHeaderVisitor::VisitIndexList(IndexList& node)
{
    WriteListHeader(file_, kSignatureIndx, static_cast<uint32_t>(node.GetChildCount()),
                    node.header.reserved);
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        const IndexData& data = node.GetChild(i).data;
        uint8_t record[IndexData::kSize];
        PutLe32(record, data.bodyOffset);
        PutLe32(record + 4, data.unknown1);
        PutLe32(record + 8, data.unknown2);
        PutLe32(record + 12, data.id);
        WriteExact(file_, record, sizeof record);
    }
}

void WriteBodyVisitor::VisitIndex(IndexNode& node)
{
    // The offset walk adds nothing for such an entry either, which keeps offsets and data in step.
    if (!node.body)
        return;
    const FileBody& body = *node.body;
    const uint64_t dataSize = body.data ? static_cast<uint64_t>(body.data->GetSize()) : 0;
    // Offsets were computed from the size field, so a body of another length would shift every
    // body after it. A size of 108 needs exactly 100 data bytes.
    if (body.size != kBodyHeaderSize + dataSize)
        throw XP_E_BAD_FILE_FORM;
    uint8_t header[kBodyHeaderSize];
    PutLe32(header, body.type);
    PutLe32(header + 4, body.size);
    WriteExact(file_, header, sizeof header);
    if (dataSize != 0)
        WriteExact(file_, body.data->GetBufferConst(), dataSize);
}

} // namespace KfMoff
