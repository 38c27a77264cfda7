/*
 * Passes the content id of a loaded thumbnail to the registered listeners.
 */
#include "model/ThumbnailMonitorSet.h"

void ThumbnailMonitorSet::FireThumbnailLoaded(int contentId)
{
    listeners_.Fire([&](IThumbnailMonitor* l) { l->OnThumbnailLoaded(contentId); });
}
