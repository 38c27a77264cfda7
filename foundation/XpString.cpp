/*
 * Implements a counted, copy-on-write string for char and wchar_t. buffer_ is the block that
 * strings can share and chars_ a direct pointer to its characters, renewed by Refresh when the
 * block may have changed. Copies only add a reference; a writing method first calls PrepareWrite
 * to get a block of its own, and one that changes the length then reserves room and refreshes
 * before it touches chars_. Narrow text is treated as UTF-8, and its case-insensitive comparison
 * and formatting go through wide text.
 */
#include "foundation/XpString.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/types.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "foundation/XpFormatter.h"
#include "foundation/XpUtf16.h"
#include "foundation/XpUtf8.h"

namespace
{

template <typename T> size_t TextLength(const T* text)
{
    return text == nullptr ? 0 : std::char_traits<T>::length(text);
}

int32_t ClampLength(size_t length)
{
    // Lengths are stored as int32_t; a larger one, such as 3000000000, would turn negative in the
    // cast, so it is refused like a failed allocation.
    if (length > static_cast<size_t>(INT32_MAX))
        throw std::bad_alloc();
    return static_cast<int32_t>(length);
}

// Every thread's first empty string makes one empty buffer that all its later empty
// strings share; the registry keeps a reference for good so the buffer is never written.
// Map and lock are never destroyed: detached threads may still build strings at exit.
template <typename T> XpStringBuffer<T>* RegisteredEmptyBuffer()
{
    static auto* lock = new std::mutex;
    static auto* registry = new std::map<pid_t, XpStringBuffer<T>*>;
    // The system can give an ended thread's id to a new thread, which then finds the existing
    // entry and shares that buffer.
    const pid_t thread = gettid();
    std::lock_guard<std::mutex> guard(*lock);
    auto [entry, inserted] = registry->try_emplace(thread, nullptr);
    if (inserted)
        entry->second = XpStringBuffer<T>::Create(nullptr, 0);
    return entry->second;
}

// The registry answer is remembered per thread, so only a thread's first empty string
// takes the lock; the registry's own reference keeps the buffer alive.
template <typename T> XpStringBuffer<T>* ThreadEmptyBuffer()
{
    thread_local XpStringBuffer<T>* cached = nullptr;
    if (cached == nullptr)
        cached = RegisteredEmptyBuffer<T>();
    // This reference belongs to the caller, whose Release gives it back; the cached pointer itself
    // holds none.
    cached->AddRef();
    return cached;
}

// The locale for case-insensitive comparison is fixed, so results do not change with the
// user's locale or with the thread that compares.
locale_t CaseLocale()
{
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

int CompareNoCaseWide(const wchar_t* a, const wchar_t* b)
{
    // newlocale can fail and return null; the loop below then folds only A to Z, by adding 32, and
    // compares other characters by their code. "Ab" against "aC" gives 98 - 99 = -1.
    if (locale_t locale = CaseLocale())
        return wcscasecmp_l(a, b, locale);
    for (;; ++a, ++b)
    {
        const wint_t x = (*a >= L'A' && *a <= L'Z') ? *a + 32 : *a;
        const wint_t y = (*b >= L'A' && *b <= L'Z') ? *b + 32 : *b;
        if (x != y || x == 0)
            return static_cast<int>(x) - static_cast<int>(y);
    }
}

int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// A narrow cut must not split a UTF-8 sequence: back off to the start of the sequence
// that the cut would break.
int NarrowCut(const char* text, int length, int cut)
{
    // A sequence has at most four bytes, so the lead byte of a broken one is at most three back.
    // In "aéb" (61 C3 A9 62) a cut at 2 finds C3 one byte back with a length of 2, which reaches
    // past the cut, so the result is 1; a cut at 3 finds it two back and stays. Stray continuation
    // bytes leave the cut as it was.
    for (int back = 1; back <= 3 && cut - back >= 0; ++back)
    {
        const int start = cut - back;
        const auto byte = static_cast<unsigned char>(text[start]);
        if ((byte & 0xC0) != 0x80)
        {
            const size_t sequence =
                XpUtf8::ValidSequenceLength(text + start, static_cast<size_t>(length - start));
            return static_cast<int>(sequence) > back ? start : cut;
        }
    }
    return cut;
}

// The decimal point of the current C locale when it is a single character, else 0.
wchar_t LocaleDecimalPoint()
{
    const char* point = nl_langinfo(RADIXCHAR);
    if (point == nullptr || point[0] == '\0' || point[1] != '\0')
        return 0;
    // A single byte is a character of its own only in the ASCII range of UTF-8.
    const auto byte = static_cast<unsigned char>(point[0]);
    return byte < 0x80 ? static_cast<wchar_t>(byte) : 0;
}

} // namespace

template <typename T> XpStringT<T>::XpStringT()
{
    Adopt(ThreadEmptyBuffer<T>());
}

template <typename T> XpStringT<T>::XpStringT(const T* text)
{
    Adopt(XpStringBuffer<T>::Create(text, ClampLength(TextLength(text))));
}

template <typename T> XpStringT<T>::XpStringT(const T* text, int length)
{
    // The caller vouches for length readable characters; a negative length gives an empty string.
    Adopt(XpStringBuffer<T>::Create(text, text == nullptr ? 0 : std::max(length, 0)));
}

template <typename T> XpStringT<T>::XpStringT(const XpStringT& other) noexcept
{
    other.buffer_->AddRef();
    Adopt(other.buffer_);
}

template <typename T> template <typename U> XpStringT<T>::XpStringT(const XpStringT<U>& other)
{
    if constexpr (std::is_same_v<T, wchar_t>)
    {
        // The length goes along so that the text is converted by its count, not up to its first
        // zero.
        const std::wstring wide = XpUtf8::Decode(
            std::string_view(other.GetString(), static_cast<size_t>(other.GetLength())));
        Adopt(XpStringBuffer<T>::Create(wide.data(), ClampLength(wide.size())));
    }
    else
    {
        const std::string narrow = XpUtf8::Encode(
            std::wstring_view(other.GetString(), static_cast<size_t>(other.GetLength())));
        Adopt(XpStringBuffer<T>::Create(narrow.data(), ClampLength(narrow.size())));
    }
}

template <typename T> XpStringT<T>::~XpStringT()
{
    Release();
}

template <typename T> void XpStringT<T>::Adopt(XpStringBuffer<T>* buffer) noexcept
{
    // Takes over a reference already counted for this string and does not drop the old buffer, so
    // Release comes first where one is held.
    buffer_ = buffer;
    Refresh();
}

template <typename T> void XpStringT<T>::Release() noexcept
{
    if (buffer_ != nullptr)
        buffer_->Release();
    // Both pointers stay null until an Adopt follows; in between the string must not be used.
    buffer_ = nullptr;
    chars_ = nullptr;
}

template <typename T> XpStringT<T>& XpStringT<T>::Assign(const XpStringT& other) noexcept
{
    if (buffer_ == other.buffer_)
        return *this;
    other.buffer_->AddRef();
    Release();
    Adopt(other.buffer_);
    return *this;
}

template <typename T> XpStringT<T>& XpStringT<T>::Assign(const T* text)
{
    return Assign(text, ClampLength(TextLength(text)));
}

template <typename T> XpStringT<T>& XpStringT<T>::Assign(const T* text, int length)
{
    if (text == nullptr || length < 0)
        length = 0;
    // Text taken from our own characters must be copied before the buffer may move.
    if (length > 0 && text >= chars_ && text < chars_ + buffer_->capacity)
    {
        // The copy lies outside the buffer, so the second call does not come here again and the
        // recursion ends.
        const std::basic_string<T> copy(text, static_cast<size_t>(length));
        return Assign(copy.data(), length);
    }
    PrepareWrite();
    buffer_->length = length;
    buffer_->Reserve(length);
    // Reserve can move the characters, so chars_ is renewed before the copy.
    Refresh();
    if (length > 0)
        std::memcpy(chars_, text, sizeof(T) * static_cast<size_t>(length));
    chars_[length] = T(0);
    return *this;
}

template <typename T> XpStringT<T>& XpStringT<T>::Append(const T* text)
{
    return Append(text, ClampLength(TextLength(text)));
}

template <typename T> XpStringT<T>& XpStringT<T>::Append(const T* text, int length)
{
    // Adding nothing returns before PrepareWrite, so a shared buffer stays shared.
    if (text == nullptr || length <= 0)
        return *this;
    if (text >= chars_ && text < chars_ + buffer_->capacity)
    {
        const std::basic_string<T> copy(text, static_cast<size_t>(length));
        return Append(copy.data(), length);
    }
    PrepareWrite();
    const int32_t oldLength = buffer_->length;
    // Added as size_t, so 2000000000 + 500000000 is refused instead of overflowing, with the text
    // still unchanged.
    const int32_t newLength =
        ClampLength(static_cast<size_t>(oldLength) + static_cast<size_t>(length));
    buffer_->Reserve(newLength);
    Refresh();
    std::memcpy(chars_ + oldLength, text, sizeof(T) * static_cast<size_t>(length));
    buffer_->length = newLength;
    chars_[newLength] = T(0);
    return *this;
}

template <typename T> void XpStringT<T>::FormatV(const T* format, std::span<const XpFormatArg> args)
{
    if constexpr (std::is_same_v<T, wchar_t>)
    {
        std::wstring out;
        // The output is built apart, so arguments may point into this string until Assign replaces
        // its text.
        XpFormatter::Append(out, format, args);
        Assign(out.data(), ClampLength(out.size()));
    }
    else
    {
        const std::wstring wideFormat = XpUtf8::Decode(format == nullptr ? "" : format);
        const std::wstring wide =
            XpFormatter::Format(wideFormat.c_str(), args, XpFormatter::Convention::Narrow);
        const std::string out = XpUtf8::Encode(wide);
        Assign(out.data(), ClampLength(out.size()));
    }
}

template <typename T>
void XpStringT<T>::AppendFormatV(const T* format, std::span<const XpFormatArg> args)
{
    XpStringT formatted;
    formatted.FormatV(format, args);
    Append(formatted);
}

template <typename T> int XpStringT<T>::Replace(const T* pattern, const T* replacement)
{
    const size_t patternLength = TextLength(pattern);
    // An empty pattern would match at every step without moving forward.
    if (patternLength == 0)
        return 0;
    const std::basic_string_view<T> text(chars_, static_cast<size_t>(GetLength()));
    // A null replacement removes the matches; the view then has length 0 and borrows text's
    // pointer only to avoid a null one.
    const std::basic_string_view<T> with(replacement == nullptr ? text.data() : replacement,
                                         TextLength(replacement));
    std::basic_string<T> result;
    int count = 0;
    size_t from = 0;
    // The search runs on the unchanged original, so inserted text is never matched again and
    // matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba" and a count of 1.
    for (size_t at = text.find(pattern, 0, patternLength); at != text.npos;
         at = text.find(pattern, from, patternLength))
    {
        result.append(text.substr(from, at - from));
        result.append(with);
        from = at + patternLength;
        ++count;
    }
    if (count == 0)
        return 0;
    result.append(text.substr(from));
    Assign(result.data(), ClampLength(result.size()));
    return count;
}

template <typename T> void XpStringT<T>::PrepareWrite()
{
    // Must run before a write through chars_, or the other strings on this buffer would change
    // too.
    if (!buffer_->IsShared())
        return;
    // The copy is made before Release, which clears chars_ and may free the characters it reads.
    XpStringBuffer<T>* own = XpStringBuffer<T>::Create(chars_, buffer_->length);
    Release();
    Adopt(own);
}

template <typename T> void XpStringT<T>::SetAt(int index, T ch)
{
    // The index of the closing zero is out of range as well, so the terminator cannot be
    // overwritten.
    if (index < 0 || index >= GetLength())
        return;
    PrepareWrite();
    chars_[index] = ch;
}

template <typename T> XpStringT<T> XpStringT<T>::Left(int count) const
{
    if (count >= GetLength())
        return *this;
    if (count < 0)
        count = 0;
    // The result may be shorter than count: Left(2) of "aéb" is "a".
    if constexpr (std::is_same_v<T, char>)
        count = NarrowCut(chars_, GetLength(), count);
    return XpStringT(chars_, count);
}

template <typename T> XpStringT<T> XpStringT<T>::Right(int count) const
{
    if (count >= GetLength())
        return *this;
    if (count < 0)
        count = 0;
    return XpStringT(chars_ + GetLength() - count, count);
}

template <typename T> XpStringT<T> XpStringT<T>::Mid(int start, int count) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return *this;
    // Right drops the first start characters, then Left cuts the rest: Mid(2, 3) of "abcdef" takes
    // "cdef" and gives "cde". A negative count gives an empty text.
    return Right(GetLength() - start).Left(count);
}

