#pragma once

#include <mutex>
#include <string>

namespace Cartela::Map::MapView
{

// Page calls waiting for their one evaluation. A burst of marker and track commands
// (thousands while pictures are added or a camera time is shifted) costs the browser one
// evaluation instead of one per call: each evaluation crosses to the web process and
// back. Calls come from any thread and run in the order they were added.
class ScriptBatch
{
public:
    // True when the call starts a new batch: its caller arranges the one flush.
    bool Add(const std::string& script);
    // Every call added since the last Take, in order, as one script; empty when none.
    std::string Take();
    bool IsEmpty() const;

private:
    mutable std::mutex lock_;
    std::string pending_;
};

} // namespace Cartela::Map::MapView
