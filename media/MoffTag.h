#pragma once
// The movie group file (".moff"), a companion file shared with the family's photo
// browser, as a tree of tagged chunks. The file holds, in this order: the 824-byte
// "MOFF" file header, the 16-byte "GRUP" group list header and its 28-byte group
// records, one "INDX" index list (16-byte header, 16-byte entries) per group, and then
// the bodies of all entries ({type, size} and the data; "JPEG" bodies hold a whole JPEG
// file). All integers are little-endian.
//
// Visitors walk the tree node before children; the reading visitor creates a node's
// children while visiting it, so one walk reads all headers. Bodies are read on demand.
// Visitors report a failure by throwing the XpError code of the failed read, write or
// seek (XP_E_BAD_FILE_FORM for a chunk of the wrong form); only the group store (KfMoffStore)
// walks the tree, and it catches them.

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "foundation/XpMemoryFile.h"
#include "foundation/XpSharedPtr.h"
#include "foundation/XpString.h"

namespace KfMoff
{

// Chunk signatures: the four characters read as a little-endian 32-bit value.
constexpr uint32_t kSignatureMoff = 0x46464F4D; // "MOFF"
constexpr uint32_t kSignatureGrup = 0x50555247; // "GRUP"
constexpr uint32_t kSignatureIndx = 0x58444E49; // "INDX"
constexpr uint32_t kBodyTypeJpeg = 0x4745504A;  // "JPEG"

constexpr uint32_t kChunkPrefixSize = 8; // signature and size
constexpr uint32_t kBodyHeaderSize = 8;  // type and size

struct FileHeader
{
    static constexpr uint32_t kSize = 824;
    static constexpr uint32_t kPayloadSize = kSize - kChunkPrefixSize;
    // Where the movie name and size lie in the payload (file offsets 20 and 560).
    static constexpr uint32_t kNameOffset = 12;
    static constexpr uint32_t kNameBytes = 540;
    static constexpr uint32_t kMovieSizeOffset = 552;

    uint32_t signature = kSignatureMoff;
    uint32_t size = kSize;
    std::array<uint8_t, kPayloadSize> payload{};

    // The movie's file name: UTF-16 up to its terminator, or all 270 units without one.
    XpString GetMovieName() const;
    // Stores the name, cut to 269 units so that the terminator always fits.
    void SetMovieName(const XpString& name);
    uint64_t GetMovieSize() const;
    void SetMovieSize(uint64_t size);
};

// The header of the group list and of every index list.
struct ListHeader
{
    static constexpr uint32_t kSize = 16;
    uint32_t signature = 0;
    uint32_t size = kSize;
    uint32_t count = 0;
    uint32_t reserved = 0;
};
using GroupDataHeader = ListHeader;
using IndexDataHeader = ListHeader;

struct GroupData
{
    static constexpr uint32_t kSize = 28;
    uint32_t kind = 0;
    uint32_t unknown = 0;
    // Offset of the body area from the first group record (the same in every record).
    uint32_t bodyArea = 0;
    std::array<uint32_t, 4> values{};
};

struct IndexData
{
    static constexpr uint32_t kSize = 16;
    // Offset of the body from the start of the index list header holding the entry.
    uint32_t bodyOffset = 0;
    uint32_t unknown1 = 0;
    uint32_t unknown2 = 0;
    uint32_t id = 0;
};

struct FileBody
{
    uint32_t type = 0;
    // Header and data together, so that bodies follow each other exactly.
    uint32_t size = 0;
    XpSharedPtr<XpMemoryFile> data;

    // A body of the type holding a copy of the bytes.
    static XpSharedPtr<FileBody> Make(uint32_t type, const void* bytes, uint32_t count);
};

class TagVisitor;

class TagBase
{
public:
    TagBase() = default;
    TagBase(const TagBase&) = delete;
    TagBase& operator=(const TagBase&) = delete;
    virtual ~TagBase();
    virtual void Accept(TagVisitor& visitor);
    // Bytes this node's own header takes in the file.
    virtual uint32_t GetHeaderSize() const = 0;
};

class TagCompositeBase : public TagBase
{
public:
    void Accept(TagVisitor& visitor) override;
    int GetChildCount() const { return static_cast<int>(children_.size()); }

protected:
    // Visits every child, also those a visitor appends while the walk runs.
    void AcceptChildren(TagVisitor& visitor);

