#pragma once
// One image file directory: its entries (in file order after parsing, sorted by tag
// before writing) and, for a maker note, which 12-byte maker header precedes it.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/XpTiffTagDataBase.h"

class XpTiffTagIFD
{
public:
    XpTiffTagIFD() = default;
    XpTiffTagIFD(const XpTiffTagIFD&) = delete;
    XpTiffTagIFD& operator=(const XpTiffTagIFD&) = delete;
    virtual ~XpTiffTagIFD();

    size_t GetEntryCount() const { return entryList.size(); }
    XpTiffTagDataBase* GetEntry(size_t index) const;

    // A recursive search also looks into the Exif, GPS, interoperability and sub-image
    // IFDs, but never into the maker note or its sub-IFD.
    bool HasTag(uint16_t tag, bool recursive) const { return FindTag(tag, recursive) != nullptr; }
    XpTiffTagDataBase* FindTag(uint16_t tag, bool recursive) const;

    // Bytes the writer produces for this IFD (with all sub-IFDs when recursive).
    uint32_t GetSize(bool recursive) const { return static_cast<uint32_t>(GetSize64(recursive)); }
    // The same in 64 bits, so a caller can refuse a tree too large for 32-bit offsets.
    uint64_t GetSize64(bool recursive) const;

    // Takes ownership; replaces an entry of the same tag in its place, else appends.
    // Returns the number of entries minus one, or -1 for a null entry.
    int InsertOrReplace(XpTiffTagDataBase* entry);
    void RemoveEntryAt(size_t index);
    // Sorts by tag and brings every IFD-pointer entry to the writing state.
    void Normalize();
    XpTiffTagIFD* Clone() const;

    int SetByte(uint16_t tag, uint8_t value);
    int SetShort(uint16_t tag, uint16_t value);
    int SetLong(uint16_t tag, uint32_t value);
    int SetRational(uint16_t tag, uint32_t numerator, uint32_t denominator);
    // count = size, or strlen(text) + 1 for size -1; always ends with a NUL.
    int SetAscii(uint16_t tag, const char* text, int size = -1);
    int SetUndefined(uint16_t tag, const void* bytes, uint32_t count);

    bool hasMakerHeader = false;
    uint8_t makerHeaderKind = 0;

private:
    std::vector<std::unique_ptr<XpTiffTagDataBase>> entryList;
};