template <typename T> int XpStringT<T>::Find(const T* pattern, int start) const
{
    // start may equal the length: an empty pattern is found there, another gives -1.
    if (pattern == nullptr || start < 0 || start > GetLength())
        return -1;
    const std::basic_string_view<T> text(chars_, static_cast<size_t>(GetLength()));
    const size_t at = text.find(pattern, static_cast<size_t>(start));
    return at == text.npos ? -1 : static_cast<int>(at);
}

template <typename T> int XpStringT<T>::Find(T ch, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    const std::basic_string_view<T> text(chars_, static_cast<size_t>(GetLength()));
    const size_t at = text.find(ch, static_cast<size_t>(start));
    return at == text.npos ? -1 : static_cast<int>(at);
}

template <typename T> int XpStringT<T>::ReverseFind(T ch) const
{
    const std::basic_string_view<T> text(chars_, static_cast<size_t>(GetLength()));
    const size_t at = text.rfind(ch);
    return at == text.npos ? -1 : static_cast<int>(at);
}

template <typename T> int XpStringT<T>::Compare(const T* text) const
{
    // A null text compares as empty, through a pointer to our own terminator. The comparison stops
    // at the first zero, whereas operator== between two strings goes by their stored lengths.
    const T* other = text == nullptr ? chars_ + GetLength() : text;
    if constexpr (std::is_same_v<T, wchar_t>)
    {
        return XpUtf16::Compare(std::wstring_view(chars_), std::wstring_view(other));
    }
    else
    {
        return Sign(std::strcmp(chars_, other));
    }
}

