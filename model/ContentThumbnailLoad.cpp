/*
 * Gets a small picture from an image file, either the embedded thumbnail or a reduced decode. Both
 * loaders open the file themselves and share DecodeReduced.
 */
#include "model/ContentThumbnailLoad.h"

#include "foundation/XpFile.h"
#include "media/XpImageIo.h"
#include "model/IContentFileImp.h"

namespace
{

XpPixmap24NoHandle* DecodeReduced(XpImageIo& reader, XpFile& file, const ThumbnailRequest& request)
{
    XpSize size;
    if (reader.ReadSize(file, 0, &size, false) != XP_S_OK)
        return nullptr;
    // The size read above is enough to choose the reduction before any pixels are decoded; 0 means
    // there is none to use for this request.
    const int reduction = IContentFileImp::PickReduction(size.width, size.height, request);
    if (reduction == 0)
        return nullptr;
    int rotation = 0;
    return reader.LoadImageFromFile(file, 0, reduction, nullptr, true, true, &rotation);
}

} // namespace

XpPixmap24NoHandle* LoadPictureThumbnail(XpImageIo& reader, const XpString& path,
                                         const ThumbnailRequest* request)
{
    XpFile file;
    if (file.OpenPath(path, XP_FILE_READ) != XP_S_OK)
        return nullptr;
    int rotation = 0;
    XpPixmap24NoHandle* thumbnail = reader.LoadThumbnailFromFile(file, 0, &rotation);
    // A null request limits the search to the embedded thumbnail. The rotation the reader reports
    // is not passed on to the caller.
    if (thumbnail == nullptr && request != nullptr)
        thumbnail = DecodeReduced(reader, file, *request);
    return thumbnail;
}

XpPixmap24NoHandle* LoadReducedPicture(XpImageIo& reader, const XpString& path,
                                       const ThumbnailRequest& request)
{
    XpFile file;
    if (file.OpenPath(path, XP_FILE_READ) != XP_S_OK)
        return nullptr;
    return DecodeReduced(reader, file, request);
}
