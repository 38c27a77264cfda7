/*
 * Walks the line from comma to comma and stores views of the pieces; the two splitters differ only
 * in whether an empty piece is kept. Tokens beyond the capacity are dropped silently.
 */
#include "model/NmeaTokens.h"

void NmeaTokens::Add(std::string_view token)
{
    if (count_ < kMaxTokens)
    {
        tokens_[count_++] = token;
    }
}

NmeaTokens NmeaTokens::ByPosition(std::string_view line)
{
    NmeaTokens tokens;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos)
        {
            // The text after the last comma is added even when empty, so "a,,b," gives four tokens
            // and an empty line one.
            tokens.Add(line.substr(start));
            return tokens;
        }
        tokens.Add(line.substr(start, comma - start));
        start = comma + 1;
    }
}

NmeaTokens NmeaTokens::SkippingEmpty(std::string_view line)
{
    NmeaTokens tokens;
    std::size_t start = 0;
    while (start < line.size())
    {
        std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos)
        {
            comma = line.size();
        }
        // Here "a,,b," gives just "a" and "b", and an empty line gives no token.
        if (comma > start)
        {
            tokens.Add(line.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return tokens;
}
