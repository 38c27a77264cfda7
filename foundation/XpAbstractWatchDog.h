#pragma once
// A background worker that wakes at a fixed interval until it is stopped: the base of
// the volume watch dog. Start runs Run on a new thread (one step below the starter's
// priority); Stop signals the worker, waits for it to finish its current round and
// deletes it. Start and Stop are called from the owner's thread, never from the worker.
//
// A concrete watch dog must call Stop in its own destructor: by the time this base's
// destructor runs, the parts that Run uses are gone.

#include "foundation/XpError.h"
#include "foundation/XpOwnedThread.h"

class XpAbstractWatchDog
{
public:
    XpAbstractWatchDog();
    virtual ~XpAbstractWatchDog();
    XpAbstractWatchDog(const XpAbstractWatchDog&) = delete;
    XpAbstractWatchDog& operator=(const XpAbstractWatchDog&) = delete;

    // Milliseconds between two rounds.
    virtual XpError SetInterval(int milliseconds);
    virtual int GetInterval() const;
    // XP_E_INVALID_STATE when a worker runs already; XP_E_OUT_OF_MEMORY when no thread
    // can be started.
    virtual XpError Start();
    // XP_E_INVALID_STATE when no worker runs.
    virtual XpError Stop();

    bool IsRunning() const { return worker_.IsStarted(); }

protected:
    // The worker's loop; returns when WaitTick says stop.
    virtual int Run() = 0;
    // Waits for the next round: true when one is due, false when the watch dog stops.
    virtual bool WaitTick();
    // Called by Start on the starting thread before the worker runs, so that whatever
    // changes after Start returns is seen by the worker. A failure stops the start.
    virtual XpError Prepare();

    enum class Wake
    {
        Interval,
        Descriptor,
        Stop
    };
    // Waits up to the interval for the stop signal or, when descriptor is not -1, for
    // the descriptor to report one of `events` (poll(2) events).
    Wake WaitForWake(int descriptor, short events);

private:
    static int WorkerEntry(void* watchDog);
    void DrainStopSignal();

    bool lowerPriority_ = true;
    int interval_ = 0;
    XpOwnedThread worker_;
    int stopSignal_ = -1; // an eventfd: pollable together with what the watch dog watches
};
