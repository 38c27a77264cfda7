#pragma once
// "MODELCFG.IND": the 32-byte model-configuration record that the maker's cameras and
// recorders leave in the root of their memories. Its presence marks a device memory.
// The file comes from a card, so nothing in it is trusted: only exactly 32 bytes with
// the signature "SM" count as loaded, and the record starts out zeroed, so the feature
// tests of a missing or short file answer "no feature" instead of reading leftovers.
// Nothing is ever written to the file.
//
//  offset size
//   0      2   signature 'S' 'M'
//   2      1   version major      3  1  version minor
//   4      2   16-bit value (little-endian)
//   8      4   four bytes
//  12      1   feature byte A (bits 4-7; a feature is present when its bit is clear)
//  16-19   1   feature bytes B, C, D, E

#include <array>
#include <cstdint>

#include "foundation/XpFile.h"

class Xp_MODELCFG_IND_File : public XpFile
{
public:
    static constexpr int kRecordSize = 32;

    // Loads the file at once when the path could be set.
    explicit Xp_MODELCFG_IND_File(const XpString& path);

    // Closes, takes the path and loads; the first failure or the load's result.
    XpError SetFilePath(const XpString& path) override;

    virtual bool IsLoaded() const { return loaded_; }
    // The value at offset 4 when loaded, else 0.
    virtual uint16_t GetWord4() const;
    // Bytes 8-11 into the buffer (at least 4 bytes) when the last load worked; returns the
    // last error. XP_E_INVALID_ARG for a null or short buffer.
    virtual XpError GetBytes8(uint8_t* buffer, int size) const;
    // 2 when CheckFlag12Bit7 fails, else bit 7 of byte 16.
    virtual int GetFlag16Bit7() const;
    virtual bool CheckFlag17Bit7() const;
    virtual bool CheckFlag18Bit7() const;
    virtual bool CheckFlag18Bit6() const;
    virtual bool CheckFlag18Bit5() const;
    virtual bool CheckFlag19Bit7() const;
    virtual bool CheckFlag19Bit6() const;
    virtual bool CheckFlag19Bit5() const;
    // Reads the record. A file that is too short gives XP_E_END_OF_DATA; a whole record
    // with another signature gives success but does not count as loaded.
    virtual XpError Load();
    virtual bool IsVersionAtLeast(uint8_t major, uint8_t minor) const;
    virtual bool CheckFlag12Bit7() const;
    virtual bool CheckFlag12Bit6() const;
    virtual bool CheckFlag12Bit5() const;
    virtual bool CheckFlag12Bit4() const;

    XpError GetLastError() const { return lastError_; }

    static XpString GetFileName();
    // The index file in the root of the volume that holds the path.
    static XpString GetPathForRoot(const XpString& path);
    static XpString GetPathForDir(const XpString& folder);

private:
    XpError OpenResolved();
    bool BitClear(int offset, int bit) const;

    std::array<uint8_t, kRecordSize> record_{};
    bool loaded_ = false;
    XpError lastError_ = XP_S_OK;
};
