#pragma once
// Splits one NMEA sentence into its comma-separated fields without allocating: the
// views point into the caller's line, which must outlive the tokens.

#include <array>
#include <cstddef>
#include <string_view>

class NmeaTokens
{
public:
    // A log line holds at most 99 characters, hence at most 100 fields.
    static constexpr std::size_t kMaxTokens = 100;

    // Every comma separates, so empty fields keep their place: field i is token i.
    static NmeaTokens ByPosition(std::string_view line);
    // A run of commas counts as one separator, so empty fields vanish and later fields
    // move up; the logger's GGA, GSA and GSV sentences are read this way.
    static NmeaTokens SkippingEmpty(std::string_view line);

    std::size_t Count() const { return count_; }
    bool Has(std::size_t index) const { return index < count_; }
    // An empty view for an index beyond the last token.
    std::string_view operator[](std::size_t index) const
    {
        return index < count_ ? tokens_[index] : std::string_view();
    }

private:
    void Add(std::string_view token);

    std::array<std::string_view, kMaxTokens> tokens_{};
    std::size_t count_ = 0;
};
