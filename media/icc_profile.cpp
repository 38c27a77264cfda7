/*
 * Parses a profile front to back: the fixed 128-byte header, the tag count, then the 12-byte table
 * entries. For a 'desc' entry the reader jumps to the tag's content, stores it as an icc_tag and
 * returns to the table; other entries are passed over without looking at their offset. GetTag
 * later searches the stored tags. The first error ends the parse, and tags stored before it
 * remain.
 */
#include "media/icc_profile.h"

#include <algorithm>

#include "foundation/XpAbstractFile.h"

icc_profile_header::icc_profile_header() : fileSignature(IccSignatureToInt(XpStringA("acsp"))) {}

XpError icc_profile_header::Read(XpAbstractFile& file)
{
    file.SetByteOrder(XP_ORDER_BIG);
    uint8_t dropped[28];
    uint8_t id[16];
    XpError error = XP_S_OK;
    for (uint32_t* field :
         {&profileSize, &cmmType, &version, &deviceClass, &colourSpace, &connectionSpace})
    {
        if ((error = ReadU32(file, field)) != XP_S_OK)
            return error;
    }
    if ((error = created.Read(file)) != XP_S_OK)
        return error;
    for (uint32_t* field : {&fileSignature, &platform, &flags, &manufacturer, &model})
    {
        if ((error = ReadU32(file, field)) != XP_S_OK)
            return error;
    }
    // The bytes are read rather than skipped, so a header cut off here is reported as an error and
    // the next field starts at byte 64.
    if ((error = ReadBytes(file, dropped, 8)) != XP_S_OK) // device attributes
        return error;
    if ((error = ReadU32(file, &renderingIntent)) != XP_S_OK)
        return error;
    if ((error = illuminant.Read(file)) != XP_S_OK)
        return error;
    if ((error = ReadU32(file, &creator)) != XP_S_OK)
        return error;
    if ((error = ReadBytes(file, id, sizeof id)) != XP_S_OK)
        return error;
    profileId.assign(id, id + sizeof id);
    return ReadBytes(file, dropped, 28); // reserved
}

// Expects the file to stand at the tag's type signature. The tag is stored after its content was
// read in full, so a failed read adds nothing to tags.
XpError icc_profile::ReadDescription(XpAbstractFile& file, uint32_t size)
{
    textDescriptionType description;
    if (int error = description.Read(file, size); error != XP_S_OK)
        return error;
    icc_tag tag;
    tag.tagSignature = IccSignatureToInt(XpStringA("desc"));
    tag.typeSignature = tag.tagSignature;
    tag.description = description;
    tags.push_back(tag);
    return XP_S_OK;
}

XpError icc_profile::Read(XpAbstractFile& file)
{
    if (int error = header.Read(file); error != XP_S_OK)
        return error;
    uint32_t count = 0;
    if (XpError error = ReadU32(file, &count); error != XP_S_OK)
        return error;
    const uint32_t desc = IccSignatureToInt(XpStringA("desc"));
    // Many table entries may name one stretch of bytes; descriptions that together claim
    // more than the profile holds are refused instead of being copied again and again.
    const uint64_t profileBytes = uint64_t(std::max<int64_t>(file.GetSize(), 0));
    // 64 bits wide, so adding 32-bit sizes cannot wrap back below the limit. The check comes
    // before the seek: a size of 2000 in a profile of a few hundred bytes is refused with nothing
    // read from the tag.
    uint64_t claimed = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t signature = 0, offset = 0, size = 0;
        for (uint32_t* field : {&signature, &offset, &size})
        {
            if (XpError error = ReadU32(file, field); error != XP_S_OK)
                return error;
        }
        if (signature != desc)
            continue;
        claimed += size;
        if (claimed > profileBytes)
            return XP_E_ICC_TYPE;
        // Reading the description moves the file position; without going back to this point the
        // next table entry would be read from tag content.
        const int64_t resume = file.Tell();
        if (XpError error = file.Seek(int64_t(offset), XP_SEEK_BEGIN); error != XP_S_OK)
            return error;
        if (int error = ReadDescription(file, size); error != XP_S_OK)
            return error;
        if (XpError error = file.Seek(resume, XP_SEEK_BEGIN); error != XP_S_OK)
            return error;
    }
    return XP_S_OK;
}

// Compares in text form, so a signature that is not exactly four characters long matches no stored
// tag.
icc_tag icc_profile::GetTag(const XpStringA& signature) const
{
    for (const icc_tag& tag : tags)
    {
        if (IccIntToSignature(tag.tagSignature) == signature)
            return tag;
    }
    return icc_tag();
}
