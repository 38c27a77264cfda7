/*
 * Expands a printf-like wide format in a single pass from left to right. Run copies plain
 * characters, lets Parse split each conversion into its parts, and passes these to Emit, which
 * chooses a method by the conversion character. All of them draw on one argument cursor, in the
 * order star width, star precision, value. Numbers go through the C library with a rebuilt narrow
 * format, while text, characters and pointers are padded here. A method that returns false has
 * written nothing yet, so Run can put the marker in its place.
 */
#include "foundation/XpFormatter.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <string_view>

#include "foundation/XpUtf8.h"

namespace
{

// A width or precision beyond this is treated as a broken format, not as a request for
// megabytes of padding.
constexpr int kMaxField = 1 << 20;

// Long stays apart from Int64 because it has two meanings: for text it selects wide, for integers
// it leaves the argument's own width.
enum class Size
{
    None,
    Char,
    Short,
    Long,
    Int32,
    Int64,
    Wide
};

// A precision of -1 means none was given, which differs from 0: "%.0s" prints no text at all. The
// view in text points into the caller's format.
struct Conversion
{
    std::wstring_view text;
    std::string flags;
    int width = 0;
    int precision = -1;
    Size size = Size::None;
    wchar_t type = 0;
    bool broken = false;
};

bool IsInteger(const XpFormatArg& arg)
{
    return arg.GetKind() == XpFormatArg::Kind::Signed ||
           arg.GetKind() == XpFormatArg::Kind::Unsigned;
}

// Formats numbers with the C library into a narrow string; the two-pass call never
// writes beyond what it measured.
template <typename... A> bool CPrint(std::string& out, const std::string& format, A... values)
{
    const int needed = std::snprintf(nullptr, 0, format.c_str(), values...);
    if (needed < 0)
        return false;
    // One byte more than measured, since snprintf also writes a terminator: "42" takes 3 bytes and
    // is then cut back to 2.
    out.assign(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), values...);
    out.resize(static_cast<size_t>(needed));
    return true;
}

// The bits of an integer argument as the conversion sees them: cut or widened to the
// size the modifier names, or the argument's own size when it names none.
uint64_t IntegerBits(const XpFormatArg& arg, Size size, int& bits)
{
    switch (size)
    {
    case Size::Char:
        bits = 8;
        break;
    case Size::Short:
        bits = 16;
        break;
    case Size::Int32:
        bits = 32;
        break;
    case Size::Int64:
        bits = 64;
        break;
    default:
        bits = arg.GetBits();
        break;
    }
    // A shift by 64 is undefined, so the full width has its own case. An int of -1 under "%u" has
    // 32 bits and is masked to 4294967295.
    const uint64_t mask = bits >= 64 ? ~uint64_t(0) : ((uint64_t(1) << bits) - 1);
    return arg.GetUnsigned() & mask;
}

// Copies the top bit of the cut value into all higher bits. For "%hhd" with 200, the 8 bits are
// 0xC8, the bit 0x80 is set, and the result is -56.
int64_t SignedFromBits(uint64_t value, int bits)
{
    if (bits >= 64)
        return static_cast<int64_t>(value);
    const uint64_t signBit = uint64_t(1) << (bits - 1);
    if ((value & signBit) != 0)
        value |= ~((uint64_t(1) << bits) - 1);
    return static_cast<int64_t>(value);
}

// The state of one formatting call. It refers to the output and the arguments without owning them,
// and its cursor only moves forward, so an object serves a single Run.
class FormatRun
{
public:
    FormatRun(std::wstring& out, std::span<const XpFormatArg> args,
              XpFormatter::Convention convention)
        : out_(out), args_(args), narrowDefaults_(convention == XpFormatter::Convention::Narrow)
    {
    }

