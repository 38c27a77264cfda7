/*
 * Turns a path into a format id in two ways: from the extension alone, or from the extension
 * followed by a look into the content where the extension is not enough. Each way walks its own
 * table from the top and takes the first row that matches, and both answer XP_FORMAT_ANY_MOVIE
 * when no row does. A separate filter reduces a list of ids to those offered as supported, asking
 * the movie plug-ins only about movie ids. Nothing is kept between calls; the tables are constant.
 */
#include "media/XpFormatChecker.h"

#include <algorithm>
#include <iterator>

#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "media/GetMp4Type.h"
#include "media/XpImageIoGIF.h"
#include "media/XpImageIoJpeg.h"
#include "media/XpImageIoVRF.h"
#include "media/XpMovieProbes.h"
#include "media/XpTiffTagManager.h"
#include "media/_XpMoviePluginManager_Win.h"

namespace
{

struct ExtensionId
{
    const wchar_t* extension;
    int id;
};

// Extensions include the dot. Where one extension covers several formats the row holds the general
// id, such as XP_FORMAT_JPEG_BY_EXTENSION for ".jpg", and Check finds the exact one. A new
// extension needs a row here and one in kByContent, otherwise the two ways of typing disagree
// about it.
const ExtensionId kByExtension[] = {
    {L".jpg", XP_FORMAT_JPEG_BY_EXTENSION},
    {L".jpeg", XP_FORMAT_JPEG_BY_EXTENSION},
    {L".jpe", XP_FORMAT_JPEG_BY_EXTENSION},
    {L".thm", XP_FORMAT_THM},
    {L".vr2", XP_FORMAT_VR2},
    {L".vrf", XP_FORMAT_VRF},
    {L".qrw", XP_FORMAT_QRW_BY_EXTENSION},
    {L".mrw", XP_FORMAT_MRW},
    {L".tiff", XP_FORMAT_TIFF},
    {L".tif", XP_FORMAT_TIFF},
    {L".gif", XP_FORMAT_GIF},
    {L".mpg", XP_FORMAT_MPEG_BY_EXTENSION},
    {L".mpeg", XP_FORMAT_MPEG_BY_EXTENSION},
    {L".m2p", XP_FORMAT_MPEG2_BY_EXTENSION},
    {L".m2t", XP_FORMAT_MPEG2_BY_EXTENSION},
    {L".mts", XP_FORMAT_MPEG2_BY_EXTENSION},
    {L".m2ts", XP_FORMAT_MPEG2_BY_EXTENSION},
    {L".mmv", XP_FORMAT_MMV},
    {L".mp4", XP_FORMAT_MP4_BY_EXTENSION},
    {L".avi", XP_FORMAT_AVI_BY_EXTENSION},
    {L".wmv", XP_FORMAT_WMV},
    {L".modd", XP_FORMAT_METADATA_COMPANION},
    {L".rodd", XP_FORMAT_METADATA_COMPANION},
    {L".moff", XP_FORMAT_MOVIE_GROUP},
    {L".vmlp", XP_FORMAT_VMLP},
    {L".vmlt", XP_FORMAT_VMLT},
    {L".vmlf", XP_FORMAT_VMLF},
};

// ---- typing by content ----------------------------------------------------------------

// A ".jpg" whose maker note carries the variant entry (0x1000, UNDEFINED, first byte not
// 0) is the maker's own variant.
int ProbeJpeg(const XpString& path)
{
    XpImageIoJpeg reader;
    const XpSharedPtr<XpTiffTagManager> tree = reader.GetSharedTagTree(path);
    // A null tree counts as a plain JPEG, so the variant is reported only when the entry was
    // really found.
    return tree && tree->IsMakerTag4096Set() ? XP_FORMAT_JPEG_MAKER_VARIANT : XP_FORMAT_JPEG;
}

// A version other than these three gives XP_FORMAT_ANY_MOVIE, although the extension alone would
// have given a still id.
int ProbeQrw(const XpString& path)
{
    switch (XpImageIoVRFGetFormatVersion(path))
    {
    case 0x0100:
        return XP_FORMAT_QRW_0100;
    case 0x0300:
        return XP_FORMAT_QRW_0300;
    case 0x0301:
        return XP_FORMAT_QRW_0301;
    default:
        return XP_FORMAT_ANY_MOVIE;
    }
}

// The reader's code is passed on unchanged. Still and animated GIFs have ids of different kinds,
// so the answer also decides whether FilterByPlugins treats the id as a still or as a movie.
int ProbeGif(const XpString& path)
{
    XpImageIoGIF reader;
    return reader.GetTypeCode(path);
}

// What Check does per extension: a fixed id, or a probe of the content.
struct ContentRule
{
    const wchar_t* extension;
    int id;
    // When set, it decides alone and `id` is not looked at; those rows hold 0 there.
    int (*probe)(const XpString& path);
};

// Has the same extensions as kByExtension. Only ".jpg" is probed for the maker's variant; ".jpeg"
// and ".jpe" are given the plain JPEG id without opening the file.
const ContentRule kByContent[] = {
    {L".jpg", 0, ProbeJpeg},
    {L".jpeg", XP_FORMAT_JPEG, nullptr},
    {L".jpe", XP_FORMAT_JPEG, nullptr},
    {L".thm", XP_FORMAT_THM, nullptr},
    {L".vr2", XP_FORMAT_VR2, nullptr},
    {L".vrf", XP_FORMAT_VRF, nullptr},
    {L".mrw", XP_FORMAT_MRW, nullptr},
    {L".tiff", XP_FORMAT_TIFF, nullptr},
    {L".tif", XP_FORMAT_TIFF, nullptr},
    {L".modd", XP_FORMAT_METADATA_COMPANION, nullptr},
    {L".rodd", XP_FORMAT_METADATA_COMPANION, nullptr},
    {L".moff", XP_FORMAT_MOVIE_GROUP, nullptr},
    {L".vmlp", XP_FORMAT_VMLP, nullptr},
    {L".vmlt", XP_FORMAT_VMLT, nullptr},
    {L".vmlf", XP_FORMAT_VMLF, nullptr},
    {L".m2p", XP_FORMAT_MPEG2_PROGRAM, nullptr},
    {L".mmv", XP_FORMAT_MMV, nullptr},
    {L".wmv", XP_FORMAT_WMV, nullptr},
    {L".qrw", 0, ProbeQrw},
    {L".gif", 0, ProbeGif},
    {L".mpg", 0, XpMpegPackGetType},
    {L".mpeg", 0, XpMpegPackGetType},
    {L".m2t", 0, XpTransportStreamGetType},
    {L".mts", 0, XpTransportStreamGetType},
    {L".m2ts", 0, XpTransportStreamGetType},
    {L".mp4", 0, XpMp4GetType},
    {L".avi", 0, XpAviGetType},
};

// ---- supported ids ----------------------------------------------------------------------

const int kSupportedCandidates[] = {
    XP_FORMAT_JPEG,          XP_FORMAT_JPEG_MAKER_VARIANT,
    XP_FORMAT_JPEG_VARIANT3, XP_FORMAT_JPEG_VARIANT4,
    XP_FORMAT_TIFF,          XP_FORMAT_VRF,
    XP_FORMAT_VR2,           XP_FORMAT_QRW_0100,
    XP_FORMAT_QRW_0300,      XP_FORMAT_QRW_0301,
    XP_FORMAT_GIF,           XP_FORMAT_MPEG1_SYSTEM,
    XP_FORMAT_MPEG2_PROGRAM, XP_FORMAT_MPEG2_TS_TSHV,
    XP_FORMAT_MMV,           XP_FORMAT_MPEG2_TS_HDMV,
    XP_FORMAT_MP4_VISUAL,    XP_FORMAT_MP4_AVC,
    XP_FORMAT_AVI_DV,        XP_FORMAT_AVI_MJPEG,
    XP_FORMAT_WMV,           XP_FORMAT_GIF_ANIMATED,
};

// Stills the system reads itself; MRW is detected but never offered.
const int kStillIds[] = {
    XP_FORMAT_JPEG,          XP_FORMAT_JPEG_MAKER_VARIANT,
    XP_FORMAT_JPEG_VARIANT3, XP_FORMAT_JPEG_VARIANT4,
    XP_FORMAT_TIFF,          XP_FORMAT_GIF,
    XP_FORMAT_VRF,           XP_FORMAT_VR2,
    XP_FORMAT_QRW_0100,      XP_FORMAT_QRW_0300,
    XP_FORMAT_QRW_0301,
};

// Movies offered when a plug-in supports them.
const int kMovieIds[] = {
    XP_FORMAT_GIF_ANIMATED,  XP_FORMAT_AVI_DV,        XP_FORMAT_AVI_MJPEG,     XP_FORMAT_WMV,
    XP_FORMAT_MPEG1_SYSTEM,  XP_FORMAT_MPEG2_PROGRAM, XP_FORMAT_MPEG2_TS_TSHV, XP_FORMAT_MMV,
    XP_FORMAT_MPEG2_TS_HDMV, XP_FORMAT_MP4_VISUAL,    XP_FORMAT_MP4_AVC,
};

// Takes the array by reference so that its length is deduced and lists of different lengths can be
// passed.
template <size_t N> bool Holds(const int (&ids)[N], int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

} // namespace

int XpFormatChecker::GetTypeByExtension(const XpString& path)
{
    const XpString extension = XpPathGetExtension(path);
    if (extension.IsEmpty())
        return XP_FORMAT_ANY_MOVIE;
    for (const ExtensionId& entry : kByExtension)
    {
        if (extension.CompareNoCase(entry.extension) == 0)
            return entry.id;
    }
    return XP_FORMAT_ANY_MOVIE;
}

int XpFormatChecker::GetTypeOfPath(const XpString& path)
{
    // The folder test comes first, so a folder named "trip.jpg" is typed as a folder and not as a
    // picture.
    if (XpGetPathStatus(path).IsFolder())
        return XP_FORMAT_FOLDER;
    return GetTypeByExtension(path);
}

int XpFormatChecker::Check(const XpString& path)
{
    // Only the folder answer is used here. An id from the extension is dropped, because kByContent
    // gives the more exact one below.
    if (GetTypeOfPath(path) == XP_FORMAT_FOLDER)
        return XP_FORMAT_FOLDER;
    const XpString extension = XpPathGetExtension(path);
    if (extension.IsEmpty())
        return XP_FORMAT_ANY_MOVIE;
    for (const ContentRule& rule : kByContent)
    {
        // "a.JPG" runs ProbeJpeg, while "a.TIF" returns XP_FORMAT_TIFF at once.
        if (extension.CompareNoCase(rule.extension) == 0)
            return rule.probe != nullptr ? rule.probe(path) : rule.id;
    }
    return XP_FORMAT_ANY_MOVIE;
}

void XpFormatChecker::GetSupportedTypes(std::vector<int>* out, const XpString& pluginFolder)
{
    // The result has the order of kSupportedCandidates, since the filter keeps the order of its
    // input.
    FilterByPlugins(
        pluginFolder,
        std::vector<int>(std::begin(kSupportedCandidates), std::end(kSupportedCandidates)), out);
}

void XpFormatChecker::FilterByPlugins(const XpString& pluginFolder,
                                      const std::vector<int>& candidates, std::vector<int>* out)
{
    // `candidates` is read after this, so it must not be the same vector as `out`: the clear would
    // empty it and nothing would be offered.
    out->clear();
    // Lives for this call only: the plug-ins are loaded at the first movie id (by the
    // first question) and freed when it ends.
    _XpMoviePluginManager_Win plugins(pluginFolder);
    for (int id : candidates)
    {
        // The order of the tests matters. A still id is accepted without touching the plug-ins,
        // and an id in neither list, such as XP_FORMAT_MRW or one that comes from the extension
        // alone, is dropped without asking them. A list of stills therefore never causes the
        // plug-ins to load. An id given twice is kept twice.
        if (Holds(kStillIds, id) || (Holds(kMovieIds, id) && plugins.IsSupportedType(id)))
            out->push_back(id);
    }
}
