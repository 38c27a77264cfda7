#pragma once
// The framework's transaction list. The program opens no transaction; the manager exists
// with the framework object and holds whatever is added until it goes.

#include <mutex>
#include <vector>

#include "foundation/XpSharedPtr.h"
#include "shell/XfObject.h"

class XfTransactionManager
{
public:
    XfTransactionManager() = default;
    virtual ~XfTransactionManager() = default;
    XfTransactionManager(const XfTransactionManager&) = delete;
    XfTransactionManager& operator=(const XfTransactionManager&) = delete;

    void Add(const XpSharedPtr<XfObject>& transaction)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        transactions_.push_back(transaction);
    }
    size_t GetCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return transactions_.size();
    }

private:
    std::vector<XpSharedPtr<XfObject>> transactions_;
    std::mutex mutex_;
};
