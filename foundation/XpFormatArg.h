/*
 * Turns a C++ value into a small tagged record by choosing a branch on its decayed type at compile
 * time. The branch that From() picks either calls a private factory or converts the value and
 * calls From() again. The formatter reads the kind first and then the fields that fit it. Text and
 * pointers are kept as addresses only, so an argument must not be used after the value it was made
 * from is gone.
 */
#pragma once
// One argument of a formatting call, captured with its type so that the formatter can
// check it against the conversion that consumes it. Built only through From(); a type
// that has no meaning in a format fails to compile.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

template <typename T> class XpStringT;
template <typename T> class XpStringCharRef;

class XpFormatArg
{
public:
    enum class Kind
    {
        Signed,
        Unsigned,
        Real,
        WideText,
        NarrowText,
        Pointer
    };

    template <typename A> static XpFormatArg From(const A& value);

    Kind GetKind() const { return kind_; }
    // Width in bits of the value as C would pass it (small integers are promoted to 32).
    int GetBits() const { return bits_; }
    // Meaningful for both integer kinds: the two getters show the same 64 bits, so an int of -1
    // reads as -1 here and as 0xFFFFFFFFFFFFFFFF from GetUnsigned().
    int64_t GetSigned() const { return signed_; }
    uint64_t GetUnsigned() const { return unsigned_; }
    double GetReal() const { return real_; }
    // Set for text as well as for plain pointers, so one null test covers both widths of text and
    // "%p" can print where a text lies.
    const void* GetPointer() const { return pointer_; }
    // Text arguments: the characters and their count; a null pointer means "(null)".
    const wchar_t* GetWide() const { return wide_; }
    const char* GetNarrow() const { return narrow_; }
    size_t GetTextLength() const { return length_; }

private:
    static XpFormatArg Signed(int64_t value, int bits);
    static XpFormatArg Unsigned(uint64_t value, int bits);
    static XpFormatArg Real(double value);
    static XpFormatArg Wide(const wchar_t* text, size_t length);
    static XpFormatArg Narrow(const char* text, size_t length);
    static XpFormatArg Pointer(const void* pointer);
    static XpFormatArg FromString(const XpStringT<wchar_t>& text);
    static XpFormatArg FromString(const XpStringT<char>& text);
    static size_t WideLength(const wchar_t* text);
    static size_t NarrowLength(const char* text);

    Kind kind_ = Kind::Signed;
    int bits_ = 0;
    int64_t signed_ = 0;
    uint64_t unsigned_ = 0;
    double real_ = 0;
    const void* pointer_ = nullptr;
    const wchar_t* wide_ = nullptr;
    const char* narrow_ = nullptr;
    size_t length_ = 0;
};

namespace xp_format_detail
{
// Depends on A, so the assertion in From() fires only for a type that really reaches the last
// branch.
template <typename A> inline constexpr bool kUnsupported = false;
// A short has 16 bits and gives 32; an int64_t keeps its 64.
template <typename A> constexpr int PromotedBits()
{
    return sizeof(A) * 8 < 32 ? 32 : static_cast<int>(sizeof(A) * 8);
}
} // namespace xp_format_detail

template <typename A> XpFormatArg XpFormatArg::From(const A& value)
{
    using D = std::remove_cv_t<std::decay_t<A>>;
    if constexpr (std::is_same_v<D, XpStringT<wchar_t>> || std::is_same_v<D, XpStringT<char>>)
    {
        return FromString(value);
    }
    else if constexpr (std::is_same_v<D, XpStringCharRef<wchar_t>>)
    {
        return From(static_cast<wchar_t>(value));
    }
    else if constexpr (std::is_same_v<D, XpStringCharRef<char>>)
    {
        return From(static_cast<char>(value));
    }
    else if constexpr (std::is_same_v<D, std::wstring> || std::is_same_v<D, std::wstring_view>)
    {
        return Wide(value.data(), value.size());
    }
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    {
        return Narrow(value.data(), value.size());
    }
    else if constexpr (std::is_same_v<D, const wchar_t*> || std::is_same_v<D, wchar_t*>)
    {
        // Arrays such as literals decay to this case and the narrow one below, so their text ends
        // at the first zero character, not at the array's size.
        const wchar_t* text = value;
        return Wide(text, WideLength(text));
    }
    else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
    {
        const char* text = value;
        return Narrow(text, NarrowLength(text));
    }
    else if constexpr (std::is_same_v<D, bool>)
    {
        // Tested ahead of the integers because bool counts as an integral type too.
        return Signed(value ? 1 : 0, 32);
    }
    else if constexpr (std::is_enum_v<D>)
    {
        // Goes round again with the underlying type: an enum over uint8_t ends up Unsigned with 32
        // bits.
        return From(static_cast<std::underlying_type_t<D>>(value));
    }
    else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
    {
        return Signed(static_cast<int64_t>(value), xp_format_detail::PromotedBits<D>());
    }
    else if constexpr (std::is_integral_v<D>)
    {
        return Unsigned(static_cast<uint64_t>(value), xp_format_detail::PromotedBits<D>());
    }
    else if constexpr (std::is_floating_point_v<D>)
    {
        return Real(static_cast<double>(value));
    }
    else if constexpr (std::is_null_pointer_v<D>)
    {
        // A bare nullptr is a pointer and not a text, so "%p" prints it while "%s" gives the
        // marker.
        return Pointer(nullptr);
    }
    else if constexpr (std::is_pointer_v<D> && !std::is_function_v<std::remove_pointer_t<D>>)
    {
        return Pointer(static_cast<const void*>(value));
    }
    else
    {
        static_assert(xp_format_detail::kUnsupported<A>, "type cannot be formatted");
        return Pointer(nullptr);
    }
}
