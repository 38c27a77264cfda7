#pragma once
// ICC profile reader. Of the tag table only the profile description ('desc') is read:
// the tag manager compares its text with a fixed profile name.

#include <cstdint>
#include <vector>

#include "media/icc_type.h"

class icc_profile_header : public icc_tools
{
public:
    icc_profile_header();
    [[nodiscard]] virtual XpError Read(XpAbstractFile& file);

    uint32_t profileSize = 0;
    uint32_t cmmType = 0;
    uint32_t version = 0;
    uint32_t deviceClass = 0;
    uint32_t colourSpace = 0;
    uint32_t connectionSpace = 0;
    dateTimeNumber created;
    uint32_t fileSignature = 0;
    uint32_t platform = 0;
    uint32_t flags = 0;
    uint32_t manufacturer = 0;
    uint32_t model = 0;
    uint32_t renderingIntent = 0;
    XYZNumber illuminant;
    uint32_t creator = 0;
    std::vector<uint8_t> profileId;
};

class icc_tag : public icc_tools
{
public:
    textDescriptionType GetTextDescription() const { return description; }

    uint32_t tagSignature = 0;
    uint32_t typeSignature = 0;
    curveType curve;
    multiLocalizedUnicodeType localizedText;
    parametricCurveType parametricCurve;
    s15Fixed16ArrayType fixedArray;
    textType text;
    textDescriptionType description;
    XYZType xyz;
};

class icc_profile : public icc_tools
{
public:
    icc_profile() = default;
    // The file holds the profile alone, positioned at its first byte: tag offsets are
    // positions in it. 0, XP_E_ICC_TYPE, or the file's own error.
    [[nodiscard]] virtual XpError Read(XpAbstractFile& file);
    // A copy of the first tag of that signature, or an empty tag.
    icc_tag GetTag(const XpStringA& signature) const;

    const icc_profile_header& GetHeader() const { return header; }
    size_t GetTagCount() const { return tags.size(); }

private:
    [[nodiscard]] XpError ReadDescription(XpAbstractFile& file, uint32_t size);

    icc_profile_header header;
    std::vector<icc_tag> tags;
};
