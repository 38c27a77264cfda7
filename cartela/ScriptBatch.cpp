#include "cartela/ScriptBatch.h"

namespace Cartela::Map::MapView
{

bool ScriptBatch::Add(const std::string& script)
{
    std::lock_guard<std::mutex> lock(lock_);
    const bool first = pending_.empty();
    // A line of its own: a call that lacks its closing ';' cannot run into the next.
    pending_ += script;
    pending_ += '\n';
    return first;
}

std::string ScriptBatch::Take()
{
    std::lock_guard<std::mutex> lock(lock_);
    std::string taken;
    taken.swap(pending_);
    return taken;
}

bool ScriptBatch::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return pending_.empty();
}

} // namespace Cartela::Map::MapView
