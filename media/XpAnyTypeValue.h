#pragma once
// The value classes of the movie properties, one per kind, picked by a tag type that
// names the kind and the C++ type of the value.
#include <cstdint>

#include "media/XpAnyTypeValueBase.h"

struct XpAnyTypeValueInt32
{
    using ValueType = int32_t;
    static constexpr int kKind = XP_ANY_KIND_INT32;
};
struct XpAnyTypeValueUInt32
{
    using ValueType = uint32_t;
    static constexpr int kKind = XP_ANY_KIND_UINT32;
};
struct XpAnyTypeValueUInt64
{
    using ValueType = uint64_t;
    static constexpr int kKind = XP_ANY_KIND_UINT64;
};

template <typename Tag> class XpAnyTypeValue : public XpAnyTypeValueBase
{
public:
    using ValueType = typename Tag::ValueType;
    explicit XpAnyTypeValue(ValueType value) : value_(value) {}
    int GetKind() const override { return Tag::kKind; }
    ValueType GetValue() const { return value_; }

private:
    ValueType value_;
};
