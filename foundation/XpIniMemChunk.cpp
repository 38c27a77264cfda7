/*
 * Moves bytes between a file object and the chunk's own memory file. Setting reads the whole range
 * into a temporary buffer first and touches the chunk only once every byte has arrived.
 */
#include "foundation/XpIniMemChunk.h"

#include <cstdlib>
#include <cstring>
#include <vector>

XpError XpIniMemChunk::GetMemChunk(XpAbstractFile& destination) const
{
    // Emptied first, so a shorter chunk leaves no tail of the older content.
    XpError err = destination.SetSize(0);
    if (err != XP_S_OK)
        return err;
    const uint64_t size = Size();
    // An empty chunk writes nothing: a zero-length write is refused by disk files.
    if (size == 0)
        return XP_S_OK;
    return destination.Write(Bytes(), size);
}

XpError XpIniMemChunk::SetMemChunk(XpAbstractFile& source, uint64_t offset, uint64_t length)
{
    // Seek takes a signed offset; a larger value would turn negative in the cast below.
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return XP_E_INVALID_ARG;
    XpError err = source.Seek(static_cast<int64_t>(offset), XP_SEEK_BEGIN);
    if (err != XP_S_OK)
        return err;
    if (length == XP_INI_TO_END)
    {
        // Measured from the position after the seek: a source of 10 bytes with offset 4 gives 6. A
        // negative remainder counts as 0.
        int64_t rest = source.GetSize() - source.Tell();
        length = rest > 0 ? static_cast<uint64_t>(rest) : 0;
    }
    std::vector<char> data;
    try
    {
        data.resize(length);
    }
    catch (const std::bad_alloc&)
    {
        return XP_E_OUT_OF_MEMORY;
    }
    catch (const std::length_error&)
    {
        return XP_E_OUT_OF_MEMORY;
    }
    uint64_t got = 0;
    err = length ? source.Read(data.data(), length, &got) : XP_S_OK;
    if (err != XP_S_OK)
        return err;
    if (got != length)
        return XP_E_END_OF_DATA;
    if (!bytes_.GetBuffer())
    {
        // A memory file without a buffer cannot change its size: give it one it owns.
        char* first = static_cast<char*>(std::malloc(1));
        if (!first)
            return XP_E_OUT_OF_MEMORY;
        bytes_.Attach(first, 0, true);
    }
    err = bytes_.SetSize(static_cast<int64_t>(length));
    if (err != XP_S_OK)
        return err;
    if (length)
        std::memcpy(bytes_.GetBuffer(), data.data(), length);
    return bytes_.Seek(0, XP_SEEK_BEGIN);
}
