#pragma once

// Scoped lock over any sync object: locks on construction, unlocks on destruction, but
// only when the lock succeeded. A null object makes it do nothing.

#include "foundation/XpSyncObject.h"

class XpSingleLock
{
public:
    explicit XpSingleLock(XpSyncObject* object) : m_object(object)
    {
        if (m_object != nullptr)
            m_result = m_object->Lock();
    }

    virtual ~XpSingleLock()
    {
        if (m_object != nullptr && m_result == XP_S_OK)
            m_object->Unlock();
    }

    XpSingleLock(const XpSingleLock&) = delete;
    XpSingleLock& operator=(const XpSingleLock&) = delete;

    // The result of the Lock call (0 also when there is no object).
    int GetResult() const { return m_result; }

private:
    XpSyncObject* m_object;
    int m_result = XP_S_OK;
};
