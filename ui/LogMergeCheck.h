#pragma once
// The checks before two listed logs are joined (a: the earlier row, b: the later one), in
// the order the user meets them; each failing check names its own message.

#include <cstdint>

#include "foundation/XpString.h"

struct LogHeader;

class LogMergeCheck
{
public:
    static constexpr uint64_t kMaxMergedBytes = 5242880;

    // The strings-file key of the first failing check, empty when the merge may go on.
    static XpString Check(const LogHeader& a, const LogHeader& b, uint64_t sizeA, uint64_t sizeB);
    // The file's size in bytes, 0 when it cannot be read.
    static uint64_t FileSize(const XpString& path);
    // The question's text with every "'%1'" and "'%2'" (quotes included) replaced.
    static XpString FormatQuestion(const XpString& text, const XpString& nameA,
                                   const XpString& nameB);
};
