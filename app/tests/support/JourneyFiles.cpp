/*
 * Builds GPS logs and JPEG photos in memory and moves bytes to and from disk. Walk expands one fix
 * into a series, and GpsLogText turns each fix into a group of five sentences, with Coordinate
 * formatting the position and Sentence adding the frame and checksum. JpegPhoto encodes a plain
 * image through wxWidgets, then splices in the block from ExifSegment. The binary helpers append
 * to a string, so the order of their calls is the byte order of the result.
 */
#include "app/tests/support/JourneyFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <wx/image.h>
#include <wx/mstream.h>

namespace journey
{

namespace
{

// The checksum is the XOR of the bytes between "$" and "*", as two upper-case hex digits: body
// "AB" gives 0x41 ^ 0x42 = 0x03, hence "$AB*03".
std::string Sentence(const std::string& body)
{
    unsigned sum = 0;
    for (char ch : body)
        sum ^= static_cast<unsigned char>(ch);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + body + tail + "\n";
}

// ddmm.mmmm,N / dddmm.mmmm,E
std::string Coordinate(double degrees, bool latitude)
{
    const double magnitude = std::fabs(degrees);
    // Rounding to whole units before splitting lets a carry reach the degrees, so minutes never
    // print as 60. For example, 35.001 becomes 21000600 units, which gives "3500.0600,N". The sign
    // is dropped here and survives as the hemisphere letter.
    const long long units = std::llround(magnitude * 600000.0); // 1/10000 arc-minute
    char text[40];
    std::snprintf(text, sizeof text, latitude ? "%02lld%02lld.%04lld,%c" : "%03lld%02lld.%04lld,%c",
                  units / 600000, (units % 600000) / 10000, units % 10000,
                  latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E'));
    return text;
}

void Put16(std::string& out, uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void Put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// One 12-byte directory entry. The last field holds the value itself when it fits in four bytes,
// otherwise its offset from the start of the TIFF block.
void Entry(std::string& out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    Put16(out, tag);
    Put16(out, type);
    Put32(out, count);
    Put32(out, value);
}

// "Exif\0\0" and a little-endian TIFF block: IFD0 with Make and the Exif IFD pointer,
// the Exif IFD with ExifVersion and DateTimeOriginal.
std::string ExifSegment(const std::string& dateTime)
{
    const std::string make = std::string("VEMO CORP") + '\0';
    // The terminating NUL is part of the text and is counted in the entry's length.
    const std::string date = dateTime + '\0';
    // Offsets count from the "II" mark, not from "Exif". Each directory takes 2 + 24 + 4 = 30
    // bytes, so the second starts at 38, Make at 68 and, Make being 10 bytes with its NUL, the
    // date at 78. Adding an entry changes the size and moves everything after it.
    const uint32_t ifd0 = 8;
    const uint32_t ifd0Size = 2 + 2 * 12 + 4;
    const uint32_t exifIfd = ifd0 + ifd0Size;
    const uint32_t exifSize = 2 + 2 * 12 + 4;
    const uint32_t makeAt = exifIfd + exifSize;
    const uint32_t dateAt = makeAt + uint32_t(make.size());

    std::string tiff = "II";
    Put16(tiff, 42);
    Put32(tiff, ifd0);
    Put16(tiff, 2);
    Entry(tiff, 0x010F, 2, uint32_t(make.size()), makeAt);
    Entry(tiff, 0x8769, 4, 1, exifIfd);
    // A zero offset to the next directory ends the chain.
    Put32(tiff, 0);
    Put16(tiff, 2);
    Entry(tiff, 0x9000, 7, 4, 0x30323230); // "0220"
    Entry(tiff, 0x9003, 2, uint32_t(date.size()), dateAt);
    Put32(tiff, 0);
    tiff += make;
    tiff += date;
    // The explicit length keeps both zero bytes; without it the string would stop at the first
    // one.
    return std::string("Exif\0\0", 6) + tiff;
}

} // namespace

std::vector<LogFix> Walk(const LogFix& first, int count, int stepSeconds, double latitudeStep,
                         double longitudeStep)
{
    std::vector<LogFix> fixes;
    for (int i = 0; i < count; ++i)
    {
        LogFix fix = first;
        // Counted from the first fix each time: from 10:00:00 with 60-second steps, fix 10 is at
        // 36600 seconds, or 10:10:00.
        const int seconds = first.hour * 3600 + first.minute * 60 + first.second + i * stepSeconds;
        fix.hour = (seconds / 3600) % 24;
        fix.minute = (seconds / 60) % 60;
        fix.second = seconds % 60;
        fix.latitude = first.latitude + i * latitudeStep;
        fix.longitude = first.longitude + i * longitudeStep;
        fixes.push_back(fix);
    }
    return fixes;
}

std::string GpsLogText(const std::vector<LogFix>& fixes)
{
    std::string text = "@Dodidor/ver1.0/wgs-84/gps-tq3.0\n";
    for (const LogFix& fix : fixes)
    {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.000", fix.hour, fix.minute, fix.second);
        char date[8];
        std::snprintf(date, sizeof date, "%02d%02d%02d", fix.day, fix.month, fix.year % 100);
        // One position string and one time serve both GPGGA and GPRMC, so the two sentences of a
        // fix agree.
        const std::string position =
            Coordinate(fix.latitude, true) + "," + Coordinate(fix.longitude, false);
        text += Sentence(std::string("GPGGA,") + time + "," + position +
                         ",1,08,1.2,45.2,M,39.5,M,,0000");
        text += Sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.1,1.2,1.7");
        text += Sentence("GPGSV,1,1,04,1,11,101,31,2,12,102,32,3,13,103,33,4,14,104,34");
        text += Sentence(std::string("GPRMC,") + time + ",A," + position + ",5.5,54.7," + date +
                         ",,,A");
        text += Sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A");
    }
    return text;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Flushing first brings out errors still hidden in the buffer; a failed open also ends up
    // false here.
    return bool(out.flush());
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string JpegPhoto(const std::string& dateTimeOriginal, unsigned char shade)
{
    // Registered once per process; wxImage takes ownership of the handler.
    if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr)
        wxImage::AddHandler(new wxJPEGHandler());
    wxImage image(32, 24);
    image.SetRGB(wxRect(0, 0, 32, 24), shade, 0x60, 0x40);
    wxMemoryOutputStream stream;
    if (!image.SaveFile(stream, wxBITMAP_TYPE_JPEG))
        return std::string();
    std::string jpeg(stream.GetLength(), '\0');
    stream.CopyTo(jpeg.data(), jpeg.size());
    // The APP1 segment goes right after SOI, before whatever the encoder wrote.
    const std::string exif = ExifSegment(dateTimeOriginal);
    std::string app1 = "\xFF\xE1";
    // The segment length is big-endian, unlike the TIFF data inside, and counts its own two bytes
    // but not the marker. A 19-character date makes exif 104 bytes, so 106 is stored as 00 6A.
    app1 += char(((exif.size() + 2) >> 8) & 0xFF);
    app1 += char((exif.size() + 2) & 0xFF);
    app1 += exif;
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

} // namespace journey
