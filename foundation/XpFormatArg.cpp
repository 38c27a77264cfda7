#include "foundation/XpFormatArg.h"

#include "foundation/XpString.h"

XpFormatArg XpFormatArg::Signed(int64_t value, int bits)
{
    XpFormatArg arg;
    arg.kind_ = Kind::Signed;
    arg.bits_ = bits;
    arg.signed_ = value;
    // The cast extends the sign, so an int of -1 is stored as 64 one bits; the formatter cuts them
    // to the width it needs.
    arg.unsigned_ = static_cast<uint64_t>(value);
    return arg;
}

XpFormatArg XpFormatArg::Unsigned(uint64_t value, int bits)
{
    XpFormatArg arg;
    arg.kind_ = Kind::Unsigned;
    arg.bits_ = bits;
    arg.unsigned_ = value;
    arg.signed_ = static_cast<int64_t>(value);
    return arg;
}

XpFormatArg XpFormatArg::Real(double value)
{
    XpFormatArg arg;
    arg.kind_ = Kind::Real;
    arg.bits_ = 64;
    arg.real_ = value;
    return arg;
}

XpFormatArg XpFormatArg::Wide(const wchar_t* text, size_t length)
{
    XpFormatArg arg;
    arg.kind_ = Kind::WideText;
    arg.wide_ = text;
    arg.pointer_ = text;
    // A null text gets length 0 whatever the caller passed; the null in pointer_ is what marks the
    // case.
    arg.length_ = text == nullptr ? 0 : length;
    return arg;
}

XpFormatArg XpFormatArg::Narrow(const char* text, size_t length)
{
    XpFormatArg arg;
    arg.kind_ = Kind::NarrowText;
    arg.narrow_ = text;
    arg.pointer_ = text;
    arg.length_ = text == nullptr ? 0 : length;
    return arg;
}

XpFormatArg XpFormatArg::Pointer(const void* pointer)
{
    XpFormatArg arg;
    arg.kind_ = Kind::Pointer;
    arg.bits_ = 64;
    arg.pointer_ = pointer;
    return arg;
}

XpFormatArg XpFormatArg::FromString(const XpStringT<wchar_t>& text)
{
    return Wide(text.GetString(), static_cast<size_t>(text.GetLength()));
}

XpFormatArg XpFormatArg::FromString(const XpStringT<char>& text)
{
    return Narrow(text.GetString(), static_cast<size_t>(text.GetLength()));
}

size_t XpFormatArg::WideLength(const wchar_t* text)
{
    return text == nullptr ? 0 : std::char_traits<wchar_t>::length(text);
}

size_t XpFormatArg::NarrowLength(const char* text)
{
    return text == nullptr ? 0 : std::char_traits<char>::length(text);
}
