#pragma once
// The thumbnail of a picture through an image reader: the embedded thumbnail, else (with
// a request) the picture decoded at the reduction that suits the request.

#include "foundation/XpString.h"
#include "media/XpPixmap.h"

class XpImageIo;
struct ThumbnailRequest;

// A new pixmap owned by the caller, or null.
XpPixmap24NoHandle* LoadPictureThumbnail(XpImageIo& reader, const XpString& path,
                                         const ThumbnailRequest* request);
// The picture decoded at the request's reduction only (no embedded thumbnail); null for
// a request without width or height.
XpPixmap24NoHandle* LoadReducedPicture(XpImageIo& reader, const XpString& path,
                                       const ThumbnailRequest& request);
