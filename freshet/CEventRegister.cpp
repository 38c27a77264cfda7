/*
 * Passes run and download events on to the registered listeners, each through Deliver and under
 * lock_. FireProgress also stores the phase, which CategoryOf later uses to sort error codes that
 * have no category of their own. Callbacks run with the lock held, so a slow listener delays other
 * threads that fire events or change the list.
 */
#include "freshet/CEventRegister.h"

#include <algorithm>

#include "foundation/XpSingleLock.h"
#include "freshet/IUpdateEvent.h"
#include "freshet/UpdateCodes.h"

template <typename Call> void CEventRegister::Deliver(Call call)
{
    // FireProgress and FireError already hold this lock when they get here, so it has to let its
    // own thread in again.
    XpSingleLock hold(&lock_);
    // A listener may remove itself (or another) while it is called.
    const std::vector<IUpdateEvent*> listeners = listeners_;
    // The loop runs over the copy, the search over the live list: if A removes B during its call,
    // B is skipped and C is still called. A listener added meanwhile waits for the next event.
    for (IUpdateEvent* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            call(listener);
}

void CEventRegister::AddListener(IUpdateEvent* listener)
{
    if (listener == nullptr)
        return;
    XpSingleLock hold(&lock_);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void CEventRegister::RemoveListener(IUpdateEvent* listener)
{
    if (listener == nullptr)
        return;
    XpSingleLock hold(&lock_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CEventRegister::FireUpdateStart(bool* cancelFlag)
{
    Deliver([&](IUpdateEvent* listener) { listener->OnUpdateStart(cancelFlag); });
}

void CEventRegister::FireUpdateEnd(int32_t result)
{
    Deliver([&](IUpdateEvent* listener) { listener->OnUpdateEnd(result); });
}

void CEventRegister::FireProgress(int32_t phase, int32_t value, bool* cancelFlag)
{
    XpSingleLock hold(&lock_);
    phase_ = phase;
    Deliver([&](IUpdateEvent* listener) { listener->OnUpdateProgress(phase, value, cancelFlag); });
}

void CEventRegister::FireDownloadComplete()
{
    Deliver([](IUpdateEvent* listener) { listener->OnDownloadComplete(); });
}

int32_t CEventRegister::CategoryOf(int32_t code)
{
    XpSingleLock hold(&lock_);
    switch (code)
    {
    case 35:
    case 68:
        return UPDATE_ERROR_BAD_SERVER_URL;
    case 50:
        return UPDATE_ERROR_CONNECTION;
    case 66:
    case 69:
    case 71:
        return UPDATE_ERROR_SERVER_COMMUNICATION;
    default:
        break;
    }
    // Codes not listed above are sorted by phase, so the same code can give a list error early in
    // a run and a template files error later.
    if (phase_ == UPDATE_PHASE_DOWNLOAD_LIST || phase_ == UPDATE_PHASE_ANALYSE_LIST)
        return UPDATE_ERROR_LIST;
    // A range test: it relies on the phase constants from downloading to replacing files being
    // numbered in order.
    if (phase_ >= UPDATE_PHASE_DOWNLOAD_FILES && phase_ <= UPDATE_PHASE_REPLACE_FILES)
        return UPDATE_ERROR_TEMPLATE_FILES;
    return UPDATE_ERROR_OTHER;
}

void CEventRegister::FireError(int32_t code)
{
    XpSingleLock hold(&lock_);
    const int32_t category = CategoryOf(code);
    Deliver([&](IUpdateEvent* listener) { listener->OnUpdateError(category); });
}

void CEventRegister::OnProgress(int32_t value, int32_t, bool* cancel)
{
    *cancel = cancelAnswer_;
    // Listeners get the library's own flag, so one that sets it changes the answer written above.
    FireProgress(UPDATE_PHASE_TRANSFER, value, cancel);
}

void CEventRegister::QueryCancel(int32_t, bool* cancel)
{
    *cancel = cancelAnswer_;
}
