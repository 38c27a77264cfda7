#include "media/XpFormatChecker.h"

#include <sys/stat.h>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"

namespace {

struct ExtensionId {
    const wchar_t* extension;
    int id;
};

const ExtensionId kByExtension[] = {
    {L".jpg", XP_FORMAT_JPEG_BY_EXTENSION},  {L".jpeg", XP_FORMAT_JPEG_BY_EXTENSION},
    {L".jpe", XP_FORMAT_JPEG_BY_EXTENSION},  {L".thm", XP_FORMAT_THM},
    {L".vr2", XP_FORMAT_VR2},                {L".vrf", XP_FORMAT_VRF},
    {L".qrw", XP_FORMAT_QRW_BY_EXTENSION},   {L".mrw", XP_FORMAT_MRW},
    {L".tiff", XP_FORMAT_TIFF},              {L".tif", XP_FORMAT_TIFF},
    {L".gif", XP_FORMAT_GIF},                {L".mpg", XP_FORMAT_MPEG_BY_EXTENSION},
    {L".mpeg", XP_FORMAT_MPEG_BY_EXTENSION}, {L".m2p", XP_FORMAT_MPEG2_BY_EXTENSION},
    {L".m2t", XP_FORMAT_MPEG2_BY_EXTENSION}, {L".mts", XP_FORMAT_MPEG2_BY_EXTENSION},
    {L".m2ts", XP_FORMAT_MPEG2_BY_EXTENSION}, {L".mmv", XP_FORMAT_MMV},
    {L".mp4", XP_FORMAT_MP4_BY_EXTENSION},   {L".avi", XP_FORMAT_AVI_BY_EXTENSION},
    {L".wmv", XP_FORMAT_WMV},                {L".modd", XP_FORMAT_METADATA_COMPANION},
    {L".rodd", XP_FORMAT_METADATA_COMPANION}, {L".moff", XP_FORMAT_MOVIE_GROUP},
    {L".vmlp", XP_FORMAT_VMLP},              {L".vmlt", XP_FORMAT_VMLT},
    {L".vmlf", XP_FORMAT_VMLF},
};

}  // namespace

int XpFormatChecker::GetTypeByExtension(const XpString& path) {
    const XpString extension = XpPathGetExtension(path);
    if (extension.IsEmpty())
        return XP_FORMAT_ANY_MOVIE;
    for (const ExtensionId& entry : kByExtension) {
        if (extension.CompareNoCase(entry.extension) == 0)
            return entry.id;
    }
    return XP_FORMAT_ANY_MOVIE;
}

int XpFormatChecker::GetTypeOfPath(const XpString& path) {
    struct stat info {};
    if (XpFileSys::Stat(XpFileSys::Native(path), &info) == 0 && S_ISDIR(info.st_mode))
        return XP_FORMAT_FOLDER;
    return GetTypeByExtension(path);
}
