#include "model/CVideoContentFile.h"

#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathNoCase.h"
#include "media/KfMoffGroup.h"
#include "media/KfMoffStore.h"
#include "media/XpFormatChecker.h"
#include "media/XpImageIoMovie.h"
#include "model/ContentThumbnailLoad.h"
#include "model/IContentWriter.h"

namespace
{

// The group of a movie group file that holds the movie's own picture.
constexpr int kMoffThumbnailGroup = 3;
// Movie frames are fitted into the list's cell.
constexpr int kMovieFrameSide = 112;

} // namespace

XpError CVideoContentFile::WritePosition(const XpString& target, bool toAnotherFile)
{
    // The position always goes into the movie's own ".modd": a copy of the movie would
    // not carry it, so the target is not used.
    (void)target;
    (void)toAnotherFile;
    if (writer_ == nullptr)
        return XP_E_GENERIC;
    if (!XpFileOperation::FileExists(data_.GetPath()))
        return XP_E_FILE_NOT_FOUND;
    return writer_->WritePosition(GetCompanionPath(), XpString(), false, &data_);
}

XpString CVideoContentFile::FindMoffPath(const XpString& moviePath)
{
    const XpString wanted =
        XpPathCombine(XpPathGetFolder(moviePath), XpPathGetFileTitle(moviePath) + L".moff");
    const XpString found = XpPathResolveNoCase(wanted);
    return XpFileOperation::FileExists(found) ? found : XpString();
}

XpPixmap24NoHandle* CVideoContentFile::LoadThumbnailOfKind(const ThumbnailRequest* request)
{
    const XpString moffPath = FindMoffPath(GetFilePath());
    if (!moffPath.IsEmpty())
    {
        if (XpPixmap24NoHandle* picture = LoadMoffThumbnail(moffPath))
            return picture;
    }
    return LoadMovieFrame(request);
}

XpPixmap24NoHandle* CVideoContentFile::LoadMoffThumbnail(const XpString& moffPath)
{
    KfMoffStore store;
    if (store.Open(moffPath) != XP_S_OK)
        return nullptr;
    XpSharedPtr<KfMoffGroup> group = store.GetGroup(kMoffThumbnailGroup);
    if (!group)
        return nullptr;
    return group->LoadThumbnail(0);
}

XpPixmap24NoHandle* CVideoContentFile::LoadMovieFrame(const ThumbnailRequest* request)
{
    XpImageIoMovie movie(false);
    // A movie made again after its ".THM" failed was named by kind, without an id.
    const int formatId = GetFormatId() != 0 ? GetFormatId() : XpFormatChecker::Check(GetFilePath());
    XpPixmap24NoHandle* frame = movie.LoadFrame(
        GetFilePath(), formatId, 0, XpSize{kMovieFrameSide, kMovieFrameSide}, true, nullptr);
    if (frame == nullptr && request != nullptr)
        frame = LoadReducedPicture(movie, GetFilePath(), *request);
    return frame;
}
