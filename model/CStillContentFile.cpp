#include "model/CStillContentFile.h"

#include "media/XpImageIoJpeg.h"
#include "model/ContentThumbnailLoad.h"
#include "model/IContentWriter.h"

XpError CStillContentFile::WritePosition(const XpString& target, bool toAnotherFile)
{
    if (writer_ == nullptr)
        return XP_E_GENERIC;
    if (!toAnotherFile)
        return writer_->WritePosition(GetCompanionPath(), XpString(), false, &data_);
    if (target.IsEmpty())
        return kContentWriteNoTarget;
    return writer_->WritePosition(GetCompanionPath(), target, true, &data_);
}

XpPixmap24NoHandle* CStillContentFile::LoadThumbnailOfKind(const ThumbnailRequest* request)
{
    XpImageIoJpeg jpeg;
    return LoadPictureThumbnail(jpeg, GetCompanionPath(), request);
}
