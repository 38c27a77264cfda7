#pragma once
// The four walks that write a movie group file from offset 0 of a new file, run in this
// order over the same tree: HeaderSizeCounter finds where the bodies begin (H),
// WriteOffsetVisitor fills every offset from it, WriteHeaderVisitor writes all header
// chunks and records, WriteBodyVisitor appends the bodies. Failures are thrown as the
// write's XpError code; an offset that does not fit the file's 32-bit fields, or a body
// whose size field disagrees with its data, is refused with XP_E_BAD_FILE_FORM rather than written.

#include <cstdint>

#include "foundation/XpAbstractFile.h"
#include "media/MoffTag.h"

namespace KfMoff
{

class HeaderSizeCounter : public TagVisitor
{
public:
    void VisitTag(TagBase& node) override { total_ += node.GetHeaderSize(); }
    uint64_t GetTotal() const { return total_; }

private:
    uint64_t total_ = 0;
};

class WriteOffsetVisitor : public TagVisitor
{
public:
    explicit WriteOffsetVisitor(uint64_t headerTotal) : headerTotal_(headerTotal) {}

    void VisitFileHeader(FileHeaderNode& node) override;
    void VisitGroupList(GroupList& node) override;
    void VisitGroup(GroupNode& node) override;
    void VisitIndexList(IndexList& node) override;
    void VisitIndex(IndexNode& node) override;

private:
    uint64_t headerTotal_;
    uint64_t position_ = 0;
    uint64_t bodyTotal_ = 0;
    uint64_t groupRecordsStart_ = 0;
    uint64_t indexListStart_ = 0;
};

class WriteHeaderVisitor : public TagVisitor
{
public:
    explicit WriteHeaderVisitor(XpAbstractFile& file) : file_(file) {}

    void VisitFileHeader(FileHeaderNode& node) override;
    void VisitGroupList(GroupList& node) override;
    void VisitGroup(GroupNode& node) override { (void)node; }
    void VisitIndexList(IndexList& node) override;
    void VisitIndex(IndexNode& node) override { (void)node; }
    void VisitData(TagBase& node) override { (void)node; }
    void VisitTag(TagBase& node) override { (void)node; }

private:
    XpAbstractFile& file_;
};

class WriteBodyVisitor : public TagVisitor
{
public:
    explicit WriteBodyVisitor(XpAbstractFile& file) : file_(file) {}

    void VisitIndex(IndexNode& node) override;

private:
    XpAbstractFile& file_;
};

} // namespace KfMoff
