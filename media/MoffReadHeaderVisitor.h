#pragma once
// Reads the header tree of a movie group file from its first byte into an empty tree
// (MakeEmptyTree). The file comes from a memory card or another program, so each count
// is trusted only as far as the records actually present: a list claiming more records
// than the file holds fails with XP_E_END_OF_DATA at the first missing one, and nodes are made
// one record at a time, never reserved from a count.

#include "foundation/XpAbstractFile.h"
#include "media/MoffTag.h"

namespace KfMoff
{

class ReadHeaderVisitor : public TagVisitor
{
public:
    explicit ReadHeaderVisitor(XpAbstractFile& file) : file_(file) {}

    void VisitFileHeader(FileHeaderNode& node) override;
    void VisitGroupList(GroupList& node) override;
    void VisitGroup(GroupNode& node) override;
    void VisitIndexList(IndexList& node) override;
    void VisitIndex(IndexNode& node) override { (void)node; }
    void VisitData(TagBase& node) override { (void)node; }
    void VisitTag(TagBase& node) override { (void)node; }

private:
    // Reads exactly `count` bytes, else throws the read's code (XP_E_END_OF_DATA at the end).
    void ReadExact(void* buffer, uint32_t count);
    // The chunk's signature and size; throws XP_E_BAD_FILE_FORM for another signature or a size
    // below 8. Returns the size.
    uint32_t ReadChunkPrefix(uint32_t signature);
    // Skips bytes of a chunk that are longer than this program knows.
    void Skip(uint64_t count);
    // A list header: prefix, then the count and reserved words as far as the size says.
    void ReadListHeader(ListHeader& header, uint32_t signature);

    XpAbstractFile& file_;
};

} // namespace KfMoff
