#pragma once
// Format ids and the quick typing of a path by its extension. The top byte of an id
// gives the kind: 0x10 still image, 0x20 movie, 0x80 companion file or folder;
// 0x01000000 alone means a movie of any kind and is also the answer for anything not
// recognised. Ids whose low byte is 00 come from the extension alone.

#include <cstdint>
#include <vector>

#include "foundation/XpString.h"

enum XpFormatId : int32_t
{
    XP_FORMAT_ANY_MOVIE = 0x01000000,
    XP_FORMAT_JPEG_BY_EXTENSION = 0x10000100,
    XP_FORMAT_JPEG = 0x10000101,
    XP_FORMAT_JPEG_MAKER_VARIANT = 0x10000102,
    XP_FORMAT_JPEG_VARIANT3 = 0x10000103,
    XP_FORMAT_JPEG_VARIANT4 = 0x10000104,
    XP_FORMAT_THM = 0x10000105,
    XP_FORMAT_TIFF = 0x10000201,
    XP_FORMAT_GIF = 0x10000301,
    XP_FORMAT_VRF = 0x10010401,
    XP_FORMAT_VR2 = 0x10010402,
    XP_FORMAT_MRW = 0x10020401,
    XP_FORMAT_QRW_BY_EXTENSION = 0x10030400,
    XP_FORMAT_QRW_0100 = 0x10030401,
    XP_FORMAT_QRW_0300 = 0x10030402,
    XP_FORMAT_QRW_0301 = 0x10030403,
    XP_FORMAT_GIF_ANIMATED = 0x20000301,
    XP_FORMAT_MPEG_BY_EXTENSION = 0x20001100,
    XP_FORMAT_MPEG1_SYSTEM = 0x20011101,
    XP_FORMAT_MPEG2_BY_EXTENSION = 0x20021100,
    XP_FORMAT_MPEG2_PROGRAM = 0x20021101,
    XP_FORMAT_MPEG2_TS_TSHV = 0x20021102,
    XP_FORMAT_MMV = 0x20021103,
    XP_FORMAT_MPEG2_TS_HDMV = 0x20021104,
    XP_FORMAT_AVI_BY_EXTENSION = 0x20001200,
    XP_FORMAT_AVI_DV = 0x20001202,
    XP_FORMAT_AVI_MJPEG = 0x20001203,
    XP_FORMAT_WMV = 0x20001301,
    XP_FORMAT_MP4_BY_EXTENSION = 0x20031100,
    XP_FORMAT_MP4_VISUAL = 0x20031101,
    XP_FORMAT_MP4_AVC = 0x20031102,
    XP_FORMAT_FOLDER = int32_t(0x80000001),
    XP_FORMAT_METADATA_COMPANION = int32_t(0x80000002),
    XP_FORMAT_MOVIE_GROUP = int32_t(0x80000003),
    XP_FORMAT_VMLP = int32_t(0x80000004),
    XP_FORMAT_VMLT = int32_t(0x80003101),
    XP_FORMAT_VMLF = int32_t(0x80003102),
};

class XpFormatChecker
{
public:
    XpFormatChecker() = delete;
    virtual ~XpFormatChecker() = default;

    // The id from the extension alone (case ignored); no file access.
    static int GetTypeByExtension(const XpString& path);
    // XP_FORMAT_FOLDER for an existing folder, else GetTypeByExtension.
    static int GetTypeOfPath(const XpString& path);

    // The id from the extension and, for ".jpg", ".qrw", ".gif" and the movie containers,
    // from the content; XP_FORMAT_FOLDER for an existing folder. Never fails: a file that
    // cannot be read gives what its extension alone says, or XP_FORMAT_ANY_MOVIE where
    // the content decides. Safe on several threads at once.
    static int Check(const XpString& path);
    // The ids offered as supported: the still ids and the movie ids that a plug-in in the
    // folder supports, in a fixed order.
    static void GetSupportedTypes(std::vector<int>* out, const XpString& pluginFolder);
    // Clears `out`, then keeps in order every still candidate that the system reads and
    // every movie candidate that a plug-in of the folder supports. The plug-ins are
    // loaded at the first movie candidate and freed before returning.
    static void FilterByPlugins(const XpString& pluginFolder, const std::vector<int>& candidates,
                                std::vector<int>* out);
};
