#pragma once
// The framework's transaction list. The program opens no transaction; the manager exists
// with the framework object and holds whatever is added until it goes.

#include "foundation/XpSharedPtr.h"
#include "shell/XfSharedList.h"
#include "shell/XfTransaction.h"

class XfTransactionManager
{
public:
    XfTransactionManager() = default;
    virtual ~XfTransactionManager() = default;
    XfTransactionManager(const XfTransactionManager&) = delete;
    XfTransactionManager& operator=(const XfTransactionManager&) = delete;

    void Add(const XpSharedPtr<XfTransaction>& transaction) { transactions_.Add(transaction); }
    size_t GetCount() { return transactions_.GetCount(); }

private:
    XfSharedList<XfTransaction> transactions_;
};
