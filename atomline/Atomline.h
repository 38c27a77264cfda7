#pragma once
// The four calls of libatomline.so. The main program loads the library by its absolute path
// and binds GetFormatType by name; the other calls belong to the library's interface.

#include <cstdint>

#define ATOMLINE_EXPORT __attribute__((visibility("default")))

extern "C"
{

    // Twenty 32-bit words in native byte order; four-character codes read big-endian.
    struct BmffFormatInfo
    {
        uint32_t words[20];
    };

    // 2 AVC ("avc1"), 1 MPEG-4 Visual ("mp4v"), 0 anything else and every failure.
    ATOMLINE_EXPORT int GetFormatType(const wchar_t* path);
    // 0, 0x8102 (XP_E_INVALID_ARG) null argument, 0x810D (XP_E_CANNOT_READ) the file cannot
    // be opened, 0x8900 (XP_E_MP4_PARSE) parse failure.
    ATOMLINE_EXPORT int GetFormatInfo(const wchar_t* path, BmffFormatInfo* info);
    // 1 when the six values were written, 0 otherwise (nothing written).
    ATOMLINE_EXPORT uint8_t GetOriginalDateTime(const wchar_t* path, uint16_t* year,
                                                uint16_t* month, uint16_t* day, uint16_t* hour,
                                                uint16_t* minute, uint16_t* second);
    // 1 when the compatible brands of the "ftyp" box hold "MSNV".
    ATOMLINE_EXPORT uint8_t IsMSNVCompatibleBrand(const wchar_t* path);
}
