#pragma once
// The command-line GPS-tag removal ("-RemoveGPS"): asks once, then removes the GPS
// directory of every listed JPEG file in place and hands the files it changed to the
// photo browser. Runs on the UI thread, with message boxes through the message queue's
// presenter (which tests replace).
#include "foundation/XpString.h"
#include <vector>

class GpsTagRemover
{
public:
    // owner: the starting program's window; boxes have no owner here, since a foreign
    // window cannot parent ours.
    GpsTagRemover(std::vector<XpString> files, uintptr_t owner);

    // True as soon as one listed file has GPS tags (in list order).
    bool HasGpsTags() const;
    // Asks and removes; the files whose tags went are returned for the caller's record.
    bool Run();
    const std::vector<XpString>& GetRemoved() const { return removed_; }

private:
    void RemoveAll();

    std::vector<XpString> files_;
    uintptr_t owner_;
    std::vector<XpString> removed_;
};
