/*
 * Keeps the entries of one directory in a list that owns them, and through pointer entries the
 * directories below. The Set functions build a single entry and hand it to InsertOrReplace, which
 * allows one entry per tag. FindTag, GetSize64 and Clone descend through the children of pointer
 * entries. After edits, Normalize has to run before GetSize64, because sizes rest on the counts it
 * brings up to date.
 */
#include "media/XpTiffTagIFD.h"

#include <algorithm>
#include <cstring>

#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"

XpTiffTagIFD::~XpTiffTagIFD() = default;

XpTiffTagDataBase* XpTiffTagIFD::GetEntry(size_t index) const
{
    return index < entryList.size() ? entryList[index].get() : nullptr;
}

// The search is depth-first: a match inside a child comes before a later entry of this directory.
// The result stays owned by its directory.
XpTiffTagDataBase* XpTiffTagIFD::FindTag(uint16_t tag, bool recursive) const
{
    for (const auto& entry : entryList)
    {
        if (entry->GetTag() == tag)
            return entry.get();
        if (!recursive || entry->GetType() != XP_TIFF_IFD_POINTER)
            continue;
        // Maker directories number their tags independently, so an equal number there would mean
        // something else. The pointer entry itself can still be found, as its tag was compared
        // above.
        if (entry->GetTag() == XP_TAG_MAKER_NOTE || entry->GetTag() == XP_TAG_MAKER_SUB_IFD)
            continue;
        // The cast relies on XP_TIFF_IFD_POINTER being reported by XpTiffTagDataIFD alone.
        const auto* pointer = static_cast<const XpTiffTagDataIFD*>(entry.get());
        for (size_t i = 0; i < pointer->GetChildCount(); ++i)
        {
            if (XpTiffTagDataBase* found = pointer->GetChild(i)->FindTag(tag, true))
                return found;
        }
    }
    return nullptr;
}

uint64_t XpTiffTagIFD::GetSize64(bool recursive) const
{
    // Each entry takes 12 bytes; the other 6 are the 2-byte entry count and the 4-byte offset of
    // the next IFD.
    uint64_t size = 12 * uint64_t(entryList.size()) + 6;
    if (hasMakerHeader)
        size += 12;
    for (const auto& entry : entryList)
    {
        const uint64_t dataSize = uint64_t(entry->GetCount()) * entry->GetTypeSize();
        // A maker-note pointer is written as one block of its own, with no offset list.
        const bool makerPointer =
            entry->GetType() == XP_TIFF_IFD_POINTER && entry->GetTag() == XP_TAG_MAKER_NOTE;
        // Values over 4 bytes lie outside the entry and are padded to an even length. A SHORT and
        // a 5-character ASCII entry give 12 * 2 + 6 = 30, plus 6 for the text, so 36.
        if (dataSize > 4 && !makerPointer)
            size += (dataSize + 1) & ~uint64_t(1);
        if (recursive && entry->GetType() == XP_TIFF_IFD_POINTER)
        {
            const auto* pointer = static_cast<const XpTiffTagDataIFD*>(entry.get());
            for (size_t i = 0; i < pointer->GetChildCount(); ++i)
                size += pointer->GetChild(i)->GetSize64(true);
        }
    }
    return size;
}

// Takes ownership of the entry, which must not already be in the list. Only the tag is compared,
// so the type may change, and replacing a pointer entry destroys its children too. Pointers to the
// replaced entry become invalid.
int XpTiffTagIFD::InsertOrReplace(XpTiffTagDataBase* entry)
{
    if (!entry)
        return -1;
    auto same =
        std::find_if(entryList.begin(), entryList.end(),
                     [&](const auto& existing) { return existing->GetTag() == entry->GetTag(); });
    if (same != entryList.end())
        same->reset(entry);
    else
        entryList.emplace_back(entry);
    return int(entryList.size()) - 1;
}

void XpTiffTagIFD::RemoveEntryAt(size_t index)
{
    if (index < entryList.size())
        entryList.erase(entryList.begin() + std::ptrdiff_t(index));
}

