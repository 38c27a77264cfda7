/*
 * Keeps parts of a table in memory on demand: Entry finds the block that covers an index or has
 * Load read it from the file, into a new block while the budget allows and otherwise over the
 * least recently used one. A returned row stays valid only until its block is refilled. Loading
 * moves the file position and then seeks back to where the caller had it.
 */
#include "atomline/BmffTableWindow.h"

#include "atomline/BmffSampleTable.h"

#include <algorithm>

namespace atomline
{

int BmffTableWindow::Load(BmffContext& ctx, const BmffTableBox& box, uint32_t first, Block& block)
{
    uint32_t count = std::min<uint32_t>(blockEntries_, box.count - first);
    uint64_t entrySize = uint64_t(box.columns) * 4;
    block.first = first;
    // Stays 0 until the read succeeds, so Entry does not take a block whose load failed for a
    // match.
    block.count = 0;
    block.data.resize(size_t(count) * box.columns);
    uint64_t saved = ctx.Tell();
    uint32_t flagsBefore = ctx.errorFlags;
    bool ok = !ctx.SeekFailed(box.firstEntry + uint64_t(first) * entrySize) &&
              ctx.ReadU32Array(block.data.data(), block.data.size());
    ctx.SeekFailed(saved);
    if (!ok)
    {
        // A lookup after the parse must not turn the movie's flags fatal.
        ctx.errorFlags = flagsBefore;
        return kIoFailure;
    }
    block.count = count;
    return kOk;
}

int BmffTableWindow::Entry(BmffContext& ctx, const BmffTableBox& box, uint32_t index,
                           const uint32_t** row)
{
    if (index >= box.count || blockEntries_ == 0)
        return kMissingBox;
    // Blocks start at multiples of blockEntries_: with 256 entries a block, index 700 falls in the
    // block starting at 512, at row 188.
    uint32_t first = index / blockEntries_ * blockEntries_;
    Block* block = nullptr;
    for (Block& b : blocks_)
        if (b.first == first && b.count > 0)
            block = &b;
    if (!block)
    {
        if (blocks_.size() < budget_)
            block = &blocks_.emplace_back();
        else if (!blocks_.empty())
            block = &*std::min_element(blocks_.begin(), blocks_.end(),
                                       [](const Block& a, const Block& b)
                                       { return a.lastUse < b.lastUse; });
        else
            return kInconsistent;
        int r = Load(ctx, box, first, *block);
        if (r != kOk)
            return r;
    }
    block->lastUse = ++clock_;
    *row = block->data.data() + size_t(index - first) * box.columns;
    return kOk;
}

} // namespace atomline
