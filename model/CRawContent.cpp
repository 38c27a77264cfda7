/*
 * Checks that a raw picture can take a position before handing the work to the writer, and loads
 * its thumbnail from the raw file itself rather than from the companion.
 */
#include "model/CRawContent.h"

#include "foundation/XpFileOperation.h"
#include "media/XpImageIoVRF.h"
#include "model/ContentThumbnailLoad.h"
#include "model/IContentWriter.h"

XpError CRawContent::WritePosition(const XpString& target, bool toAnotherFile)
{
    if (writer_ == nullptr)
        return XP_E_GENERIC;
    const XpString& file = GetFilePath();
    if (!XpFileOperation::FileExists(file))
        return XP_E_FILE_NOT_FOUND;
    if (!XpIsFileWritable(file))
        return XP_E_CANNOT_WRITE;
    if (!toAnotherFile)
        return writer_->WritePosition(file, XpString(), false, &data_);
    if (target.IsEmpty())
        return kContentWriteNoTarget;
    // A companion that exists but cannot be opened stops the copy before the writer starts; a
    // missing one is no obstacle.
    const XpString& companion = GetCompanionPath();
    if (XpFileOperation::FileExists(companion) && !CanOpenFile(companion))
        return XP_E_BAD_FILE_FORM;
    return writer_->WritePosition(file, target, true, &data_);
}

XpPixmap24NoHandle* CRawContent::LoadThumbnailOfKind(const ThumbnailRequest* request)
{
    XpImageIoVRF raw;
    return LoadPictureThumbnail(raw, GetFilePath(), request);
}
