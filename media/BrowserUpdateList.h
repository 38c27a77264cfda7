#pragma once
// The hand-off of changed files to the family's photo browser: a contents list written
// into the family's import folder, and the browser started with it ("/w" and the list's
// path) without waiting. After positions were written each file goes with its capture
// time ("Update" = "SetMainFileOnly"); after GPS tags were removed the files go alone
// ("GPSUpdate"). Nothing is reported to the caller: the browser is an outside program,
// and where none is installed nothing is written and nothing is started.
//
// A list object is used by one thread. Each list file is created exclusively, so two
// hand-offs at the same moment, from any process, get different files.

#include <vector>

#include "foundation/XpString.h"

class BrowserUpdateList
{
public:
    BrowserUpdateList();
    ~BrowserUpdateList();
    BrowserUpdateList(const BrowserUpdateList&) = delete;
    BrowserUpdateList& operator=(const BrowserUpdateList&) = delete;

    // A changed file with its capture time as a day number.
    void Add(const XpString& path, double captureTime);
    // A file whose GPS tags were removed.
    void AddPath(const XpString& path);

    // The change hand-off of the dated files; nothing happens without any. The dated
    // files are forgotten once a browser was found.
    void NotifyUpdate();
    // The GPS-removal hand-off of the plain paths, also when there are none.
    void NotifyGPSUpdate();

    size_t GetDatedCount() const { return dated_.size(); }
    size_t GetPathCount() const { return paths_.size(); }

private:
    struct Dated
    {
        XpString path;
        double captureTime;
    };

    std::vector<XpString> paths_;
    std::vector<Dated> dated_;
};

// The browser program's path from the machine's "Software/Vemo Corporation/Lumenade/
// Browser" key, else "KVXBrowser" in the program folder.
XpString GetBrowserExePath();
// The path of a new, empty list file "<number>.xml" in the import folder (created with
// its missing levels), or empty when none can be made.
XpString BrowserImportDataPath();
