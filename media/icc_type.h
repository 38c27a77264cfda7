#pragma once
// Tag types of ICC profiles. Each starts with its 4-byte type signature and 4 reserved
// bytes; every count read from the content is bounded by the tag's size.

#include <cstdint>
#include <vector>

#include "media/icc_basic_type.h"

class icc_type : public icc_tools
{
public:
    // size: the tag's size from the tag table, counted from the type signature.
    [[nodiscard]] virtual XpError Read(XpAbstractFile& file, uint32_t size) = 0;

protected:
    // Checks the type signature and drops the reserved bytes.
    [[nodiscard]] static XpError ReadPrologue(XpAbstractFile& file, const char* signature);
    // True when `used` content bytes after the prologue fit in a tag of `size`.
    static bool FitsTag(uint64_t used, uint32_t size)
    {
        return size >= 8 && used <= uint64_t(size) - 8;
    }
};

class curveType : public icc_type
{
public:
    XpError Read(XpAbstractFile& file, uint32_t size) override;
    std::vector<uint16_t> entries;
};

class parametricCurveType : public icc_type
{
public:
    // A new curve is the plain gamma 2.2.
    parametricCurveType() : parameters{s15Fixed16Number::FromReal(2.2)} {}
    XpError Read(XpAbstractFile& file, uint32_t size) override;
    std::vector<s15Fixed16Number> parameters;
};

class XYZType : public icc_type
{
public:
    XpError Read(XpAbstractFile& file, uint32_t size) override;
    std::vector<XYZNumber> values;
};

class textDescriptionType : public icc_type
{
public:
    XpError Read(XpAbstractFile& file, uint32_t size) override;
    XpStringA GetText() const { return text; }

private:
    XpStringA text;
};

class textType : public icc_type
{
public:
    XpError Read(XpAbstractFile& file, uint32_t size) override;
    XpStringA text;
};

class multiLocalizedUnicodeType : public icc_type
{
public:
    XpError Read(XpAbstractFile& file, uint32_t size) override;
    uint16_t languageCode = ('e' << 8) | 'n';
    uint16_t countryCode = ('u' << 8) | 's';
    std::vector<XpString> records;
};

class s15Fixed16ArrayType : public icc_type
{
public:
    XpError Read(XpAbstractFile& file, uint32_t size) override;
    std::vector<s15Fixed16Number> values;
};
