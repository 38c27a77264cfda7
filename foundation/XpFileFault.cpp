/*
 * Keeps a process-wide list of hooks and asks them, oldest first, whether a guarded call must
 * fail. An XpFileFault puts itself on the list when constructed and takes itself off when
 * destroyed, and XpFileFaultCheck stops at the first hook that names an errno. One mutex covers
 * changes and walks, while the atomic count lets the check return without locking when the list is
 * empty.
 */
#include "foundation/XpFileFault.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{

struct HookRegistry
{
    std::mutex lock;
    std::vector<IXpFileFaultHook*> hooks;
    std::atomic<int> count{0};
};

HookRegistry& Registry()
{
    static HookRegistry registry;
    return registry;
}

} // namespace

void XpInstallFileFaultHook(IXpFileFaultHook* hook)
{
    HookRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.hooks.push_back(hook);
    registry.count.store(static_cast<int>(registry.hooks.size()));
}

void XpRemoveFileFaultHook(IXpFileFaultHook* hook)
{
    HookRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto& hooks = registry.hooks;
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
    registry.count.store(static_cast<int>(hooks.size()));
}

int XpFileFaultCheck(XpFileCall call, const char* path)
{
    HookRegistry& registry = Registry();
    if (registry.count.load() == 0)
        return 0;
    std::lock_guard<std::mutex> guard(registry.lock);
    for (IXpFileFaultHook* hook : registry.hooks)
    {
        // The hook runs with the registry lock held, so it must not install or remove hooks or
        // make a guarded call itself.
        const int failure = hook->ErrnoFor(call, path != nullptr ? path : "");
        if (failure != 0)
        {
            errno = failure;
            return failure;
        }
    }
    return 0;
}

XpFileFault::XpFileFault(XpFileCall call, int errnoValue, const XpString& pathPart, int skip)
    : call_(call), errno_(errnoValue), pathPart_(pathPart.ToNarrow().GetString()), skip_(skip)
{
    XpInstallFileFaultHook(this);
}

XpFileFault::~XpFileFault()
{
    XpRemoveFileFaultHook(this);
}

int XpFileFault::ErrnoFor(XpFileCall call, const char* path)
{
    if (call != call_)
        return 0;
    if (!pathPart_.empty() && std::strstr(path, pathPart_.c_str()) == nullptr)
        return 0;
    if (skip_.load() > 0)
    {
        // Testing and subtracting are two steps; the registry lock held by XpFileFaultCheck keeps
        // them together across threads.
        skip_.fetch_sub(1);
        return 0;
    }
    hits_.fetch_add(1);
    return errno_;
}
