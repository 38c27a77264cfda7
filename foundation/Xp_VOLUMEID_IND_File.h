#pragma once
// "VOLUMEID.IND": a card's identity, left in its root by the maker's devices. The first
// 9 bytes are the identity, shown as 18 lower-case hexadecimal digits; further bytes are
// ignored. The file comes from a card: a shorter file is refused and leaves the identity
// as it was. Nothing is ever written to the file.

#include "foundation/XpFile.h"

class Xp_VOLUMEID_IND_File : public XpFile
{
public:
    static constexpr int kIdentityBytes = 9;

    // Loads the file at once when the path could be set.
    explicit Xp_VOLUMEID_IND_File(const XpString& path);
    ~Xp_VOLUMEID_IND_File() override = default;

    // Closes, takes the path and loads; the first failure or the load's result.
    XpError SetFilePath(const XpString& path) override;

    virtual bool IsLoaded() const { return loaded_; }
    // A copy of the identity; empty until a load worked.
    virtual XpString GetVolumeId() const { return volumeId_; }
    // XP_E_END_OF_DATA for a file shorter than 9 bytes.
    virtual XpError Load();

    XpError GetLastError() const { return lastError_; }

    static XpString GetFileName();
    // The index file in the root of the volume that holds the path.
    static XpString GetPathForRoot(const XpString& path);

private:
    XpString volumeId_;
    XpError lastError_ = XP_S_OK;
    bool loaded_ = false;
};
