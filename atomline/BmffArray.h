#pragma once
// A growable array of fixed-size elements kept in a list of equal chunks, so that growing
// never moves the elements already stored. Also the parser's two raw memory helpers.

#include <cstddef>
#include <cstdint>

namespace atomline
{

struct BmffArrayChunk
{
    size_t byteSize = 0;
    unsigned char* data = nullptr;
    BmffArrayChunk* previous = nullptr;
    BmffArrayChunk* next = nullptr;
};

class BmffArray
{
public:
    BmffArray() = default;
    ~BmffArray() { Free(); }
    BmffArray(const BmffArray&) = delete;
    BmffArray& operator=(const BmffArray&) = delete;

    int Create(size_t elementSize, uint32_t elementsPerChunk);
    void Free();
    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    uint32_t ChunkCount() const { return chunkCount_; }
    int Get(uint32_t index, void* out) const;
    int Set(uint32_t index, const void* element);
    int Append(const void* element);
    int Insert(uint32_t index, const void* element);

private:
    int AddChunk();
    unsigned char* Slot(uint32_t index) const;

    size_t elementSize_ = 0;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
    uint32_t perChunk_ = 0;
    uint32_t chunkCount_ = 0;
    BmffArrayChunk* first_ = nullptr;
    BmffArrayChunk* last_ = nullptr;
};

// Copies length bytes where the ranges may overlap, in pieces no longer than their distance.
int BmffMemMove(size_t capacity, const void* source, size_t length, void* destination);
// Replaces *buffer by a zeroed buffer of newSize holding the first min(old, new) bytes.
int BmffGrowBuffer(void** buffer, size_t newSize, size_t oldSize);

} // namespace atomline