    void Run(const wchar_t* format)
    {
        const wchar_t* p = format;
        while (*p != 0)
        {
            if (*p != L'%')
            {
                out_.push_back(*p++);
                continue;
            }
            // Only an adjacent pair is a percent sign, and it takes no argument. "%5%" goes
            // through Parse and ends as a marker, because '%' is no known conversion character.
            if (p[1] == L'%')
            {
                out_.push_back(L'%');
                p += 2;
                continue;
            }
            Conversion c;
            const wchar_t* start = p;
            const bool complete = Parse(p, c);
            // Set before either use of Marker, which prints this text back.
            c.text = std::wstring_view(start, static_cast<size_t>(p - start));
            if (!complete)
            {
                // The format has ended inside the conversion, so nothing is left to scan: "50%"
                // gives "50<!%>".
                Marker(c);
                return;
            }
            if (c.broken || !Emit(c))
                Marker(c);
        }
    }

private:
    // The cursor moves on even if the caller then rejects the argument, which keeps later
    // conversions in step: "%d %d" with a text and 5 gives "<!%d> 5".
    const XpFormatArg* NextArg() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

    // p points at '%'; leaves p behind the conversion character. False when the format
    // ends inside the conversion.
    bool Parse(const wchar_t*& p, Conversion& c)
    {
        ++p;
        // The test for zero is needed because wcschr also finds the terminator of its list. A
        // leading '0' is taken here as a flag, so "%05d" has the flag 0 and the width 5.
        while (*p != 0 && std::wcschr(L"-+ #0", *p) != nullptr)
            c.flags.push_back(static_cast<char>(*p++));
        if (!ParseField(p, c, c.width, true))
            return false;
        if (*p == L'.')
        {
            ++p;
            // A point without digits means precision 0, as in printf.
            c.precision = 0;
            if (!ParseField(p, c, c.precision, false))
                return false;
        }
        ParseSize(p, c);
        if (*p == 0)
            return false;
        c.type = *p++;
        return true;
    }

    bool ParseField(const wchar_t*& p, Conversion& c, int& value, bool isWidth)
    {
        if (*p == L'*')
        {
            ++p;
            TakeStarField(c, value, isWidth);
            return *p != 0;
        }
        int64_t number = 0;
        while (*p >= L'0' && *p <= L'9')
        {
            number = number * 10 + (*p++ - L'0');
            // 1048576 still passes and 1048577 does not. Going back to 0 keeps a long run of
            // digits from overflowing, while the loop still consumes them so that the marker shows
            // the whole conversion.
            if (number > kMaxField)
            {
                c.broken = true;
                number = 0;
            }
        }
        value = static_cast<int>(number);
        return *p != 0;
    }

    void TakeStarField(Conversion& c, int& value, bool isWidth)
    {
        const XpFormatArg* arg = NextArg();
        if (arg == nullptr || !IsInteger(*arg))
        {
            c.broken = true;
            return;
        }
        // An unsigned value is capped just above the limit before the cast, so a huge one cannot
        // turn negative and still fails the check below.
        int64_t number =
            arg->GetKind() == XpFormatArg::Kind::Signed
                ? arg->GetSigned()
                : static_cast<int64_t>(std::min<uint64_t>(arg->GetUnsigned(), kMaxField + 1ULL));
        // As in printf, a negative star width means left alignment: -8 becomes the flag '-' and
        // the width 8.
        if (number < 0 && isWidth)
        {
            c.flags.push_back('-');
            number = -number;
        }
        if (number < 0)
            number = -1; // a negative precision means none, as in printf
        if (number > kMaxField)
        {
            c.broken = true;
            number = 0;
        }
        value = static_cast<int>(number);
    }

