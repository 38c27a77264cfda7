#include "foundation/XpMultiLockOne.h"

XpMultiLockOne::XpMultiLockOne(XpSyncObject* wakeObject, XpComboSyncObject* first,
                               XpComboSyncObject* second)
    : XpMultiWaiterBase(wakeObject), m_objects{first, second}
{
    m_result = Acquire();
}

XpMultiLockOne::~XpMultiLockOne()
{
    if (m_unlockOnDestruction && m_acquired != nullptr)
        m_acquired->Unlock();
}

bool XpMultiLockOne::TryEach()
{
    for (int i = 0; i < static_cast<int>(m_objects.size()); ++i)
    {
        XpComboSyncObject* object = m_objects[i];
        if (object != nullptr && object->TimedLock(0) == XP_S_OK)
        {
            m_index = i;
            m_acquired = object;
            return true;
        }
    }
    return false;
}

XpError XpMultiLockOne::Acquire()
{
    m_acquired = nullptr;
    m_index = -1;
    if (m_wakeObject == nullptr)
        return XP_E_INVALID_HANDLE;
    for (XpComboSyncObject* object : m_objects)
    {
        if (object != nullptr)
            object->AddWaiter(this);
    }
    // Registration comes first, so a change between a failed try and the wait still
    // leaves a count on the wake object and the wait cannot sleep through it.
    int result = XP_S_OK;
    while (!TryEach())
    {
        result = m_wakeObject->Lock();
        if (result != XP_S_OK)
            break;
    }
    for (XpComboSyncObject* object : m_objects)
    {
        if (object != nullptr)
            object->RemoveWaiter(this);
    }
    return result;
}
