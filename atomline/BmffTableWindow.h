#pragma once
// The windowed form of one sample table: its entries stay in the file and at most a fixed
// budget of blocks of them is held, the least recently used block giving way to the next.

#include "atomline/BmffContext.h"

#include <cstdint>
#include <vector>

namespace atomline
{

struct BmffTableBox;

class BmffTableWindow
{
public:
    BmffTableWindow(size_t budget, uint32_t blockEntries)
        : budget_(budget), blockEntries_(blockEntries)
    {
    }

    // Points row at the columns of entry index, loading its block when needed.
    int Entry(BmffContext& ctx, const BmffTableBox& box, uint32_t index, const uint32_t** row);
    size_t Budget() const { return budget_; }
    size_t Loaded() const { return blocks_.size(); }

private:
    struct Block
    {
        uint32_t first = 0;
        uint32_t count = 0;
        uint64_t lastUse = 0;
        std::vector<uint32_t> data;
    };
    int Load(BmffContext& ctx, const BmffTableBox& box, uint32_t first, Block& block);

    size_t budget_;
    uint32_t blockEntries_;
    uint64_t clock_ = 0;
    std::vector<Block> blocks_;
};

} // namespace atomline