template <typename T> int XpStringT<T>::CompareNoCase(const T* text) const
{
    const T* other = text == nullptr ? chars_ + GetLength() : text;
    if constexpr (std::is_same_v<T, wchar_t>)
    {
        return CompareNoCaseWide(chars_, other);
    }
    else
    {
        // Decoded first so that letters outside ASCII are folded as characters, not byte by byte.
        const std::wstring a = XpUtf8::Decode(chars_);
        const std::wstring b = XpUtf8::Decode(other);
        return CompareNoCaseWide(a.c_str(), b.c_str());
    }
}

template <typename T> XpStringT<wchar_t> XpStringT<T>::ToWide() const
{
    if constexpr (std::is_same_v<T, wchar_t>)
    {
        return *this;
    }
    else
    {
        return XpStringT<wchar_t>(*this);
    }
}

template <typename T> XpStringT<char> XpStringT<T>::ToNarrow() const
{
    if constexpr (std::is_same_v<T, char>)
    {
        return *this;
    }
    else
    {
        return XpStringT<char>(*this);
    }
}

template <typename T> XpStringT<T> operator+(const XpStringT<T>& a, const T* b)
{
    const size_t added = TextLength(b);
    std::basic_string<T> joined;
    joined.reserve(static_cast<size_t>(a.GetLength()) + added);
    joined.append(a.GetString(), static_cast<size_t>(a.GetLength()));
    // A null b measures 0 and adds nothing; the test keeps the null pointer away from append.
    if (added > 0)
        joined.append(b, added);
    return XpStringT<T>(joined.data(), ClampLength(joined.size()));
}

