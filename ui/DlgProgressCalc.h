#pragma once
// Adds a list of files to the content list (format detection, reading, matching) on a
// worker thread while the calling UI thread waits for it. Nothing is shown but the busy
// cursor; the model's listeners post their window updates, which run after the add.
#include <vector>

#include "foundation/XpString.h"

class IContentProvider;
class wxWindow;

class DlgProgressCalc {
public:
    explicit DlgProgressCalc(wxWindow* parent) : parent_(parent) {}

    void SetFiles(IContentProvider* provider, const std::vector<XpString>& files);
    // Returns once every file has been added and matched; false (nothing added) when no
    // provider is set or the worker cannot start.
    bool Run();

private:
    wxWindow* parent_;
    IContentProvider* provider_ = nullptr;
    std::vector<XpString> files_;
};

// The worker's state: its own copy of the list.
class ContentAddJob {
public:
    ContentAddJob(IContentProvider* provider, std::vector<XpString> files)
        : provider_(provider), files_(std::move(files))
    {
    }
    bool Run();
    static int ThreadProc(void* argument);

private:
    IContentProvider* provider_;
    std::vector<XpString> files_;
};
