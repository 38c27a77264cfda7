// Writes the seed corpus of the tag fuzzer: camera-like blocks in both byte orders,
// one with an ICC profile, and a few small hand-laid blocks.

#include <cstdio>
#include <string>
#include <vector>

#include "media/XpGPSInfo.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "support/IccTestData.h"
#include "support/TiffTestData.h"

namespace
{

// Returns false when the file cannot be opened, written in full or closed.
bool Save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its own result
    // counts because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    for (bool big : {false, true})
    {
        XpTiffTagManager manager;
        BuildCameraTree(manager, big);
        // The &= still calls Save after an earlier failure, so one bad file does not keep the
        // others from being written.
        ok &= Save(folder, big ? "camera-mm.tif" : "camera-ii.tif", StoreTree(manager).bytes);
        const std::vector<uint8_t> profile = MakeIccProfile({"Adobe RGB 1998 (Vemo Corporation)"});
        // Added after the first save, so the icc file is the camera tree plus these two tags.
        manager.GetIFD(0)->SetUndefined(34675, profile.data(), uint32_t(profile.size()));
        manager.GetExifIFD()->SetShort(40961, 0xFFFF);
        ok &= Save(folder, big ? "icc-mm.tif" : "icc-ii.tif", StoreTree(manager).bytes);
    }
    TiffBytes loop;
    // After the 8-byte header the directory takes 2 + 12 + 4 bytes and ends at 26, where the
    // entry's three offsets lie. Two of them and the next-directory field lead back to 8; the
    // third, 38, is the empty directory behind them.
    loop.Header().U16(1).Entry(330, 4, 3, 26).U32(8).U32(8).U32(38).U32(8).U16(0).U32(0);
    ok &= Save(folder, "loop.tif", loop.Bytes());
    TiffBytes minimal(true);
    // A short value sits in the first two bytes of the four-byte field, so in big-endian order 6
    // is written as 0x00060000.
    minimal.Header().U16(1).Entry(274, 3, 1, 0x00060000).U32(0);
    ok &= Save(folder, "minimal-mm.tif", minimal.Bytes());
    return ok ? 0 : 1;
}