template <typename T> XpStringT<T> operator+(const XpStringT<T>& a, const XpStringT<T>& b)
{
    std::basic_string<T> joined;
    joined.reserve(static_cast<size_t>(a.GetLength()) + static_cast<size_t>(b.GetLength()));
    joined.append(a.GetString(), static_cast<size_t>(a.GetLength()));
    joined.append(b.GetString(), static_cast<size_t>(b.GetLength()));
    return XpStringT<T>(joined.data(), ClampLength(joined.size()));
}

template <typename T> XpStringT<T> operator+(const T* a, const XpStringT<T>& b)
{
    return XpStringT<T>(a) + b;
}

template <typename T> bool operator==(const XpStringT<T>& a, const XpStringT<T>& b)
{
    if (a.GetString() == b.GetString())
        return true;
    if (a.GetLength() != b.GetLength())
        return false;
    return std::char_traits<T>::compare(a.GetString(), b.GetString(),
                                        static_cast<size_t>(a.GetLength())) == 0;
}

template <typename T> bool operator==(const XpStringT<T>& a, const T* b)
{
    const size_t length = TextLength(b);
    if (length != static_cast<size_t>(a.GetLength()))
        return false;
    // Length 0 ends the test first, since b may be null here; null equals an empty string.
    return length == 0 || std::char_traits<T>::compare(a.GetString(), b, length) == 0;
}

