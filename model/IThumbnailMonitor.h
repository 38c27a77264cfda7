#pragma once

// Told after a thumbnail load was tried, whether or not it loaded, on the handler that
// ran the load.
class IThumbnailMonitor
{
public:
    virtual ~IThumbnailMonitor() = default;
    virtual void OnThumbnailLoaded(int contentId) = 0;
};
