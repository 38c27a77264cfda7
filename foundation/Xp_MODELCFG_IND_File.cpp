/*
 * Reads a fixed-size record from a card into memory once and answers queries from that copy.
 * Setting a path closes the file, stores the path and runs Load, which opens, reads and closes
 * again, so no query touches the disk. The outcome stays in loaded_ and lastError_. The feature
 * tests build on each other: version first, then a bit of byte 12, then a bit of a later byte.
 */
#include "foundation/Xp_MODELCFG_IND_File.h"

#include <cstring>

#include "foundation/XpPath.h"
#include "foundation/XpPathNoCase.h"
#include "foundation/XpPathRoot.h"

Xp_MODELCFG_IND_File::Xp_MODELCFG_IND_File(const XpString& path)
{
    // During construction the call to Load below runs this class's version, even if a derived
    // class overrides it.
    Close();
    if (XpSucceeded(XpAbstractFSObj::SetPath(path)))
        Load();
}

XpError Xp_MODELCFG_IND_File::SetFilePath(const XpString& path)
{
    Close();
    const XpError result = XpAbstractFSObj::SetPath(path);
    return XpFailed(result) ? result : Load();
}

XpError Xp_MODELCFG_IND_File::Load()
{
    loaded_ = false;
    record_.fill(0);
    const XpError opened = OpenResolved();
    if (XpFailed(opened))
    {
        lastError_ = opened;
        return opened;
    }
    uint64_t count = 0;
    const XpError read = Read(record_.data(), record_.size(), &count);
    // Closed before either result is looked at, so a failed read does not leave the file open. A
    // read error takes precedence over a close error.
    const XpError closed = Close();
    if (XpFailed(read))
    {
        record_.fill(0);
        lastError_ = read;
        return read;
    }
    if (XpFailed(closed))
    {
        lastError_ = closed;
        return closed;
    }
    loaded_ = count == record_.size() && record_[0] == 'S' && record_[1] == 'M';
    lastError_ = XP_S_OK;
    return XP_S_OK;
}

// Opens the file under the name it has on disk, whatever its case.
XpError Xp_MODELCFG_IND_File::OpenResolved()
{
    const XpString resolved = XpPathResolveNoCase(GetPath());
    if (resolved != GetPath())
        XpAbstractFSObj::SetPath(resolved);
    return Open(XP_FILE_READ);
}

bool Xp_MODELCFG_IND_File::IsVersionAtLeast(uint8_t major, uint8_t minor) const
{
    // The minor number counts only when the majors are equal: asked for 1.1, a record with 2.0
    // passes and one with 1.0 fails.
    return record_[2] > major || (record_[2] == major && record_[3] >= minor);
}

uint16_t Xp_MODELCFG_IND_File::GetWord4() const
{
    // The low byte comes first: bytes 0x34, 0x12 give 0x1234.
    return loaded_ ? static_cast<uint16_t>(record_[4] | (record_[5] << 8)) : 0;
}

XpError Xp_MODELCFG_IND_File::GetBytes8(uint8_t* buffer, int size) const
{
    if (buffer == nullptr || size < 4)
        return XP_E_INVALID_ARG;
    if (lastError_ == XP_S_OK)
        std::memcpy(buffer, record_.data() + 8, 4);
    return lastError_;
}

bool Xp_MODELCFG_IND_File::BitClear(int offset, int bit) const
{
    // True means the bit is 0: with 0x10 in the byte, bit 4 gives false and bit 5 gives true.
    return (record_[static_cast<size_t>(offset)] & (1u << bit)) == 0;
}

bool Xp_MODELCFG_IND_File::CheckFlag12Bit4() const
{
    // The version test keeps a zeroed record from showing features: its clear bits would all read
    // as present, but its version 0.0 fails.
    return IsVersionAtLeast(1, 1) && BitClear(12, 4);
}
bool Xp_MODELCFG_IND_File::CheckFlag12Bit5() const
{
    return IsVersionAtLeast(1, 1) && BitClear(12, 5);
}
bool Xp_MODELCFG_IND_File::CheckFlag12Bit6() const
{
    return IsVersionAtLeast(1, 1) && BitClear(12, 6);
}
bool Xp_MODELCFG_IND_File::CheckFlag12Bit7() const
{
    return IsVersionAtLeast(1, 1) && BitClear(12, 7);
}
bool Xp_MODELCFG_IND_File::CheckFlag17Bit7() const
{
    // Byte 17 counts only when bit 6 of byte 12 is clear too; likewise bit 5 governs byte 18 and
    // bit 4 governs byte 19.
    return CheckFlag12Bit6() && BitClear(17, 7);
}
bool Xp_MODELCFG_IND_File::CheckFlag18Bit5() const
{
    return CheckFlag12Bit5() && BitClear(18, 5);
}
bool Xp_MODELCFG_IND_File::CheckFlag18Bit6() const
{
    return CheckFlag12Bit5() && BitClear(18, 6);
}
bool Xp_MODELCFG_IND_File::CheckFlag18Bit7() const
{
    return CheckFlag12Bit5() && BitClear(18, 7);
}
bool Xp_MODELCFG_IND_File::CheckFlag19Bit5() const
{
    return CheckFlag12Bit4() && BitClear(19, 5);
}
bool Xp_MODELCFG_IND_File::CheckFlag19Bit6() const
{
    return CheckFlag12Bit4() && BitClear(19, 6);
}
bool Xp_MODELCFG_IND_File::CheckFlag19Bit7() const
{
    return CheckFlag12Bit4() && BitClear(19, 7);
}

int Xp_MODELCFG_IND_File::GetFlag16Bit7() const
{
    // The value 2 keeps "not available" apart from the bit itself, which is returned uninverted:
    // 0x80 in byte 16 gives 1.
    if (!CheckFlag12Bit7())
        return 2;
    return (record_[16] >> 7) & 1;
}

XpString Xp_MODELCFG_IND_File::GetFileName()
{
    return L"MODELCFG.IND";
}

XpString Xp_MODELCFG_IND_File::GetPathForRoot(const XpString& path)
{
    return XpPathCombineNoCase(XpPathGetRoot(path), GetFileName());
}

XpString Xp_MODELCFG_IND_File::GetPathForDir(const XpString& folder)
{
    // The folder only serves to find its root; the folder itself is not searched.
    return GetPathForRoot(folder);
}
