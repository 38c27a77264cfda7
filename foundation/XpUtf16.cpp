/*
 * Converts between wide text, one code point to a wchar_t, and UTF-16 units. UnitsOf holds the
 * encoding rule, and Encode, UnitCount and the cursor behind Compare all go through it, so lengths
 * and orders agree with what Encode writes. The little-endian forms add only the byte order.
 */
#include "foundation/XpUtf16.h"

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

bool IsLead(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsTrail(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Produces the UTF-16 units of one wide character; returns how many (1 or 2).
int UnitsOf(wchar_t ch, char16_t units[2])
{
    // The unsigned type turns a negative wchar_t into a huge value, which the range check then
    // replaces.
    auto code = static_cast<char32_t>(ch);
    if (code > 0x10FFFF)
        code = kReplacement;
    if (code < 0x10000)
    {
        units[0] = static_cast<char16_t>(code);
        return 1;
    }
    // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give the lead D83D and its lower ten,
    // 0x200, the trail DE00.
    code -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (code >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    return 2;
}

// Walks a wide text unit by unit without building the UTF-16 copy.
class UnitCursor
{
public:
    explicit UnitCursor(std::wstring_view text) : text_(text) {}
    // The text is used up only when the trail unit of its last character has been handed out too.
    bool AtEnd() const { return index_ == text_.size() && pending_ == pendingCount_; }
    char16_t Next()
    {
        if (pending_ == pendingCount_)
        {
            pendingCount_ = UnitsOf(text_[index_++], units_);
            pending_ = 0;
        }
        return units_[pending_++];
    }

private:
    std::wstring_view text_;
    size_t index_ = 0;
    char16_t units_[2] = {0, 0};
    int pending_ = 0;
    int pendingCount_ = 0;
};

} // namespace

std::u16string XpUtf16::Encode(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    char16_t units[2];
    for (wchar_t ch : text)
    {
        const int count = UnitsOf(ch, units);
        out.append(units, static_cast<size_t>(count));
    }
    return out;
}

std::wstring XpUtf16::Decode(std::u16string_view units)
{
    std::wstring out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        // A lead at the very end, or one without a trail behind it, falls to the other branch and
        // is kept as a single unit.
        if (IsLead(unit) && i + 1 < units.size() && IsTrail(units[i + 1]))
        {
            const char32_t code =
                0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            out.push_back(static_cast<wchar_t>(code));
            ++i;
        }
        else
        {
            out.push_back(static_cast<wchar_t>(unit));
        }
    }
    return out;
}

std::vector<uint8_t> XpUtf16::EncodeLE(std::wstring_view text)
{
    const std::u16string units = Encode(text);
    std::vector<uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units)
    {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

std::wstring XpUtf16::DecodeLE(const void* bytes, size_t byteCount)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    std::u16string units;
    units.reserve(byteCount / 2);
    // Stops before an odd last byte, so b[i + 1] stays within the input.
    for (size_t i = 0; i + 1 < byteCount; i += 2)
    {
        units.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
    }
    std::wstring text = Decode(units);
    if (byteCount % 2 != 0)
        text.push_back(static_cast<wchar_t>(kReplacement));
    return text;
}

size_t XpUtf16::UnitCount(std::wstring_view text)
{
    size_t count = 0;
    char16_t units[2];
    for (wchar_t ch : text)
        count += static_cast<size_t>(UnitsOf(ch, units));
    return count;
}

// The order differs from code point order above the surrogates: U+1F600 starts with D83D and so
// sorts before U+FFFD.
int XpUtf16::Compare(std::wstring_view a, std::wstring_view b)
{
    UnitCursor left(a);
    UnitCursor right(b);
    while (!left.AtEnd() && !right.AtEnd())
    {
        const char16_t x = left.Next();
        const char16_t y = right.Next();
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (left.AtEnd() && right.AtEnd())
        return 0;
    // One text is the beginning of the other; the shorter sorts first.
    return left.AtEnd() ? -1 : 1;
}
