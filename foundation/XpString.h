#pragma once
// XpStringT: a small handle onto a shared XpStringBuffer, copied by sharing and copied
// for real only before a change. XpString (wide) is the text type of the whole program;
// its narrow form XpStringA holds UTF-8 bytes (the narrow encoding on this platform),
// where bytes that are not UTF-8 survive a round trip through the wide form.

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string_view>

#include "foundation/XpFormatArg.h"
#include "foundation/XpStringBuffer.h"

template <typename T> class XpStringT;

// Writes through operator[] go through this proxy, so that reading a character never
// copies the buffer while writing one first makes it private.
template <typename T> class XpStringCharRef
{
public:
    XpStringCharRef(XpStringT<T>& owner, int index) : owner_(owner), index_(index) {}
    operator T() const;
    XpStringCharRef& operator=(T ch);
    XpStringCharRef& operator=(const XpStringCharRef& other) { return *this = T(other); }

private:
    XpStringT<T>& owner_;
    int index_;
};

template <typename T> class XpStringT
{
public:
    using CharType = T;

    // Shares the calling thread's empty buffer.
    XpStringT();
    // A copy of the text; a null pointer gives an empty string with a buffer of its own.
    XpStringT(const T* text);
    // A copy of `length` characters (embedded zeros included); length below 0 counts as 0.
    XpStringT(const T* text, int length);
    XpStringT(const XpStringT& other) noexcept;
    // Converts between the wide form and UTF-8 (invalid bytes round-trip as escapes).
    template <typename U> explicit XpStringT(const XpStringT<U>& other);
    ~XpStringT();

    XpStringT& operator=(const XpStringT& other) noexcept { return Assign(other); }
    XpStringT& operator=(const T* text) { return Assign(text); }
    XpStringT& Assign(const XpStringT& other) noexcept;
    XpStringT& Assign(const T* text);
    XpStringT& Assign(const T* text, int length);
    void Empty() { Assign(static_cast<const T*>(nullptr)); }

    XpStringT& Append(const T* text);
    XpStringT& Append(const T* text, int length);
    XpStringT& Append(const XpStringT& other)
    {
        return Append(other.GetString(), other.GetLength());
    }
    XpStringT& Append(T ch) { return Append(&ch, 1); }
    XpStringT& operator+=(const T* text) { return Append(text); }
    XpStringT& operator+=(const XpStringT& other) { return Append(other); }
    XpStringT& operator+=(T ch) { return Append(ch); }

    // printf-style formatting with the Microsoft conventions (for XpString: "%s" wide
    // text, "%S"/"%hs" narrow text, "%I64d" 64-bit; XpStringA swaps "%s" and "%S"); the
    // arguments are checked by type and a conversion without a fitting argument shows a
    // marker (see XpFormatter).
    template <typename... Args> void Format(const T* format, const Args&... args)
    {
        const std::array<XpFormatArg, sizeof...(Args)> list{XpFormatArg::From(args)...};
        FormatV(format, std::span<const XpFormatArg>(list));
    }
    template <typename... Args> void AppendFormat(const T* format, const Args&... args)
    {
        const std::array<XpFormatArg, sizeof...(Args)> list{XpFormatArg::From(args)...};
        AppendFormatV(format, std::span<const XpFormatArg>(list));
    }
    void FormatV(const T* format, std::span<const XpFormatArg> args);
    void AppendFormatV(const T* format, std::span<const XpFormatArg> args);

    // Replaces every occurrence, left to right without overlap; returns the count.
    int Replace(const T* pattern, const T* replacement);
    // Makes the buffer private to this handle before a change.
    void PrepareWrite();

    const T* GetString() const noexcept { return chars_; }
    // The whole text, embedded zeros included, for the codecs and standard algorithms.
    std::basic_string_view<T> View() const noexcept
    {
        return std::basic_string_view<T>(chars_, static_cast<size_t>(buffer_->length));
    }
    int GetLength() const noexcept { return buffer_->length; }
    bool IsEmpty() const noexcept { return buffer_->length == 0; }
    // Characters the buffer holds, terminator included.
    int GetCapacity() const noexcept { return buffer_->capacity; }

    T operator[](int index) const { return chars_[index]; }
    XpStringCharRef<T> operator[](int index) { return XpStringCharRef<T>(*this, index); }
    T GetAt(int index) const { return chars_[index]; }
    void SetAt(int index, T ch);

    XpStringT Clone() const { return *this; }
    XpStringT Left(int count) const;
    XpStringT Right(int count) const;
    // start at or beyond the length gives the whole string (callers rely on it).
    XpStringT Mid(int start, int count) const;
    XpStringT Mid(int start) const { return Mid(start, GetLength()); }

    int Find(const T* pattern, int start = 0) const;
    int Find(T ch, int start = 0) const;
    int ReverseFind(T ch) const;
    // Ordinal: -1, 0 or 1, by UTF-16 code units for the wide form, bytes for the narrow.
    int Compare(const T* text) const;
    // Case-insensitive, independent of the C locale.
    int CompareNoCase(const T* text) const;

    XpStringT<wchar_t> ToWide() const;
    XpStringT<char> ToNarrow() const;

private:
    void Release() noexcept;
    void Adopt(XpStringBuffer<T>* buffer) noexcept;
    void Refresh() noexcept { chars_ = buffer_->chars; }

    T* chars_ = nullptr;
    XpStringBuffer<T>* buffer_ = nullptr;
};

using XpString = XpStringT<wchar_t>;
using XpStringA = XpStringT<char>;

template <typename T> XpStringT<T> operator+(const XpStringT<T>& a, const XpStringT<T>& b);
template <typename T> XpStringT<T> operator+(const XpStringT<T>& a, const T* b);
template <typename T> XpStringT<T> operator+(const T* a, const XpStringT<T>& b);

template <typename T> bool operator==(const XpStringT<T>& a, const XpStringT<T>& b);
template <typename T> bool operator==(const XpStringT<T>& a, const T* b);
template <typename T> bool operator==(const T* a, const XpStringT<T>& b)
{
    return b == a;
}
template <typename T> bool operator!=(const XpStringT<T>& a, const XpStringT<T>& b)
{
    return !(a == b);
}
template <typename T> bool operator!=(const XpStringT<T>& a, const T* b)
{
    return !(a == b);
}
// Ordinal order, so strings can key ordered containers.
template <typename T> bool operator<(const XpStringT<T>& a, const XpStringT<T>& b)
{
    return a.Compare(b.GetString()) < 0;
}

// Writes the text as UTF-8, so test failures and traces show it readably.
std::ostream& operator<<(std::ostream& stream, const XpString& text);
std::ostream& operator<<(std::ostream& stream, const XpStringA& text);

template <typename T> struct std::hash<XpStringT<T>>
{
    size_t operator()(const XpStringT<T>& text) const noexcept
    {
        return std::hash<std::basic_string_view<T>>()(
            std::basic_string_view<T>(text.GetString(), static_cast<size_t>(text.GetLength())));
    }
};

// Prepares a number text for the C library's wide string-to-double conversion: the first
// ',' or '.' becomes the current locale's decimal point when that is a single character.
void XpLocalizeDecimalPoint(wchar_t* text);
void XpLocalizeDecimalPoint(XpString& text);

template <typename T> XpStringCharRef<T>::operator T() const
{
    return static_cast<const XpStringT<T>&>(owner_)[index_];
}

template <typename T> XpStringCharRef<T>& XpStringCharRef<T>::operator=(T ch)
{
    owner_.SetAt(index_, ch);
    return *this;
}
