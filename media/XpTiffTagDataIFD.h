#pragma once
// An IFD-pointer entry: a LONG entry that owns the IFDs its offsets point to (Exif, GPS,
// interoperability, sub-images, the maker note). Its values keep the offsets as read;
// the writer lays children out afresh and ignores them.

#include <memory>
#include <vector>

#include "media/XpTiffTagData.h"

class XpTiffTagIFD;

class XpTiffTagDataIFD : public XpTiffTagLong
{
public:
    explicit XpTiffTagDataIFD(uint16_t tag, uint32_t count = 0);
    XpTiffTagDataIFD(const XpTiffTagDataIFD&) = delete;
    XpTiffTagDataIFD& operator=(const XpTiffTagDataIFD&) = delete;
    ~XpTiffTagDataIFD() override;

    uint16_t GetType() const override { return XP_TIFF_IFD_POINTER; }
    XpTiffTagDataBase* Clone() const override;

    size_t GetChildCount() const { return childIfds.size(); }
    XpTiffTagIFD* GetChild(size_t index) const;
    // Takes ownership.
    void AddChild(XpTiffTagIFD* ifd);
    void RemoveChildAt(size_t index);
    // count := number of children, values zeroed: the state sizes and writing need.
    void SyncCount();

private:
    std::vector<std::unique_ptr<XpTiffTagIFD>> childIfds;
};
