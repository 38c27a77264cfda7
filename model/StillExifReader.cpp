/*
 * Opens a picture's tag tree and answers questions about its version, capture time, maker note and
 * GPS record. Open sets held_ only when the tree has an Exif IFD, and the getters go through that
 * flag, so without a successful Open they report 0 or false. Tag texts are copied with a length
 * limit, because the bytes need not end with a NUL.
 */
#include "model/StillExifReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "media/XpGPSInfo.h"
#include "media/XpImageIo.h"
#include "media/XpTiffTagDataBase.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

namespace
{

constexpr uint16_t kTagMake = 271;
constexpr uint16_t kTagExifVersion = 0x9000;
constexpr uint16_t kTagDateTimeOriginal = 36867;
constexpr uint16_t kTagMakerNote = 37500;
constexpr size_t kExifDateLength = 19;

// The entry's bytes as text: at most `limit` bytes, ending at the first NUL.
std::string EntryText(const XpTiffTagIFD* ifd, uint16_t tag, size_t limit)
{
    if (ifd == nullptr)
        return {};
    const XpTiffTagDataBase* entry = ifd->FindTag(tag, false);
    if (entry == nullptr || entry->GetBytes() == nullptr)
        return {};
    const char* bytes = reinterpret_cast<const char*>(entry->GetBytes());
    const size_t size = std::min<size_t>(entry->GetDataSize(), limit);
    return std::string(bytes, strnlen(bytes, size));
}

} // namespace

XpError StillExifReader::Open(XpImageIo& reader, const XpString& path)
{
    tags_ = reader.GetSharedTagTree(path);
    held_ = 0;
    if (!tags_ || tags_->GetExifIFD() == nullptr)
    {
        // A failed Open keeps neither this tree nor one from an earlier call.
        tags_ = XpSharedPtr<XpTiffTagManager>();
        return XP_E_IMAGE_ITEM_MISSING;
    }
    held_ = 1;
    return XP_S_OK;
}

const XpTiffTagIFD* StillExifReader::MainIfd() const
{
    return held_ ? tags_->GetIFD(0) : nullptr;
}

const XpTiffTagIFD* StillExifReader::ExifIfd() const
{
    return held_ ? tags_->GetExifIFD() : nullptr;
}

int StillExifReader::GetExifVersion() const
{
    // Four UNDEFINED bytes without a terminator ("0220"): a decimal parse of them.
    const std::string text = EntryText(ExifIfd(), kTagExifVersion, 4);
    int version = 0;
    for (char c : text)
    {
        // Stops at the first byte that is no digit: "0220" runs through 0, 2, 22 and 220, while
        // "02x0" gives 2.
        if (c < '0' || c > '9')
            break;
        version = version * 10 + (c - '0');
    }
    return version;
}

bool StillExifReader::GetDateTimeOriginal(XpDateTime* time) const
{
    const std::string text = EntryText(ExifIfd(), kTagDateTimeOriginal, kExifDateLength);
    return ParseExifDateTime(XpStringA(text.c_str()), time);
}

bool StillExifReader::HasForeignMakerNote() const
{
    const XpTiffTagIFD* exif = ExifIfd();
    if (exif == nullptr || !exif->HasTag(kTagMakerNote, false))
        return false;
    const std::string make = EntryText(MainIfd(), kTagMake, 4);
    // A missing Make, or one under four characters, counts as foreign; case is ignored, so "Vemo"
    // belongs to the family.
    return make.size() < 4 || strncasecmp(make.c_str(), "VEMO", 4) != 0;
}

bool StillExifReader::GetGpsInfo(XpGPSInfo* info) const
{
    const XpTiffTagIFD* gps = held_ ? tags_->GetGPSIFD() : nullptr;
    if (gps == nullptr)
        return false;
    info->ReadFromIFD(*gps);
    return true;
}

namespace
{

// One "%d" field: optional blanks, an optional sign, digits (capped so that no number of
// digits can overflow), then the separator unless this is the last field.
bool ReadField(const char*& at, const char* end, char separator, int* value)
{
    while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
    bool negative = false;
    if (at < end && (*at == '-' || *at == '+'))
        negative = *at++ == '-';
    const char* digits = at;
    long number = 0;
    while (at < end && *at >= '0' && *at <= '9')
    {
        // The last accepted step starts from at most 99999999 and gives at most 999999999, which
        // fits an int. Further digits are consumed but no longer counted.
        if (number < 100000000)
            number = number * 10 + (*at - '0');
        ++at;
    }
    if (at == digits)
        return false;
    *value = int(negative ? -number : number);
    if (separator == '\0')
        return true;
    if (separator == ' ')
    {
        const char* before = at;
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        // At least one blank must divide date and time: in "2008:03:0510:00:00" the day field
        // swallows "0510" and the parse fails here.
        return at > before;
    }
    if (at >= end || *at != separator)
        return false;
    ++at;
    return true;
}

} // namespace

bool ParseExifDateTime(const XpStringA& text, XpDateTime* time)
{
    const char* at = text.GetString();
    // Longer text is cut, not refused; "2008:03:05 10:00:00" is exactly 19 characters.
    const char* end = at + std::min<size_t>(strnlen(at, kExifDateLength), kExifDateLength);
    int parts[6] = {};
    // The final NUL marks the last field, after which leftover text is ignored: "2008:3:5 1:2:3Z"
    // still gives second 3.
    const char separators[6] = {':', ':', ' ', ':', ':', '\0'};
    for (int i = 0; i < 6; ++i)
    {
        if (!ReadField(at, end, separators[i], &parts[i]))
            return false;
    }
    XpDateTime parsed;
    // The caller's time is written after this check, so it keeps its old value on failure.
    if (!parsed.SetParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]))
        return false;
    *time = parsed;
    return true;
}
