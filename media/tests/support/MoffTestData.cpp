/*
 * Lays out a movie group file as an 824-byte header, a list of group records, one entry list per
 * group and then the bodies. The bodies are collected in a separate string while the lists are
 * written, and the total computed beforehand turns their positions there into file offsets.
 * Numbers are little-endian.
 */
#include "media/tests/support/MoffTestData.h"

namespace
{

void AppendLe32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char(value >> (8 * i)));
}

void AppendListHeader(std::string& bytes, const char* signature, uint32_t count)
{
    bytes += std::string(signature, 4);
    AppendLe32(bytes, 16);
    AppendLe32(bytes, count);
    AppendLe32(bytes, 0);
}

} // namespace

void MoffPut32(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

uint32_t MoffGet32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// Has to agree with what BuildMoffFile appends, since the body offsets rest on it. One group with
// two entries gives 824 + 16 + 28 + 16 + 32 = 916.
uint32_t MoffHeaderTotal(const MoffLayout& layout)
{
    uint32_t total = 824 + 16 + 28 * uint32_t(layout.groups.size());
    for (const MoffGroupLayout& group : layout.groups)
        total += 16 + 16 * uint32_t(group.entries.size());
    return total;
}

std::string BuildMoffFile(const MoffLayout& layout)
{
    const uint32_t total = MoffHeaderTotal(layout);
    std::string file(824, '\0');
    file.replace(0, 4, "MOFF");
    MoffPut32(file, 4, 824);
    // 270 UTF-16 units fill bytes 20 to 559; one more would run into the movie size at 560.
    for (size_t i = 0; i < layout.movieName.size() && i < 270; ++i)
    {
        file[20 + 2 * i] = char(layout.movieName[i] & 0xFF);
        file[21 + 2 * i] = char(layout.movieName[i] >> 8);
    }
    for (size_t i = 0; i < 8; ++i)
        file[560 + i] = char(layout.movieSize >> (8 * i));
    AppendListHeader(file, "GRUP", uint32_t(layout.groups.size()));
    for (const MoffGroupLayout& group : layout.groups)
    {
        AppendLe32(file, group.kind);
        AppendLe32(file, 0);
        // Distance from the first group record, at 824 + 16 = 840, to the bodies: 76 for a total
        // of 916. Every group gets the same value.
        AppendLe32(file, total - 840);
        for (uint32_t value : group.values)
            AppendLe32(file, value);
    }
    std::string bodies;
    for (const MoffGroupLayout& group : layout.groups)
    {
        const uint32_t listStart = uint32_t(file.size());
        AppendListHeader(file, "INDX", uint32_t(group.entries.size()));
        for (const MoffEntryLayout& entry : group.entries)
        {
            // Counted from the start of this group's own list, not of the file: with a total of
            // 916 and a list at 868, the first body is at 48. An entry without a body still gets
            // the place where the next one would go.
            AppendLe32(file, total + uint32_t(bodies.size()) - listStart);
            AppendLe32(file, 0);
            AppendLe32(file, 0);
            AppendLe32(file, entry.id);
            if (entry.hasBody)
            {
                bodies += entry.type.substr(0, 4);
                // The size includes the 8 bytes of type and size in front of the data.
                AppendLe32(bodies, uint32_t(8 + entry.data.size()));
                bodies += entry.data;
            }
        }
    }
    return file + bodies;
}
