#pragma once
// A movie. Its position always goes into the ".modd" beside it; its thumbnail comes
// from the ".moff" group file when there is one, else from a frame of the movie.

#include "model/IContentFileImp.h"

class CVideoContentFile : public IContentFileImp
{
public:
    using IContentFileImp::IContentFileImp;

    XpError WritePosition(const XpString& target, bool toAnotherFile) override;

    // Folder + file title + ".moff", looked up without regard to case; empty when
    // there is none.
    static XpString FindMoffPath(const XpString& moviePath);

protected:
    XpPixmap24NoHandle* LoadThumbnailOfKind(const ThumbnailRequest* request) override;

private:
    XpPixmap24NoHandle* LoadMoffThumbnail(const XpString& moffPath);
    XpPixmap24NoHandle* LoadMovieFrame(const ThumbnailRequest* request);
};
