/*
 * Compares two files block by block from their starts, with the older file setting the pace: it
 * ends in true once that file runs out, and in false at the first difference or read failure.
 */
#include "model/LogContinuation.h"

#include <cstring>
#include <vector>

#include "foundation/XpFile.h"

namespace
{

constexpr uint64_t kBlockSize = 65536;

bool ReadFailed(XpError result)
{
    return result != XP_S_OK && result != XP_E_END_OF_DATA;
}

} // namespace

bool IsSameLogOrContinued(const XpString& existing, const XpString& candidate)
{
    XpFile older(existing);
    XpFile newer(candidate);
    if (older.Open(XP_FILE_READ | XP_FILE_SEQUENTIAL) != XP_S_OK ||
        newer.Open(XP_FILE_READ | XP_FILE_SEQUENTIAL) != XP_S_OK)
    {
        return false;
    }
    std::vector<char> olderBlock(kBlockSize);
    std::vector<char> newerBlock(kBlockSize);
    for (;;)
    {
        uint64_t olderGot = 0;
        const XpError olderRead = older.Read(olderBlock.data(), kBlockSize, &olderGot);
        if (ReadFailed(olderRead))
        {
            return false;
        }
        // Nothing is left to compare, so all earlier blocks matched; an empty older file therefore
        // accepts any candidate that opens.
        if (olderGot == 0)
        {
            return true;
        }
        // Asking for only as many bytes as the older file gave keeps both files at the same
        // offset; a shorter candidate returns fewer and counts as different.
        uint64_t newerGot = 0;
        if (ReadFailed(newer.Read(newerBlock.data(), olderGot, &newerGot)) ||
            newerGot != olderGot ||
            std::memcmp(olderBlock.data(), newerBlock.data(), static_cast<std::size_t>(olderGot)) !=
                0)
        {
            return false;
        }
        if (olderRead == XP_E_END_OF_DATA)
        {
            return true;
        }
    }
}