    static void ParseSize(const wchar_t*& p, Conversion& c)
    {
        // Longer modifiers are tested before their own beginnings; otherwise "I64" would match the
        // single 'I' and leave "64" to be read as the conversion.
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4')
        {
            c.size = Size::Int64;
            p += 3;
        }
        else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2')
        {
            c.size = Size::Int32;
            p += 3;
        }
        else if (p[0] == L'h' && p[1] == L'h')
        {
            c.size = Size::Char;
            p += 2;
        }
        else if (p[0] == L'l' && p[1] == L'l')
        {
            c.size = Size::Int64;
            p += 2;
        }
        else if (*p == L'h')
        {
            c.size = Size::Short;
            ++p;
        }
        else if (*p == L'l')
        {
            c.size = Size::Long;
            ++p;
        }
        else if (*p == L'w')
        {
            c.size = Size::Wide;
            ++p;
        }
        else if (*p != 0 && std::wcschr(L"IjztqL", *p) != nullptr)
        {
            c.size = Size::Int64;
            ++p;
        }
    }

    bool Emit(const Conversion& c)
    {
        switch (c.type)
        {
        case L'd':
        case L'i':
        case L'u':
        case L'o':
        case L'x':
        case L'X':
            return EmitInteger(c);
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            return EmitReal(c);
        case L'c':
        case L'C':
            return EmitChar(c);
        case L's':
        case L'S':
            return EmitText(c);
        case L'p':
            return EmitPointer(c);
        default:
            // Includes "%n": nothing ever writes through an argument.
            return false;
        }
    }

    // Microsoft rule: without a size, 's'/'c' are of the format's own width and 'S'/'C'
    // of the other; 'h' makes either narrow, 'l' or 'w' wide.
    bool IsWideText(const Conversion& c) const
    {
        if (c.size == Size::Short)
            return false;
        if (c.size == Size::Long || c.size == Size::Wide)
            return true;
        // In the wide convention "%S" compares false with false and is narrow; in the narrow
        // convention "%s" compares true with true and is narrow as well.
        const bool ownWidth = c.type == L's' || c.type == L'c';
        return ownWidth != narrowDefaults_;
    }

    // Width is always passed as a star argument, where 0 pads nothing, and precision only when
    // given. "%-8.3d" becomes "%-*.*lld" and is called with 8, 3 and the number.
    std::string NumberFormat(const Conversion& c, const char* length, char type) const
    {
        std::string format = "%" + c.flags + "*";
        if (c.precision >= 0)
            format += ".*";
        format += length;
        format.push_back(type);
        return format;
    }

    bool EmitInteger(const Conversion& c)
    {
        const XpFormatArg* arg = NextArg();
        if (arg == nullptr || !IsInteger(*arg))
            return false;
        int bits = 0;
        const uint64_t value = IntegerBits(*arg, c.size, bits);
        const bool isSigned = c.type == L'd' || c.type == L'i';
        // The value has already been cut to its size, so the C library is always given a long
        // long, whatever modifier the format named.
        const std::string format =
            NumberFormat(c, "ll", isSigned ? 'd' : static_cast<char>(c.type));
        std::string text;
        bool ok = false;
        if (isSigned)
        {
            const auto number = static_cast<long long>(SignedFromBits(value, bits));
            ok = c.precision >= 0 ? CPrint(text, format, c.width, c.precision, number)
                                  : CPrint(text, format, c.width, number);
        }
        else
        {
            const auto number = static_cast<unsigned long long>(value);
            ok = c.precision >= 0 ? CPrint(text, format, c.width, c.precision, number)
                                  : CPrint(text, format, c.width, number);
        }
        if (ok)
            XpUtf8::DecodeAppend(out_, text);
        return ok;
    }

    bool EmitReal(const Conversion& c)
    {
        const XpFormatArg* arg = NextArg();
        // Integers are not converted: "%f" with an int gives the marker.
        if (arg == nullptr || arg->GetKind() != XpFormatArg::Kind::Real)
            return false;
        const std::string format = NumberFormat(c, "", static_cast<char>(c.type));
        std::string text;
        const double number = arg->GetReal();
        const bool ok = c.precision >= 0 ? CPrint(text, format, c.width, c.precision, number)
                                         : CPrint(text, format, c.width, number);
        // The decimal point comes from the C locale and may be more than one byte.
        if (ok)
            XpUtf8::DecodeAppend(out_, text);
        return ok;
    }

