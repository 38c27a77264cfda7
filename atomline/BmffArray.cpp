/*
 * Stores elements of one fixed size in a linked list of equal chunks, and provides two raw memory
 * helpers. Create must set the sizes before anything is added. Append and Insert get a new chunk
 * from AddChunk when the count reaches the capacity, and Slot turns an index into an address for
 * every access.
 */
#include "atomline/BmffArray.h"

#include "atomline/BmffDefs.h"

#include <cstdlib>
#include <cstring>

namespace atomline
{

int BmffArray::Create(size_t elementSize, uint32_t elementsPerChunk)
{
    // The old contents go first, even when the new sizes are then refused.
    Free();
    if (elementSize == 0 || elementsPerChunk == 0)
        return kBadCopy;
    elementSize_ = elementSize;
    perChunk_ = elementsPerChunk;
    return kOk;
}

void BmffArray::Free()
{
    for (BmffArrayChunk* chunk = first_; chunk;)
    {
        BmffArrayChunk* next = chunk->next;
        free(chunk->data);
        free(chunk);
        chunk = next;
    }
    // The element and chunk sizes are kept, so the array can be filled again without another
    // Create.
    first_ = last_ = nullptr;
    count_ = capacity_ = chunkCount_ = 0;
}

int BmffArray::AddChunk()
{
    if (perChunk_ == 0 || capacity_ > UINT32_MAX - perChunk_)
        return kNoMemory;
    auto* chunk = static_cast<BmffArrayChunk*>(calloc(1, sizeof(BmffArrayChunk)));
    if (!chunk)
        return kNoMemory;
    chunk->byteSize = elementSize_ * perChunk_;
    chunk->data = static_cast<unsigned char*>(calloc(perChunk_, elementSize_));
    if (!chunk->data)
    {
        free(chunk);
        return kNoMemory;
    }
    // Linked only once both allocations have succeeded, so a failure leaves the list as it was.
    chunk->previous = last_;
    if (last_)
        last_->next = chunk;
    else
        first_ = chunk;
    last_ = chunk;
    ++chunkCount_;
    capacity_ += perChunk_;
    return kOk;
}

unsigned char* BmffArray::Slot(uint32_t index) const
{
    // The caller must have checked the index against count_. With 10 elements per chunk, index 37
    // is element 7 of chunk 3; of 5 chunks, 0 to 2 are reached from the front and 3 and 4 from the
    // back.
    uint32_t wanted = index / perChunk_;
    BmffArrayChunk* chunk;
    // Walk from whichever end is nearer.
    if (wanted < chunkCount_ / 2 + chunkCount_ % 2)
    {
        chunk = first_;
        for (uint32_t i = 0; i < wanted && chunk; ++i)
            chunk = chunk->next;
    }
    else
    {
        chunk = last_;
        for (uint32_t i = chunkCount_ - 1; i > wanted && chunk; --i)
            chunk = chunk->previous;
    }
    return chunk ? chunk->data + size_t(index % perChunk_) * elementSize_ : nullptr;
}

int BmffArray::Get(uint32_t index, void* out) const
{
    if (index >= count_)
        return kIndexRange;
    unsigned char* slot = Slot(index);
    if (!slot || !out)
        return kInconsistent;
    memcpy(out, slot, elementSize_);
    return kOk;
}

int BmffArray::Set(uint32_t index, const void* element)
{
    if (index >= count_)
        return kIndexRange;
    unsigned char* slot = Slot(index);
    if (!slot || !element)
        return kInconsistent;
    memcpy(slot, element, elementSize_);
    return kOk;
}

int BmffArray::Append(const void* element)
{
    if (count_ == capacity_)
    {
        int r = AddChunk();
        if (r != kOk)
            return r;
    }
    ++count_;
    return Set(count_ - 1, element);
}

int BmffArray::Insert(uint32_t index, const void* element)
{
    if (index > count_)
        return kIndexRange;
    if (count_ == capacity_)
    {
        int r = AddChunk();
        if (r != kOk)
            return r;
    }
    // Raised first, because Set accepts only indexes below the count. The elements then move up
    // from the end, so each is copied before its slot is overwritten.
    ++count_;
    for (uint32_t i = count_ - 1; i > index; --i)
        memcpy(Slot(i), Slot(i - 1), elementSize_);
    return Set(index, element);
}

int BmffMemMove(size_t capacity, const void* source, size_t length, void* destination)
{
    if (!source || !destination || length > capacity)
        return kBadCopy;
    auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    if (src == dst || length == 0)
        return kOk;
    size_t distance = dst > src ? size_t(dst - src) : size_t(src - dst);
    // No piece is longer than the distance, so no single memcpy overlaps itself. Moving 10 bytes
    // up by 4 copies offsets 6-9, then 2-5, then 0-1.
    size_t piece = distance < length ? distance : length;
    if (dst > src)
    {
        size_t left = length;
        while (left > 0)
        {
            size_t n = left < piece ? left : piece;
            left -= n;
            memcpy(dst + left, src + left, n);
        }
    }
    else
    {
        for (size_t done = 0; done < length;)
        {
            size_t n = length - done < piece ? length - done : piece;
            memcpy(dst + done, src + done, n);
            done += n;
        }
    }
    return kOk;
}

int BmffGrowBuffer(void** buffer, size_t newSize, size_t oldSize)
{
    if (!buffer)
        return kBadCopy;
    void* fresh = calloc(newSize ? newSize : 1, 1);
    if (!fresh)
        return kNoMemory;
    if (*buffer)
        memcpy(fresh, *buffer, oldSize < newSize ? oldSize : newSize);
    // Freed only after the copy; on kNoMemory the caller still has its old buffer.
    free(*buffer);
    *buffer = fresh;
    return kOk;
}

} // namespace atomline
