/*
 * Builds an EXIF block from a spec by listing the entries of up to three directories and then
 * laying each one out as bytes. Directories point to each other by offset, so their sizes are
 * worked out first and the pointers filled in before the final layout.
 */
#include "ContentExifBuilder.h"

#include <vector>

namespace
{

// The count is in units of the type, not bytes: three rationals have count 3 and 24 bytes of data.
struct Entry
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::string data; // the value's bytes
};

void Put16(std::string& s, uint32_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}

void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

std::string Rationals(std::initializer_list<std::pair<uint32_t, uint32_t>> values)
{
    std::string s;
    for (auto [n, d] : values)
    {
        Put32(s, n);
        Put32(s, d);
    }
    return s;
}

// The closing NUL is part of the value and is counted, as TIFF asks of text.
Entry Ascii(uint16_t tag, const std::string& text)
{
    std::string data = text;
    data.push_back('\0');
    return {tag, 2, uint32_t(data.size()), data};
}

Entry Long(uint16_t tag, uint32_t value)
{
    std::string data;
    Put32(data, value);
    return {tag, 4, 1, data};
}

// Lays out one IFD at `offset` (from the TIFF header) with its out-of-line values behind
// it; returns its bytes.
std::string LayOut(std::vector<Entry> entries, uint32_t offset)
{
    // Two bytes for the entry count, 12 for each entry and 4 for the link to the next directory;
    // two entries take 30.
    const uint32_t tableSize = 2 + uint32_t(entries.size()) * 12 + 4;
    std::string table;
    std::string extra;
    Put16(table, uint32_t(entries.size()));
    for (const Entry& e : entries)
    {
        Put16(table, e.tag);
        Put16(table, e.type);
        Put32(table, e.count);
        // A value of up to four bytes sits in the entry itself, padded with zeros; a longer one is
        // replaced by its offset.
        if (e.data.size() <= 4)
        {
            std::string inline4 = e.data;
            inline4.resize(4, '\0');
            table += inline4;
        }
        else
        {
            Put32(table, offset + tableSize + uint32_t(extra.size()));
            extra += e.data;
            // Padding keeps the next value at an even distance from the end of the table.
            if (extra.size() % 2)
                extra.push_back('\0');
        }
    }
    Put32(table, 0);
    return table + extra;
}

// The offset changes only the numbers written, not the length, so 0 serves for measuring.
uint32_t SizeOf(const std::vector<Entry>& entries)
{
    return uint32_t(LayOut(entries, 0).size());
}

} // namespace

std::string BuildContentExif(const ContentExifSpec& spec)
{
    std::vector<Entry> exif;
    if (!spec.exifVersion.empty())
        exif.push_back({0x9000, 7, 4, spec.exifVersion.substr(0, 4)});
    if (!spec.dateTimeOriginal.empty())
        exif.push_back(Ascii(36867, spec.dateTimeOriginal));
    if (spec.makerNote)
        exif.push_back({37500, 7, 12, std::string("MAKERNOTE123")});

    std::vector<Entry> gps;
    if (spec.gps)
    {
        // The explicit length keeps the zero bytes, at which a plain literal would end.
        gps.push_back({0, 1, 4, std::string("\x02\x02\x00\x00", 4)});
        gps.push_back({1, 2, 2, std::string("N\0", 2)});
        gps.push_back({2, 5, 3, Rationals({{35, 1}, {30, 1}, {30000, 1000}})});
    }

    std::vector<Entry> ifd0;
    if (!spec.make.empty())
        ifd0.push_back(Ascii(271, spec.make));
    if (spec.withExifIfd)
        ifd0.push_back(Long(0x8769, 0));
    if (spec.gps)
        ifd0.push_back(Long(0x8825, 0));
    // Offsets are fixed in a second pass once the sizes are known.
    const uint32_t ifd0Offset = 8;
    // With the default spec, the first directory takes 30 bytes of table and 10 of text, so the
    // next starts at 8 + 40 = 48. That one takes 30 + 20, which puts a GPS directory at 98.
    const uint32_t exifOffset = ifd0Offset + SizeOf(ifd0);
    const uint32_t gpsOffset = exifOffset + (spec.withExifIfd ? SizeOf(exif) : 0);
    // Both pointers stay four bytes long, so filling them in does not move anything measured
    // above.
    for (Entry& e : ifd0)
    {
        e.data.clear();
        if (e.tag == 0x8769)
            Put32(e.data, exifOffset);
        else if (e.tag == 0x8825)
            Put32(e.data, gpsOffset);
        else
            e.data = Ascii(e.tag, spec.make).data;
    }

    std::string tiff = "II";
    Put16(tiff, 42);
    Put32(tiff, ifd0Offset);
    tiff += LayOut(ifd0, ifd0Offset);
    if (spec.withExifIfd)
        tiff += LayOut(exif, exifOffset);
    if (spec.gps)
        tiff += LayOut(gps, gpsOffset);
    return std::string("Exif\0\0", 6) + tiff;
}
