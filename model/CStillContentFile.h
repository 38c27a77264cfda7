#pragma once
// A JPEG picture, or a movie read through the ".THM" picture beside it (the companion
// path then names the ".THM").

#include "model/IContentFileImp.h"

class CStillContentFile : public IContentFileImp
{
public:
    using IContentFileImp::IContentFileImp;

    XpError WritePosition(const XpString& target, bool toAnotherFile) override;
    XpError WritePosition(const XpString& target, bool toAnotherFile, IXpCommitGate& gate) override;

protected:
    XpPixmap24NoHandle* LoadThumbnailOfKind(const ThumbnailRequest* request) override;
};
