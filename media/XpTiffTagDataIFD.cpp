/*
 * Gives a LONG entry ownership of the directories it points to, so copying or destroying the entry
 * takes the whole subtree along. Adding or removing children leaves the count and the offsets
 * alone; SyncCount has to follow before sizes are computed.
 */
#include "media/XpTiffTagDataIFD.h"

#include <cstring>

#include "media/XpTiffTagIFD.h"

XpTiffTagDataIFD::XpTiffTagDataIFD(uint16_t tag, uint32_t count) : XpTiffTagLong(tag, count) {}

// Defined here because destroying the children needs the complete XpTiffTagIFD, which the header
// only declares.
XpTiffTagDataIFD::~XpTiffTagDataIFD() = default;

XpTiffTagDataBase* XpTiffTagDataIFD::Clone() const
{
    std::unique_ptr<XpTiffTagDataIFD> copy(new (std::nothrow) XpTiffTagDataIFD(tag, count));
    if (!copy || !copy->GetData())
        return nullptr;
    std::memcpy(copy->GetData(), GetData(), (size_t(count) + 1) * sizeof(uint32_t));
    for (const auto& child : childIfds)
    {
        XpTiffTagIFD* childCopy = child->Clone();
        // Leaving early frees the partial copy together with the children it already owns.
        if (!childCopy)
            return nullptr;
        copy->AddChild(childCopy);
    }
    return copy.release();
}

XpTiffTagIFD* XpTiffTagDataIFD::GetChild(size_t index) const
{
    return index < childIfds.size() ? childIfds[index].get() : nullptr;
}

void XpTiffTagDataIFD::AddChild(XpTiffTagIFD* ifd)
{
    if (ifd)
        childIfds.emplace_back(ifd);
}

void XpTiffTagDataIFD::RemoveChildAt(size_t index)
{
    if (index < childIfds.size())
        childIfds.erase(childIfds.begin() + std::ptrdiff_t(index));
}

void XpTiffTagDataIFD::SyncCount()
{
    ResetValues(static_cast<uint32_t>(childIfds.size()));
}
