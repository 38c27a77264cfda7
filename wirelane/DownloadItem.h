#pragma once
// One file to fetch: its object path on the connected server (starting with '/') and
// the local file it ends up in. Missing folders of the local path are created.

#include <string>

class IDownloadEvent;

struct DownloadItem
{
    IDownloadEvent* sink = nullptr;
    std::wstring remotePath;
    std::wstring localPath;
};
