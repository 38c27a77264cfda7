/*
 * Reads a short binary identity from a card and keeps it as hexadecimal text. Both ways of setting
 * a path end in Load, which finds the name regardless of case, reads, closes, and records the
 * outcome in loaded_ and lastError_.
 */
#include "foundation/Xp_VOLUMEID_IND_File.h"

#include <cstdint>

#include "foundation/XpPath.h"
#include "foundation/XpPathNoCase.h"
#include "foundation/XpPathRoot.h"

Xp_VOLUMEID_IND_File::Xp_VOLUMEID_IND_File(const XpString& path)
{
    Close();
    if (XpSucceeded(XpAbstractFSObj::SetPath(path)))
        Load();
}

XpError Xp_VOLUMEID_IND_File::SetFilePath(const XpString& path)
{
    Close();
    const XpError result = XpAbstractFSObj::SetPath(path);
    return XpFailed(result) ? result : Load();
}

XpError Xp_VOLUMEID_IND_File::Load()
{
    loaded_ = false;
    const XpString resolved = XpPathResolveNoCase(GetPath());
    if (resolved != GetPath())
        XpAbstractFSObj::SetPath(resolved);
    const XpError opened = Open(XP_FILE_READ);
    if (XpFailed(opened))
    {
        lastError_ = opened;
        return opened;
    }
    uint8_t bytes[kIdentityBytes] = {};
    const XpError read = Read(bytes, sizeof(bytes));
    if (XpSucceeded(read))
    {
        XpString text;
        // Each half of the byte is printed separately, so leading zeros stay: 0x0a becomes "0a".
        for (uint8_t byte : bytes)
            text.AppendFormat(L"%01x%01x", byte >> 4, byte & 0x0f);
        // Assigned only after a successful read; a failed load clears loaded_ but keeps the
        // earlier text.
        volumeId_ = text;
        loaded_ = true;
    }
    const XpError closed = Close();
    if (XpFailed(read))
    {
        lastError_ = read;
        return read;
    }
    if (XpFailed(closed))
    {
        // A failed close withdraws the loaded state set above.
        loaded_ = false;
        lastError_ = closed;
        return closed;
    }
    lastError_ = XP_S_OK;
    return XP_S_OK;
}

XpString Xp_VOLUMEID_IND_File::GetFileName()
{
    return L"VOLUMEID.IND";
}

XpString Xp_VOLUMEID_IND_File::GetPathForRoot(const XpString& path)
{
    return XpPathCombineNoCase(XpPathGetRoot(path), GetFileName());
}
