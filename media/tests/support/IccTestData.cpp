/*
 * Assembles a profile front to back with big-endian numbers: zeroed header, tag count, table
 * entries, then the description data. The description is built in a buffer of its own first,
 * because its table entry needs its size. The header's size field is filled last.
 */
#include "IccTestData.h"

namespace
{

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

std::vector<uint8_t> MakeIccProfile(const IccDescription& description, bool withDescription,
                                    int otherTags)
{
    std::vector<uint8_t> profile(128, 0);
    PutText(profile, "");
    // Header fields the tests look at: CMM "lcms", version 2.1, class "mntr", "acsp",
    // and a recognisable profile ID at offset 84.
    const char* cmm = "lcms";
    for (int i = 0; i < 4; ++i)
    {
        profile[4 + i] = uint8_t(cmm[i]);
        profile[36 + i] = uint8_t("acsp"[i]);
        profile[12 + i] = uint8_t("mntr"[i]);
    }
    profile[8] = 2;
    profile[9] = 0x10;
    for (int i = 0; i < 16; ++i)
        profile[84 + i] = uint8_t(0xA0 + i);

    const uint32_t tableCount = uint32_t(otherTags + (withDescription ? 1 : 0));
    Put32(profile, tableCount);
    // The description data directly follows the table: with two other tags the count is 3 and the
    // offset 128 + 4 + 36 = 168.
    const uint32_t descOffset = 128 + 4 + 12 * tableCount;
    std::vector<uint8_t> tag;
    PutText(tag, description.typeSignature);
    Put32(tag, 0);
    // A given count is written as it is and no NUL is appended, so it may disagree with the text.
    const uint32_t count = description.count >= 0 ? uint32_t(description.count)
                                                  : uint32_t(description.text.size() + 1);
    Put32(tag, count);
    PutText(tag, description.text);
    if (description.count < 0)
        tag.push_back(0);
    for (int i = 0; i < otherTags; ++i)
    {
        PutText(profile, "wtpt");
        // An offset far beyond the profile's end.
        Put32(profile, 0x7FFFFFF0);
        Put32(profile, 20);
    }
    if (withDescription)
    {
        PutText(profile, "desc");
        Put32(profile, descOffset);
        // With slack, the claimed range runs past the profile's end, since this tag comes last.
        Put32(profile, uint32_t(tag.size()) + description.tagSizeSlack);
        profile.insert(profile.end(), tag.begin(), tag.end());
    }
    // The real length, without the slack.
    const uint32_t size = uint32_t(profile.size());
    for (int i = 0; i < 4; ++i)
        profile[i] = uint8_t(size >> (24 - 8 * i));
    return profile;
}
