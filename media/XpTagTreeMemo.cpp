#include "media/XpTagTreeMemo.h"

#include <mutex>
#include <vector>

#include "media/XpTiffTagManager.h"

namespace
{

struct Kept
{
    std::string key;
    XpSharedPtr<XpTiffTagManager> tree;
    XpError error = XP_S_OK;
};

std::mutex g_lock;
std::vector<Kept> g_kept;
size_t g_next = 0; // once all places are taken, the oldest kept tree gives its place

} // namespace

XpSharedPtr<XpTiffTagManager> XpTagTreeMemo::Get(const std::string& key, const Loader& load,
                                                 XpError* error)
{
    if (!key.empty())
    {
        std::lock_guard<std::mutex> lock(g_lock);
        for (const Kept& kept : g_kept)
        {
            if (kept.key == key)
            {
                *error = kept.error;
                return kept.tree;
            }
        }
    }
    // Parsed outside the lock: other threads' pictures do not wait for this one.
    XpSharedPtr<XpTiffTagManager> tree = load(error);
    if (key.empty())
        return tree;
    std::lock_guard<std::mutex> lock(g_lock);
    Kept kept{key, tree, *error};
    if (g_kept.size() < kCapacity)
    {
        g_kept.push_back(std::move(kept));
    }
    else
    {
        g_kept[g_next] = std::move(kept);
        g_next = (g_next + 1) % kCapacity;
    }
    return tree;
}
