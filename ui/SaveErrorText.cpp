#include "ui/SaveErrorText.h"

#include "shell/XfStrings.h"

XpString SaveErrorText(XpError result, const XpString& path)
{
    switch (result)
    {
    case XP_E_DISK_FULL:
        return XfGetString(XpFileErrorTextKey(result));
    case XP_E_FILE_NOT_FOUND:
    case XP_E_IO_DEVICE:
    case XP_E_NOT_SAME_DEVICE:
        return XfFormatString(XpFileErrorTextKey(result), path);
    default:
        return XfFormatString(L"Errors/Normal/021FailedSavingPosition", path);
    }
}
