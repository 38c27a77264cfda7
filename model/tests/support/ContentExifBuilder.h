#pragma once
// EXIF blocks laid out byte by byte for the content reader tests, so each test says
// exactly which tags its picture carries.

#include <cstdint>
#include <string>

struct ContentExifSpec
{
    std::string make = "VEMO CORP";                       // empty: no Make
    std::string exifVersion = "0220";                     // empty: no ExifVersion
    std::string dateTimeOriginal = "2024:05:06 07:08:09"; // empty: none
    bool makerNote = false;
    bool withExifIfd = true;
    bool gps = false; // a GPS IFD with 35 30 30 N
};

// "Exif\0\0" and a little-endian TIFF block as the APP1 segment's data.
std::string BuildContentExif(const ContentExifSpec& spec);
