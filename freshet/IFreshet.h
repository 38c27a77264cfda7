#pragma once

#include <cstdint>
#include <string>

class IConnector;
class IUpdateEvent;

class IFreshet
{
public:
    virtual ~IFreshet() = default;
    // Runs one template update against the server address and returns when it has
    // ended: 0 when the run took place (whatever its result), 1 when the address was
    // unusable or the server could not be reached. A null connector returns 0 at once.
    virtual int32_t StartUpdate(const std::wstring& serverUrl, IConnector* connector) = 0;
    virtual void AddListener(IUpdateEvent* listener) = 0;
    virtual void RemoveListener(IUpdateEvent* listener) = 0;
    // Stops a running update from another thread; the installed templates stay. An
    // engine that was cancelled is released, not used again.
    virtual void Cancel() = 0;
    virtual void Release() = 0;
    // Blocks until no StartUpdate is running.
    virtual void Wait() = 0;
    // The longest a run may take, in seconds, for the runs that start after the call;
    // at that limit its download ends as failed. 0 or less: the engine's own limit.
    virtual void SetTimeLimit(int32_t seconds) = 0;
};
