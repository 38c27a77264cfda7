#pragma once
// Movie group files (".moff") laid out byte by byte, independently of the library's
// writer, so the reader and the writer are both checked against the file format itself.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MoffEntryLayout
{
    uint32_t id = 0;
    bool hasBody = true;
    std::string type = "JPEG";
    std::string data;
};

struct MoffGroupLayout
{
    uint32_t kind = 3;
    std::array<uint32_t, 4> values{};
    std::vector<MoffEntryLayout> entries;
};

struct MoffLayout
{
    std::u16string movieName = u"MOV001.MPG";
    uint64_t movieSize = 1000;
    std::vector<MoffGroupLayout> groups;
};

// The whole file: header chunks, records, then every body.
std::string BuildMoffFile(const MoffLayout& layout);
// Where the bodies begin (H) for the layout.
uint32_t MoffHeaderTotal(const MoffLayout& layout);

void MoffPut32(std::string& bytes, size_t at, uint32_t value);
uint32_t MoffGet32(const std::string& bytes, size_t at);