// TIFF wants entries in ascending tag order, while new ones are appended at the end. Only this
// directory is treated; child directories need a call of their own.
void XpTiffTagIFD::Normalize()
{
    std::stable_sort(entryList.begin(), entryList.end(),
                     [](const auto& a, const auto& b) { return a->GetTag() < b->GetTag(); });
    for (auto& entry : entryList)
    {
        if (entry->GetType() == XP_TIFF_IFD_POINTER)
            static_cast<XpTiffTagDataIFD*>(entry.get())->SyncCount();
    }
}

XpTiffTagIFD* XpTiffTagIFD::Clone() const
{
    std::unique_ptr<XpTiffTagIFD> copy(new (std::nothrow) XpTiffTagIFD);
    if (!copy)
        return nullptr;
    copy->hasMakerHeader = hasMakerHeader;
    copy->makerHeaderKind = makerHeaderKind;
    for (const auto& entry : entryList)
    {
        XpTiffTagDataBase* entryCopy = entry->Clone();
        if (!entryCopy)
            return nullptr;
        copy->InsertOrReplace(entryCopy);
    }
    return copy.release();
}

// Stores a freshly made entry, or nothing when it could not be allocated.
template <typename Entry> static int InsertMade(XpTiffTagIFD& ifd, std::unique_ptr<Entry>& entry)
{
    // An entry without a value array is freed here, so a failed allocation leaves an existing
    // entry with that tag in place.
    if (!entry || !entry->GetData())
        return -1;
    return ifd.InsertOrReplace(entry.release());
}

int XpTiffTagIFD::SetByte(uint16_t tag, uint8_t value)
{
    std::unique_ptr<XpTiffTagByte> entry(new (std::nothrow) XpTiffTagByte(tag, 1));
    if (entry && entry->Values())
        entry->Values()[0] = value;
    return InsertMade(*this, entry);
}

int XpTiffTagIFD::SetShort(uint16_t tag, uint16_t value)
{
    std::unique_ptr<XpTiffTagShort> entry(new (std::nothrow) XpTiffTagShort(tag, 1));
    if (entry && entry->Values())
        entry->Values()[0] = value;
    return InsertMade(*this, entry);
}

int XpTiffTagIFD::SetLong(uint16_t tag, uint32_t value)
{
    std::unique_ptr<XpTiffTagLong> entry(new (std::nothrow) XpTiffTagLong(tag, 1));
    if (entry && entry->Values())
        entry->Values()[0] = value;
    return InsertMade(*this, entry);
}

int XpTiffTagIFD::SetRational(uint16_t tag, uint32_t numerator, uint32_t denominator)
{
    std::unique_ptr<XpTiffTagRational> entry(new (std::nothrow) XpTiffTagRational(tag, 1));
    if (entry && entry->Values())
        entry->Values()[0] = {numerator, denominator};
    return InsertMade(*this, entry);
}

int XpTiffTagIFD::SetAscii(uint16_t tag, const char* text, int size)
{
    if (!text)
        text = "";
    // A negative size means the text plus its NUL; otherwise size is the full count, NUL included.
    const size_t count = size < 0 ? std::strlen(text) + 1 : size_t(size);
    std::unique_ptr<XpTiffTagAscii> entry(new (std::nothrow) XpTiffTagAscii(tag, uint32_t(count)));
    // At most count - 1 characters are copied into the zeroed array, so the last one stays NUL.
    // "abcdef" with size 4 becomes "abc" and a NUL; "abc" with size 20 is followed by 17 zeros.
    if (entry && entry->Values() && count > 0)
        std::memcpy(entry->Values(), text, std::min(std::strlen(text), count - 1));
    return InsertMade(*this, entry);
}

// Null bytes with a count above 0 give an entry of that many zeros, which reserves room for a
// value.
int XpTiffTagIFD::SetUndefined(uint16_t tag, const void* bytes, uint32_t count)
{
    std::unique_ptr<XpTiffTagUndefined> entry(new (std::nothrow) XpTiffTagUndefined(tag, count));
    if (entry && entry->Values() && bytes && count > 0)
        std::memcpy(entry->Values(), bytes, count);
    return InsertMade(*this, entry);
}
