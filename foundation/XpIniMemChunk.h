#pragma once
#include "foundation/XpIniElement.h"
#include "foundation/XpMemoryFile.h"

class XpIniMemChunk : public XpIniElement
{
public:
    int GetKind() const override { return XP_INI_MEMCHUNK; }
    // Replaces the destination's content with the chunk's bytes.
    XpError GetMemChunk(XpAbstractFile& destination) const override;
    // Takes `length` bytes (XP_INI_TO_END: all that follow) from `offset` of the source.
    // A source that ends early fails and leaves the chunk as it was.
    XpError SetMemChunk(XpAbstractFile& source, uint64_t offset, uint64_t length) override;

    const char* Bytes() const { return bytes_.GetBufferConst(); }
    uint64_t Size() const
    {
        return static_cast<uint64_t>(const_cast<XpMemoryFile&>(bytes_).GetSize());
    }

private:
    XpMemoryFile bytes_;
};
