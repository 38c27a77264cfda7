#include "cartela/ScriptBatch.h"

namespace Cartela::Map::MapView
{

bool ScriptBatch::Add(const std::string& script)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const bool first = m_pending.empty();
    // A line of its own: a call that lacks its closing ';' cannot run into the next.
    m_pending += script;
    m_pending += '\n';
    return first;
}

std::string ScriptBatch::Take()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::string taken;
    taken.swap(m_pending);
    return taken;
}

bool ScriptBatch::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pending.empty();
}

} // namespace Cartela::Map::MapView
