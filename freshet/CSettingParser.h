#pragma once
// Splits the update server's address into what the connector needs (scheme, host,
// port) and the object path under which the file list and the templates lie.

#include <cstdint>

#include "foundation/XpString.h"
#include "wirelane/ConnectSettings.h"
#include "wirelane/DownloadItem.h"

class CSettingParser
{
public:
    static constexpr const wchar_t* kListFileName = L"TemplateFileList.xml";

    // 0; 4 for an empty or unusable address; 1 when the work folder is unavailable. On
    // success serverUrl becomes the object path, and listItem the list's download item
    // (remote: object path + list name, joined as they stand).
    static int32_t AnalysisURL(XpString& serverUrl, ConnectSettings* settings,
                               DownloadItem* listItem);
    // The work folder followed by the file-name part of the remote path.
    static bool GetTargetPath(const XpString& remotePath, XpString* localPath);

    // scheme://[user@]host[:port][/object]: http and https only, "/" when no object is
    // written, the scheme's port when none is.
    static bool SplitUrl(const XpString& url, XpString* scheme, XpString* host, int32_t* port,
                         XpString* object);
};
