/*
 * Typed lookups in a parsed tag directory. Each finds the entry, checks its type and count, and
 * only then touches the values. A missing tag, another type or an index out of range gives zero or
 * an empty text, which a caller cannot tell from a stored zero or empty text.
 */
#include "media/TExifTag.h"

#include <cstring>

#include "media/XpTiffTagData.h"
#include "media/XpTiffTagIFD.h"

namespace TExifTag
{

uint8_t FindByte(const XpTiffTagIFD& ifd, uint16_t tag, uint32_t index)
{
    const XpTiffTagDataBase* entry = ifd.FindTag(tag, false);
    if (!entry || entry->GetType() != XP_TIFF_BYTE || index >= entry->GetCount())
        return 0;
    return entry->GetBytes()[index];
}

uint16_t FindShort(const XpTiffTagIFD& ifd, uint16_t tag, bool recursive)
{
    const XpTiffTagDataBase* entry = ifd.FindTag(tag, recursive);
    // The type check must come before the cast below, which is unchecked and relies on it.
    if (!entry || entry->GetType() != XP_TIFF_SHORT || entry->GetCount() < 1)
        return 0;
    return static_cast<const XpTiffTagShort*>(entry)->Values()[0];
}

uint32_t FindLong(const XpTiffTagIFD& ifd, uint16_t tag, uint32_t index)
{
    const XpTiffTagDataBase* entry = ifd.FindTag(tag, false);
    if (!entry || entry->GetType() != XP_TIFF_LONG || index >= entry->GetCount())
        return 0;
    return static_cast<const XpTiffTagLong*>(entry)->Values()[index];
}

XpStringA FindAscii(const XpTiffTagIFD& ifd, uint16_t tag, bool recursive)
{
    const XpTiffTagDataBase* entry = ifd.FindTag(tag, recursive);
    if (!entry || (entry->GetType() != XP_TIFF_ASCII && entry->GetType() != XP_TIFF_UTF8))
        return XpStringA();
    // The extra zero element ends every text inside its array.
    const char* text = reinterpret_cast<const char*>(entry->GetBytes());
    // Cuts at the first zero or at the count, whichever comes first: 20 bytes with a zero at index
    // 5 give 5 characters.
    return XpStringA(text, int(strnlen(text, entry->GetCount())));
}

XpString FindAsciiString(const XpTiffTagIFD& ifd, uint16_t tag, bool recursive)
{
    return FindAscii(ifd, tag, recursive).ToWide();
}

} // namespace TExifTag
