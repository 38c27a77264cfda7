#pragma once
// A list of shared framework objects under its own lock, for the holders that any thread
// may add to: the transaction manager's transactions, a transaction's objects. What is
// added lives at least as long as the list.

#include <mutex>
#include <vector>

#include "foundation/XpSharedPtr.h"

template <class T> class XfSharedList
{
public:
    void Add(const XpSharedPtr<T>& object)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        objects_.push_back(object);
    }
    size_t GetCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return objects_.size();
    }

private:
    std::vector<XpSharedPtr<T>> objects_;
    std::mutex mutex_;
};
