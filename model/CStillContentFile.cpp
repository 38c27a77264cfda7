/*
 * Passes position writes and thumbnail loading for a JPEG to the writer and the JPEG reader, using
 * the companion path throughout, so that for a movie the ".THM" is read and written and not the
 * movie.
 */
#include "model/CStillContentFile.h"

#include "foundation/XpCommitGate.h"
#include "media/XpImageIoJpeg.h"
#include "model/ContentThumbnailLoad.h"
#include "model/IContentWriter.h"

XpError CStillContentFile::WritePosition(const XpString& target, bool toAnotherFile)
{
    // Callers without a gate of their own share the checks below through the open gate.
    return WritePosition(target, toAnotherFile, XpOpenCommitGate());
}

XpError CStillContentFile::WritePosition(const XpString& target, bool toAnotherFile,
                                         IXpCommitGate& gate)
{
    if (writer_ == nullptr)
        return XP_E_GENERIC;
    if (!toAnotherFile)
        return writer_->WritePosition(GetCompanionPath(), XpString(), false, &data_, gate);
    if (target.IsEmpty())
        return kContentWriteNoTarget;
    return writer_->WritePosition(GetCompanionPath(), target, true, &data_, gate);
}

XpPixmap24NoHandle* CStillContentFile::LoadThumbnailOfKind(const ThumbnailRequest* request)
{
    XpImageIoJpeg jpeg;
    return LoadPictureThumbnail(jpeg, GetCompanionPath(), request);
}
