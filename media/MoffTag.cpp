/*
 * Holds the non-template parts of the chunk tree: access to the two known fields inside the raw
 * file header payload, the making of bodies in memory, and the default walk. The payload is kept
 * as bytes, so whatever else it contains survives a read and a later write unchanged. Node types
 * without an override of their own fall back to the general visits here.
 */
#include "media/MoffTag.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/XpUtf16.h"

namespace KfMoff
{

namespace
{

constexpr size_t kNameUnits = FileHeader::kNameBytes / 2;

} // namespace

XpString FileHeader::GetMovieName() const
{
    const uint8_t* name = payload.data() + kNameOffset;
    size_t units = 0;
    // The name ends only where both bytes of a unit are zero, since plain Latin letters already
    // have a zero high byte.
    while (units < kNameUnits && (name[2 * units] != 0 || name[2 * units + 1] != 0))
        ++units;
    const std::wstring text = XpUtf16::DecodeLE(name, 2 * units);
    return XpString(text.c_str(), static_cast<int>(text.size()));
}

void FileHeader::SetMovieName(const XpString& name)
{
    std::vector<uint8_t> bytes = XpUtf16::EncodeLE(name.View());
    bytes.resize(std::min(bytes.size(), FileHeader::kNameBytes - size_t(2)));
    // A surrogate pair cut in half would leave a lone high surrogate behind.
    if (bytes.size() >= 2)
    {
        const unsigned last = bytes[bytes.size() - 2] | (bytes[bytes.size() - 1] << 8);
        if (last >= 0xD800 && last <= 0xDBFF)
            bytes.resize(bytes.size() - 2);
    }
    uint8_t* target = payload.data() + kNameOffset;
    // Clearing the whole field first removes the tail of a longer earlier name and supplies the
    // terminator.
    std::memset(target, 0, kNameBytes);
    std::memcpy(target, bytes.data(), bytes.size());
}

uint64_t FileHeader::GetMovieSize() const
{
    uint64_t value = 0;
    // Goes from the highest byte down: bytes 10 27 followed by six zeros give 0x2710, or 10000.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | payload[kMovieSizeOffset + static_cast<size_t>(i)];
    return value;
}

void FileHeader::SetMovieSize(uint64_t movieSize)
{
    for (size_t i = 0; i < 8; ++i)
        payload[kMovieSizeOffset + i] = static_cast<uint8_t>(movieSize >> (8 * i));
}

XpSharedPtr<FileBody> FileBody::Make(uint32_t type, const void* bytes, uint32_t count)
{
    XpSharedPtr<FileBody> body(new FileBody());
    body->type = type;
    body->size = kBodyHeaderSize + count;
    body->data = XpSharedPtr<XpMemoryFile>(new XpMemoryFile());
    body->data->Open(XP_FILE_READ | XP_FILE_WRITE);
    if (count != 0)
        body->data->Write(bytes, count);
    // Writing left the position at the end; rewinding lets a reader start at the first byte.
    body->data->Seek(0, XP_SEEK_BEGIN);
    return body;
}

TagBase::~TagBase() = default;

void TagBase::Accept(TagVisitor& visitor)
{
    visitor.VisitTag(*this);
}

void TagCompositeBase::Accept(TagVisitor& visitor)
{
    visitor.VisitComposite(*this);
    AcceptChildren(visitor);
}

void TagCompositeBase::AcceptChildren(TagVisitor& visitor)
{
    // An index and a fresh size each round stay valid when an append moves the vector's storage,
    // which iterators would not.
    for (size_t i = 0; i < children_.size(); ++i)
    {
        // A copy keeps the child alive while it is visited.
        XpSharedPtr<TagBase> child = children_[i];
        child->Accept(visitor);
    }
}

TagVisitor::~TagVisitor() = default;

XpSharedPtr<FileHeaderNode> MakeEmptyTree()
{
    XpSharedPtr<FileHeaderNode> tree(new FileHeaderNode());
    // The reading visitor makes no group list itself, so without this child its walk would stop
    // after the file header.
    tree->child = XpSharedPtr<GroupList>(new GroupList());
    return tree;
}

} // namespace KfMoff
