/*
 * Drives one worker thread whose wait is a poll on an eventfd, so the same call serves as the
 * interval timer and as the stop signal. Start empties the eventfd, runs Prepare on the calling
 * thread and launches WorkerEntry, which enters the subclass's Run. Run is expected to loop on
 * WaitTick or WaitForWake and return once told to stop. Stop raises the eventfd and joins, and the
 * signal stays raised until the next Start.
 */
#include "foundation/XpAbstractWatchDog.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "foundation/XpThread.h"

namespace
{

constexpr int kDefaultIntervalMs = 2000;
// A shorter interval would make the worker spin: every wait is at least this long.
constexpr int kShortestWaitMs = 10;

} // namespace

XpAbstractWatchDog::XpAbstractWatchDog() : stopSignal_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    SetInterval(kDefaultIntervalMs);
}

XpAbstractWatchDog::~XpAbstractWatchDog()
{
    if (worker_.IsStarted())
        Stop();
    // Closed only after the join above, because the worker polls this descriptor.
    if (stopSignal_ >= 0)
        ::close(stopSignal_);
}

XpError XpAbstractWatchDog::SetInterval(int milliseconds)
{
    interval_ = milliseconds;
    return XP_S_OK;
}

int XpAbstractWatchDog::GetInterval() const
{
    return interval_;
}

XpError XpAbstractWatchDog::Start()
{
    if (worker_.IsStarted())
        return XP_E_INVALID_STATE;
    if (stopSignal_ < 0)
        return XP_E_OUT_OF_MEMORY;
    // Waiting does not consume the signal, so one left by an earlier Stop would end the new worker
    // at its first wait.
    DrainStopSignal();
    const XpError prepared = Prepare();
    if (XpFailed(prepared))
        return prepared;
    if (!worker_.Start(&XpAbstractWatchDog::WorkerEntry, this))
        return XP_E_OUT_OF_MEMORY;
    if (lowerPriority_)
        worker_.LowerPriority(); // a refusal leaves the worker at the normal priority
    return XP_S_OK;
}

XpError XpAbstractWatchDog::Stop()
{
    if (!worker_.IsStarted())
        return XP_E_INVALID_STATE;
    const uint64_t one = 1;
    while (::write(stopSignal_, &one, sizeof(one)) < 0 && errno == EINTR)
    {
    }
    worker_.Join();
    return XP_S_OK;
}

bool XpAbstractWatchDog::WaitTick()
{
    return WaitForWake(-1, 0) == Wake::Interval;
}

XpError XpAbstractWatchDog::Prepare()
{
    return XP_S_OK;
}

XpAbstractWatchDog::Wake XpAbstractWatchDog::WaitForWake(int descriptor, short events)
{
    pollfd watched[2] = {{stopSignal_, POLLIN, 0}, {descriptor, events, 0}};
    nfds_t count = descriptor >= 0 ? 2 : 1;
    // An interval of 0 or -5 becomes 10, while 2000 stays 2000. A negative timeout would make poll
    // wait without limit.
    const int timeout = GetInterval() > kShortestWaitMs ? GetInterval() : kShortestWaitMs;
    int ready;
    do
    {
        ready = ::poll(watched, count, timeout);
        // A descriptor that is no longer valid would wake every poll at once: wait
        // without it.
        const bool stopped = (watched[0].revents & POLLIN) != 0;
        if (ready > 0 && count == 2 && (watched[1].revents & POLLNVAL) != 0 && !stopped)
        {
            count = 1;
            // Poses as an interrupted call so that the loop polls again, now with the stop signal
            // alone and a full timeout.
            ready = -1;
            errno = EINTR;
        }
    } while (ready < 0 && errno == EINTR);
    // Stop is tested first, so it wins over a descriptor that is ready at the same moment. A poll
    // failure other than an interruption also ends the worker instead of letting it spin.
    if (ready < 0 || (watched[0].revents & POLLIN) != 0)
        return Wake::Stop;
    if (ready > 0 && count == 2 && watched[1].revents != 0)
        return Wake::Descriptor;
    return Wake::Interval;
}

int XpAbstractWatchDog::WorkerEntry(void* watchDog)
{
    if (watchDog == nullptr)
        return XP_E_INVALID_ARG;
    return static_cast<XpAbstractWatchDog*>(watchDog)->Run();
}

void XpAbstractWatchDog::DrainStopSignal()
{
    uint64_t value = 0;
    // The eventfd is non-blocking, so the loop ends with a failed read once the counter is zero.
    while (::read(stopSignal_, &value, sizeof(value)) > 0)
    {
    }
}
