#pragma once
// Adds a list of files to the content list (format detection, reading, matching) on a
// worker thread and returns once the add has ended. A short add only waits, with the
// busy cursor and the windows still painting (but taking no input); one that is still running after
// a moment shows a progress dialog
// ("done / total" and a bar) with a Cancel button, and the window keeps painting the
// rows as they are listed. Cancel stops the add after the file being read; what was
// listed stays.
#include <vector>

#include "foundation/XpString.h"

class IContentProvider;
class wxWindow;

class DlgProgressCalc
{
public:
    // How long an add may run before its progress dialog is shown.
    static constexpr int kShowDelayMs = 300;

    explicit DlgProgressCalc(wxWindow* parent) : parent_(parent) {}

    void SetFiles(IContentProvider* provider, const std::vector<XpString>& files);
    // Returns once the add has ended (every file added and matched, unless cancelled);
    // false (nothing added) when no provider is set or the worker cannot start.
    bool Run();

private:
    wxWindow* parent_;
    IContentProvider* provider_ = nullptr;
    std::vector<XpString> files_;
};
