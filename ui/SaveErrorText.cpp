#include "ui/SaveErrorText.h"

#include "shell/XfStrings.h"

namespace
{

XpString FailureText(XpError result, const XpString& path)
{
    switch (result)
    {
    case XP_E_DISK_FULL:
        // Each picture the full disk left without its position gets its own box; the
        // name says which one it was.
        return XfFormatString(L"Errors/Normal/024DiskFullWriting", path);
    case XP_E_FILE_NOT_FOUND:
    case XP_E_ACCESS_DENIED:
    case XP_E_IO_DEVICE:
    case XP_E_NOT_SAME_DEVICE:
        return XfFormatString(XpFileErrorTextKey(result), path);
    default:
        return XfFormatString(L"Errors/Normal/021FailedSavingPosition", path);
    }
}

} // namespace

// The picture writers refuse with these two codes where writing would move or change
// what the camera wrote: another maker's note or the data it reaches that must keep its
// place, tags that cannot be read whole, a rebuilt EXIF segment too large, a picture
// whose compressed data cannot be carried over whole or would not read back the same.
SaveErrorKind SaveErrorKindOf(XpError result)
{
    switch (result)
    {
    case XP_E_IMAGE_FAILED:
    case XP_E_IMAGE_DATA:
        return SaveErrorKind::KeptCameraData;
    case XP_E_SOURCE_CHANGED:
        return SaveErrorKind::ChangedMeanwhile;
    default:
        return SaveErrorKind::Failed;
    }
}

XpString SaveErrorText(XpError result, const XpString& path)
{
    switch (SaveErrorKindOf(result))
    {
    case SaveErrorKind::KeptCameraData:
        return XfFormatString(L"Errors/Normal/028CameraDataKept", path);
    case SaveErrorKind::ChangedMeanwhile:
        return XfFormatString(XpFileErrorTextKey(result), path);
    case SaveErrorKind::Failed:
        break;
    }
    return FailureText(result, path);
}
