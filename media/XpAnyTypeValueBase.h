#pragma once
// A typed value of a movie property. Kinds: 1 signed 32-bit, 2 unsigned 32-bit,
// 4 unsigned 64-bit, 5 text, 6 double (the last two are only named by the getters).
constexpr int XP_ANY_KIND_INT32 = 1;
constexpr int XP_ANY_KIND_UINT32 = 2;
constexpr int XP_ANY_KIND_UINT64 = 4;
constexpr int XP_ANY_KIND_STRING = 5;
constexpr int XP_ANY_KIND_DOUBLE = 6;

class XpAnyTypeValueBase
{
public:
    virtual ~XpAnyTypeValueBase() = default;
    virtual int GetKind() const = 0;
};