std::ostream& operator<<(std::ostream& stream, const XpString& text)
{
    return stream << XpUtf8::Encode(
               std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())));
}

std::ostream& operator<<(std::ostream& stream, const XpStringA& text)
{
    return stream.write(text.GetString(), text.GetLength());
}

void XpLocalizeDecimalPoint(wchar_t* text)
{
    const wchar_t point = LocaleDecimalPoint();
    if (text == nullptr || point == 0)
        return;
    // Only the first comma or point is changed: with a comma locale "3.14" becomes "3,14". The
    // text should hold no grouping separators, as the first of them would be taken.
    wchar_t* separator = wcspbrk(text, L",.");
    if (separator != nullptr)
        *separator = point;
}

void XpLocalizeDecimalPoint(XpString& text)
{
    const wchar_t point = LocaleDecimalPoint();
    if (point == 0)
        return;
    const size_t at = std::wstring_view(text.GetString()).find_first_of(L",.");
    // SetAt gives the string its own buffer first, so copies that share the text keep the old
    // character.
    if (at != std::wstring_view::npos)
        text.SetAt(static_cast<int>(at), point);
}

// The bodies are visible only here, so another file can link only against the instantiations
// listed; a new character type or operator form needs its own line.
template class XpStringT<char>;
template class XpStringT<wchar_t>;
// Instantiating the class does not instantiate its member templates, so the converting
// constructors are named separately.
template XpStringT<wchar_t>::XpStringT(const XpStringT<char>&);
template XpStringT<char>::XpStringT(const XpStringT<wchar_t>&);

template XpStringT<char> operator+(const XpStringT<char>&, const XpStringT<char>&);
template XpStringT<wchar_t> operator+(const XpStringT<wchar_t>&, const XpStringT<wchar_t>&);
template XpStringT<char> operator+(const XpStringT<char>&, const char*);
template XpStringT<wchar_t> operator+(const XpStringT<wchar_t>&, const wchar_t*);
template XpStringT<char> operator+(const char*, const XpStringT<char>&);
template XpStringT<wchar_t> operator+(const wchar_t*, const XpStringT<wchar_t>&);
template bool operator==(const XpStringT<char>&, const XpStringT<char>&);
template bool operator==(const XpStringT<wchar_t>&, const XpStringT<wchar_t>&);
template bool operator==(const XpStringT<char>&, const char*);
template bool operator==(const XpStringT<wchar_t>&, const wchar_t*);
