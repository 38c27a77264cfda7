#pragma once
// Minimal ICC profiles built by hand: a 128-byte header, a tag table, and a description
// tag of the given type signature.

#include <cstdint>
#include <string>
#include <vector>

struct IccDescription
{
    std::string text; // the ASCII part, NUL added unless `count` says more
    std::string typeSignature = "desc";
    int64_t count = -1;        // the ASCII count field; -1: text length + 1
    uint32_t tagSizeSlack = 0; // extra bytes the tag table claims for the tag
};

// A profile whose table holds `otherTags` entries of signature "wtpt" pointing nowhere
// useful, then one 'desc' entry (none when withDescription is false).
std::vector<uint8_t> MakeIccProfile(const IccDescription& description, bool withDescription = true,
                                    int otherTags = 0);