    std::vector<XpSharedPtr<TagBase>> children_;
};

// A list chunk: its header and its records as children.
template <class Header, class Child, uint32_t Signature>
class TagComposite : public TagCompositeBase
{
public:
    TagComposite() { header.signature = Signature; }
    void Accept(TagVisitor& visitor) override;
    uint32_t GetHeaderSize() const override { return ListHeader::kSize; }

    // The count always equals the number of children.
    void Add(const XpSharedPtr<Child>& child)
    {
        children_.push_back(child);
        header.count = static_cast<uint32_t>(children_.size());
    }
    Child& GetChild(int index)
    {
        return static_cast<Child&>(*children_[static_cast<size_t>(index)]);
    }

    Header header;
    // Where the header was read; body offsets of index entries count from here.
    int64_t position = 0;
};

// A record with one child list.
template <class Data, class Child> class TagDataWithOneChild : public TagBase
{
public:
    void Accept(TagVisitor& visitor) override;
    uint32_t GetHeaderSize() const override { return Data::kSize; }

    Data data;
    XpSharedPtr<Child> child;
};

// An index entry with its body, which stays empty until someone puts one in memory.
template <class Data, class Body> class TagDataWithBody : public TagBase
{
public:
    void Accept(TagVisitor& visitor) override;
    uint32_t GetHeaderSize() const override { return Data::kSize; }

    Data data;
    XpSharedPtr<Body> body;
};

// The file header chunk, whose child is the group list.
template <class Data, class Child, uint32_t Signature>
class TagDataWithOneChildWithSignature : public TagDataWithOneChild<Data, Child>
{
public:
    void Accept(TagVisitor& visitor) override;
};

using IndexNode = TagDataWithBody<IndexData, FileBody>;
using IndexList = TagComposite<IndexDataHeader, IndexNode, kSignatureIndx>;
using GroupNode = TagDataWithOneChild<GroupData, IndexList>;
using GroupList = TagComposite<GroupDataHeader, GroupNode, kSignatureGrup>;
using FileHeaderNode = TagDataWithOneChildWithSignature<FileHeader, GroupList, kSignatureMoff>;

// An empty tree: the "MOFF" header with an empty "GRUP" list.
XpSharedPtr<FileHeaderNode> MakeEmptyTree();

class TagVisitor
{
public:
    virtual ~TagVisitor();
    virtual void VisitFileHeader(FileHeaderNode& node) { VisitTag(node); }
    virtual void VisitGroupList(GroupList& node) { VisitComposite(node); }
    virtual void VisitGroup(GroupNode& node) { VisitTag(node); }
    virtual void VisitIndexList(IndexList& node) { VisitComposite(node); }
    virtual void VisitIndex(IndexNode& node) { VisitTag(node); }
    virtual void VisitData(TagBase& node) { VisitTag(node); }
    virtual void VisitComposite(TagCompositeBase& node) { VisitTag(node); }
    virtual void VisitTag(TagBase& node) { (void)node; }
};

template <class Header, class Child, uint32_t Signature>
void TagComposite<Header, Child, Signature>::Accept(TagVisitor& visitor)
{
    if constexpr (Signature == kSignatureGrup)
        visitor.VisitGroupList(*this);
    else if constexpr (Signature == kSignatureIndx)
        visitor.VisitIndexList(*this);
    else
        visitor.VisitComposite(*this);
    AcceptChildren(visitor);
}

template <class Data, class Child>
void TagDataWithOneChild<Data, Child>::Accept(TagVisitor& visitor)
{
    if constexpr (std::is_same_v<Data, GroupData>)
        visitor.VisitGroup(*this);
    else
        visitor.VisitTag(*this);
    if (child)
        child->Accept(visitor);
}

template <class Data, class Body> void TagDataWithBody<Data, Body>::Accept(TagVisitor& visitor)
{
    visitor.VisitIndex(*this);
}

template <class Data, class Child, uint32_t Signature>
void TagDataWithOneChildWithSignature<Data, Child, Signature>::Accept(TagVisitor& visitor)
{
    visitor.VisitFileHeader(*this);
    if (this->child)
        this->child->Accept(visitor);
}

} // namespace KfMoff
