// The ICC profile reader: the header, the description tag and its failures.

#include <gtest/gtest.h>

#include <vector>

#include "media/icc_profile.h"
#include "support/IccTestData.h"
#include "support/TiffTestData.h"

namespace
{

// The memory file lives only for this call. That is enough, because the profile keeps what it read
// in its own members.
int ReadProfile(const std::vector<uint8_t>& bytes, icc_profile& profile)
{
    TiffMemoryFile memory(bytes);
    return profile.Read(memory.file);
}

TEST(IccProfile, HeaderFieldsInFileOrder)
{
    icc_profile profile;
    ASSERT_EQ(ReadProfile(MakeIccProfile({"Adobe RGB 1998 (Vemo Corporation)"}), profile), XP_S_OK);
    const icc_profile_header& header = profile.GetHeader();
    EXPECT_EQ(IccIntToSignature(header.cmmType), XpStringA("lcms"));
    EXPECT_EQ(IccIntToSignature(header.deviceClass), XpStringA("mntr"));
    EXPECT_EQ(header.version, 0x02100000u);
    // An ASSERT, since the two checks after it index the vector; the first and last byte show that
    // the full 16-byte id was taken from the right place.
    ASSERT_EQ(header.profileId.size(), 16u);
    EXPECT_EQ(header.profileId[0], 0xA0);
    EXPECT_EQ(header.profileId[15], 0xAF);
    EXPECT_STREQ(profile.GetTag("desc").GetTextDescription().GetText().GetString(),
                 "Adobe RGB 1998 (Vemo Corporation)");
}

TEST(IccProfile, DescriptionCases)
{
    // One profile to build and the outcome to expect. The description gives the text, then
    // optionally its type signature, its count and the tag size; text is compared only for cases
    // that succeed.
    struct Case
    {
        const char* name;
        IccDescription description;
        bool withDescription;
        int otherTags;
        int result;
        const char* text;
    };
    // The last three cases share an error code but fail at different points: the type signature,
    // the count against the tag's size, and the tag's size against the whole profile.
    const Case cases[] = {
        {"no desc entry", {"x"}, false, 2, XP_S_OK, ""},
        {"count 0", {"", "desc", 0}, true, 0, XP_S_OK, ""},
        {"inner NUL", {std::string("Adobe\0RGB", 9)}, true, 0, XP_S_OK, "Adobe"},
        {"text without NUL", {"abc", "desc", 3}, true, 0, XP_S_OK, "abc"},
        {"other entries pointing nowhere are skipped", {"ok"}, true, 3, XP_S_OK, "ok"},
        {"version 4 mluc description", {"", "mluc"}, true, 0, XP_E_ICC_TYPE, ""},
        {"count beyond the tag", {"abc", "desc", 1000}, true, 0, XP_E_ICC_TYPE, ""},
        {"tag beyond the file", {"abc", "desc", 3, 2000}, true, 0, XP_E_ICC_TYPE, ""},
    };
    for (const Case& c : cases)
    {
        icc_profile profile;
        EXPECT_EQ(
            ReadProfile(MakeIccProfile(c.description, c.withDescription, c.otherTags), profile),
            c.result)
            << c.name;
        if (c.result == XP_S_OK)
        {
            // Without a desc entry GetTag returns an empty tag, so the expected text is "" there
            // as well.
            EXPECT_STREQ(profile.GetTag("desc").GetTextDescription().GetText().GetString(), c.text)
                << c.name;
        }
    }
}

TEST(IccProfile, TruncatedProfilesReportTheFileError)
{
    const std::vector<uint8_t> full = MakeIccProfile({"a description"});
    // The cuts fall before the first byte, inside the header, just before the tag count, and
    // inside the first table entry, where 140 = 128 + 4 + 8 leaves signature and offset but no
    // size. The last cut drops the final three bytes.
    for (size_t length : {size_t(0), size_t(60), size_t(128), size_t(140), full.size() - 3})
    {
        icc_profile profile;
        const std::vector<uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(ReadProfile(cut, profile), XP_E_END_OF_DATA) << length;
    }
}

TEST(IccProfile, DescriptionPastTheEndFailsWithTheFileError)
{
    std::vector<uint8_t> bytes = MakeIccProfile({"abc"});
    // The table entry starts at 132, after the header and the count, and its offset field at 136.
    // Its low two bytes become 0x7FF0 = 32752. The size stays small, so the check on claimed bytes
    // passes and the error comes from the file.
    bytes[128 + 4 + 4 + 3] = 0xF0; // the desc offset's low byte: far beyond the end
    bytes[128 + 4 + 4 + 2] = 0x7F;
    icc_profile profile;
    EXPECT_EQ(ReadProfile(bytes, profile), XP_E_END_OF_DATA);
}

TEST(IccProfile, SignaturesAndDefaults)
{
    EXPECT_EQ(IccSignatureToInt(XpStringA("desc")), 0x64657363u);
    EXPECT_EQ(IccSignatureToInt(XpStringA("abc")), 0xFFFFFFFFu);
    EXPECT_EQ(IccIntToSignature(0x58595A20), XpStringA("XYZ "));
    parametricCurveType curve;
    ASSERT_EQ(curve.parameters.size(), 1u);
    EXPECT_EQ(curve.parameters[0].value, 0x00023333);
    icc_profile empty;
    // A profile that was never read has no tags, so this is the default tag with signature 0.
    EXPECT_EQ(empty.GetTag("desc").tagSignature, 0u);
}

TEST(IccProfile, OtherTagTypesReadWithinTheirSize)
{
    // curv with 2 entries; a curv claiming more entries than its size holds.
    const std::vector<uint8_t> curve = {'c', 'u', 'r', 'v', 0,    0,    0,    0,
                                        0,   0,   0,   2,   0x01, 0x00, 0x02, 0x00};
    TiffMemoryFile memory(curve);
    curveType read;
    ASSERT_EQ(read.Read(memory.file, uint32_t(curve.size())), XP_S_OK);
    EXPECT_EQ(read.entries, (std::vector<uint16_t>{0x0100, 0x0200}));
    std::vector<uint8_t> lying = curve;
    // Byte 11 is the low byte of the count. 200 entries would need 4 + 400 content bytes, but a
    // tag of 16 has room for 8.
    lying[11] = 200;
    TiffMemoryFile lyingMemory(lying);
    EXPECT_EQ(read.Read(lyingMemory.file, uint32_t(lying.size())), XP_E_ICC_TYPE);
    // A new memory file, because the first one has already been read to its end. The signature
    // "curv" is refused before XYZType looks at the size.
    TiffMemoryFile wrongType(curve);
    XYZType xyz;
    EXPECT_EQ(xyz.Read(wrongType.file, uint32_t(curve.size())), XP_E_ICC_TYPE);
}

} // namespace
