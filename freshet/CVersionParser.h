#pragma once
// The two versions a run compares: the one named by the downloaded file list, and the
// installed one in "Template/Version.txt".

#include <vector>

#include "foundation/XpString.h"
#include "wirelane/DownloadItem.h"

class CVersionParser
{
public:
    // Parses the list into one item per file (remote path: the object path without its
    // trailing '/', then the list's path) and its version. 0, or 1 when the list does
    // not parse, names no file or no version.
    static int ReadUpdateList(const XpString& listPath, const XpString& objectPath,
                              std::vector<DownloadItem>* items, XpString* version);
    // 0 with the installed version, 3 when there is none (no or empty file), 1 when the
    // file cannot be read.
    static int GetLocalVersionNo(XpString* version);
};
