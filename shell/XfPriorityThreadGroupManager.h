#pragma once
// The framework's list of prioritised thread groups. The program creates no group; the
// manager exists with the framework object and owns whatever is added until it goes.

#include <memory>
#include <mutex>
#include <vector>

#include "shell/XfPriorityThreadGroup.h"

class XfPriorityThreadGroupManager
{
public:
    XfPriorityThreadGroupManager() = default;
    virtual ~XfPriorityThreadGroupManager() = default;
    XfPriorityThreadGroupManager(const XfPriorityThreadGroupManager&) = delete;
    XfPriorityThreadGroupManager& operator=(const XfPriorityThreadGroupManager&) = delete;

    void Add(std::unique_ptr<XfPriorityThreadGroup> group)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        groups_.push_back(std::move(group));
    }

private:
    std::vector<std::unique_ptr<XfPriorityThreadGroup>> groups_;
    std::mutex mutex_;
};
