#pragma once
// The typed entries: one instance of XpTiffTagData per TIFF field type, each over a
// type-descriptor struct that names the element, its size, the unit whose bytes are
// reversed for a foreign byte order, and the text of a value.

#include <cstring>
#include <memory>
#include <new>

#include "media/XpTiffTagDataBase.h"

struct XpTiffRational
{
    uint32_t numerator;
    uint32_t denominator;
};

struct XpTiffSRational
{
    int32_t numerator;
    int32_t denominator;
};

// Text helpers shared by the descriptors; numbers are written in the C locale.
struct XpTiffTagText
{
    static XpString Signed(int64_t value);
    static XpString Unsigned(uint64_t value);
    static XpString Real(double value);
    static XpString Fraction(int64_t numerator, int64_t denominator);
    // The bytes up to the first NUL among the first `count`; empty without a NUL.
    static XpString TerminatedText(const char* bytes, uint32_t count);
    // The bytes up to the first NUL, or all `count` of them.
    static XpString BytesText(const uint8_t* bytes, uint32_t count);
};

#define XP_TIFF_TYPE(Name, Elem, Code, Size, Swap)                                                 \
    struct Name                                                                                    \
    {                                                                                              \
        using Element = Elem;                                                                      \
        static constexpr uint16_t code = Code;                                                     \
        static constexpr uint32_t size = Size;                                                     \
        static constexpr uint32_t swapUnit = Swap;                                                 \
        static XpString Text(const Element* values, uint32_t count, uint32_t index);               \
    }

XP_TIFF_TYPE(XpTiffTagTypeByte, uint8_t, XP_TIFF_BYTE, 1, 1);
XP_TIFF_TYPE(XpTiffTagTypeAscii, char, XP_TIFF_ASCII, 1, 1);
XP_TIFF_TYPE(XpTiffTagTypeShort, uint16_t, XP_TIFF_SHORT, 2, 2);
XP_TIFF_TYPE(XpTiffTagTypeLong, uint32_t, XP_TIFF_LONG, 4, 4);
XP_TIFF_TYPE(XpTiffTagTypeRational, XpTiffRational, XP_TIFF_RATIONAL, 8, 4);
XP_TIFF_TYPE(XpTiffTagTypeSByte, int8_t, XP_TIFF_SBYTE, 1, 1);
XP_TIFF_TYPE(XpTiffTagTypeUndefined, uint8_t, XP_TIFF_UNDEFINED, 1, 1);
XP_TIFF_TYPE(XpTiffTagTypeSShort, int16_t, XP_TIFF_SSHORT, 2, 2);
XP_TIFF_TYPE(XpTiffTagTypeSLong, int32_t, XP_TIFF_SLONG, 4, 4);
XP_TIFF_TYPE(XpTiffTagTypeSRational, XpTiffSRational, XP_TIFF_SRATIONAL, 8, 4);
XP_TIFF_TYPE(XpTiffTagTypeFloat, float, XP_TIFF_FLOAT, 4, 4);
XP_TIFF_TYPE(XpTiffTagTypeDouble, double, XP_TIFF_DOUBLE, 8, 8);
XP_TIFF_TYPE(XpTiffTagTypeUtf8, char, XP_TIFF_UTF8, 1, 1);

#undef XP_TIFF_TYPE

template <typename Desc> class XpTiffTagData : public XpTiffTagDataBase
{
public:
    using Element = typename Desc::Element;
    static_assert(sizeof(Element) == Desc::size);

    // count + 1 zeroed elements: the extra one keeps texts NUL-terminated in memory and
    // lets an even-padded byte length stay inside the array. GetData is null when the
    // allocation failed.
    XpTiffTagData(uint16_t tag, uint32_t count)
        : XpTiffTagDataBase(tag, count), valueArray(new (std::nothrow) Element[size_t(count) + 1]())
    {
    }
    XpTiffTagData(const XpTiffTagData& other) : XpTiffTagData(other.tag, other.count)
    {
        if (valueArray && other.valueArray)
            std::memcpy(valueArray.get(), other.valueArray.get(),
                        (size_t(count) + 1) * sizeof(Element));
    }
    XpTiffTagData& operator=(const XpTiffTagData&) = delete;

    uint16_t GetType() const override { return Desc::code; }
    uint32_t GetTypeSize() const override { return Desc::size; }
    uint32_t GetSwapUnit() const override { return Desc::swapUnit; }
    void* GetData() override { return valueArray.get(); }
    const void* GetData() const override { return valueArray.get(); }
    XpString ToString(uint32_t index) const override
    {
        if (!valueArray)
            return XpString();
        return Desc::Text(valueArray.get(), count, index);
    }
    XpTiffTagDataBase* Clone() const override
    {
        auto* copy = new (std::nothrow) XpTiffTagData(*this);
        if (copy && !copy->GetData())
        {
            delete copy;
            return nullptr;
        }
        return copy;
    }

    Element* Values() { return valueArray.get(); }
    const Element* Values() const { return valueArray.get(); }

protected:
    // Lets the IFD pointer entry start its values afresh.
    void ResetValues(uint32_t newCount)
    {
        count = newCount;
        valueArray.reset(new (std::nothrow) Element[size_t(newCount) + 1]());
    }

private:
    std::unique_ptr<Element[]> valueArray;
};

using XpTiffTagByte = XpTiffTagData<XpTiffTagTypeByte>;
using XpTiffTagAscii = XpTiffTagData<XpTiffTagTypeAscii>;
using XpTiffTagShort = XpTiffTagData<XpTiffTagTypeShort>;
using XpTiffTagLong = XpTiffTagData<XpTiffTagTypeLong>;
using XpTiffTagRational = XpTiffTagData<XpTiffTagTypeRational>;
using XpTiffTagSByte = XpTiffTagData<XpTiffTagTypeSByte>;
using XpTiffTagUndefined = XpTiffTagData<XpTiffTagTypeUndefined>;
using XpTiffTagSShort = XpTiffTagData<XpTiffTagTypeSShort>;
using XpTiffTagSLong = XpTiffTagData<XpTiffTagTypeSLong>;
using XpTiffTagSRational = XpTiffTagData<XpTiffTagTypeSRational>;
using XpTiffTagFloat = XpTiffTagData<XpTiffTagTypeFloat>;
using XpTiffTagDouble = XpTiffTagData<XpTiffTagTypeDouble>;
using XpTiffTagUtf8 = XpTiffTagData<XpTiffTagTypeUtf8>;
