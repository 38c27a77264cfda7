#pragma once

#include "foundation/XpListenerSet.h"
#include "model/IThumbnailMonitor.h"

// The image list's thumbnail listeners, lent to the detail dialog and to every
// thumbnail load.
class ThumbnailMonitorSet
{
public:
    void Add(IThumbnailMonitor* listener) { listeners_.Add(listener); }
    void Remove(IThumbnailMonitor* listener) { listeners_.Remove(listener); }
    int GetCount() const { return listeners_.GetCount(); }

    void FireThumbnailLoaded(int contentId);

private:
    XpListenerSet<IThumbnailMonitor> listeners_;
};