    bool EmitChar(const Conversion& c)
    {
        const XpFormatArg* arg = NextArg();
        if (arg == nullptr || !IsInteger(*arg))
            return false;
        std::wstring body;
        if (IsWideText(c))
        {
            // A value of 0 adds a real zero character to the output, because the body is measured
            // by length and not by a terminator.
            body.push_back(static_cast<wchar_t>(static_cast<uint32_t>(arg->GetUnsigned())));
        }
        else
        {
            const char byte = static_cast<char>(arg->GetUnsigned() & 0xFF);
            XpUtf8::DecodeAppend(body, std::string_view(&byte, 1));
        }
        Pad(body, c);
        return true;
    }

    bool EmitText(const Conversion& c)
    {
        const XpFormatArg* arg = NextArg();
        if (arg == nullptr)
            return false;
        const bool wide = IsWideText(c);
        const auto wanted = wide ? XpFormatArg::Kind::WideText : XpFormatArg::Kind::NarrowText;
        if (arg->GetKind() != wanted)
            return false;
        std::wstring body;
        if (arg->GetPointer() == nullptr)
        {
            // The precision below applies to this text too, so "%.3s" with a null pointer prints
            // "(nu".
            body = L"(null)";
        }
        else if (wide)
        {
            body.assign(arg->GetWide(), arg->GetTextLength());
        }
        else
        {
            XpUtf8::DecodeAppend(body, std::string_view(arg->GetNarrow(), arg->GetTextLength()));
        }
        // Cutting comes after decoding, so precision counts wide characters and not UTF-8 bytes.
        if (c.precision >= 0 && body.size() > static_cast<size_t>(c.precision))
            body.resize(static_cast<size_t>(c.precision));
        Pad(body, c);
        return true;
    }

    bool EmitPointer(const Conversion& c)
    {
        const XpFormatArg* arg = NextArg();
        // Text is accepted as well and prints its address. The 16 digits are fixed, so a null
        // pointer gives 16 zeros.
        if (arg == nullptr || IsInteger(*arg) || arg->GetKind() == XpFormatArg::Kind::Real)
            return false;
        std::string text;
        const auto address =
            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(arg->GetPointer()));
        if (!CPrint(text, "%016llX", address))
            return false;
        Pad(XpUtf8::Decode(text), c);
        return true;
    }

    // Fills with blanks even when the flag '0' is set; "ab" at width 5 gets three of them, in
    // front or, with '-', behind.
    void Pad(std::wstring_view body, const Conversion& c)
    {
        const size_t width = static_cast<size_t>(c.width);
        const size_t fill = width > body.size() ? width - body.size() : 0;
        const bool left = c.flags.find('-') != std::string::npos;
        if (!left)
            out_.append(fill, L' ');
        out_.append(body);
        if (left)
            out_.append(fill, L' ');
    }

    void Marker(const Conversion& c)
    {
        out_ += L"<!";
        out_ += c.text;
        out_ += L">";
    }

    std::wstring& out_;
    std::span<const XpFormatArg> args_;
    size_t next_ = 0;
    bool narrowDefaults_;
};

} // namespace

// Adds to what `out` already holds; a null format adds nothing. No argument may point into `out`,
// because growing it can move its buffer.
void XpFormatter::Append(std::wstring& out, const wchar_t* format,
                         std::span<const XpFormatArg> args, Convention convention)
{
    if (format == nullptr)
        return;
    FormatRun(out, args, convention).Run(format);
}

std::wstring XpFormatter::Format(const wchar_t* format, std::span<const XpFormatArg> args,
                                 Convention convention)
{
    std::wstring out;
    Append(out, format, args, convention);
    return out;
}
