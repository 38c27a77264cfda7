#pragma once

namespace Cartela::Map::LogTrack
{

// Told by a track's point set when the caller says its points are complete.
class IStorageMonitor
{
public:
    virtual ~IStorageMonitor() = default;
    virtual void OnStorageChanged() = 0;
};

} // namespace Cartela::Map::LogTrack
