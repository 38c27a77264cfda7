#pragma once
// A raw still picture; its position goes into the ".rodd" beside it.

#include "model/IContentFileImp.h"

class CRawContent : public IContentFileImp
{
public:
    using IContentFileImp::IContentFileImp;

    XpError WritePosition(const XpString& target, bool toAnotherFile) override;

protected:
    XpPixmap24NoHandle* LoadThumbnailOfKind(const ThumbnailRequest* request) override;
};
