/*
 * Decides by an explicit list which format ids can be written; an id that is not listed, such as a
 * newly added one, is refused.
 */
#include "model/WritableFormat.h"

#include "media/XpFormatChecker.h"

bool IsWritableFormat(int formatId)
{
    switch (formatId)
    {
    case XP_FORMAT_JPEG:
    case XP_FORMAT_JPEG_MAKER_VARIANT:
    case XP_FORMAT_JPEG_VARIANT3:
    case XP_FORMAT_JPEG_VARIANT4:
    case XP_FORMAT_VRF:
    case XP_FORMAT_VR2:
    case XP_FORMAT_QRW_0100:
    case XP_FORMAT_QRW_0300:
    case XP_FORMAT_QRW_0301:
        return true;
    default:
        return false;
    }
}
