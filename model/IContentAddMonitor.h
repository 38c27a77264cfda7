#pragma once

// Follows an add of many files and may stop it: told after every file (listed or not),
// on the adding thread. Returning false ends the add after that file; the files listed
// so far stay listed and the add ends as usual, with its end event.
class IContentAddMonitor
{
public:
    virtual ~IContentAddMonitor() = default;
    virtual bool OnContentFileDone(int done, int total) = 0;
};
