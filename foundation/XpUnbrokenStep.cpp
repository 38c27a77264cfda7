/*
 * Counts the steps under way in one process-wide record, which EndAll closes for good. Beginning,
 * ending and closing take the same mutex, so a step is either counted before the closing and
 * waited for, or refused.
 */
#include "foundation/XpUnbrokenStep.h"

#include <condition_variable>
#include <mutex>

namespace
{

struct Steps
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool closed = false;
};

// Never destroyed: a step may end on a writer thread while the process exits.
Steps& AllSteps()
{
    static Steps* steps = new Steps;
    return *steps;
}

} // namespace

XpUnbrokenStep::XpUnbrokenStep()
{
    Steps& steps = AllSteps();
    std::lock_guard<std::mutex> lock(steps.mutex);
    began_ = !steps.closed;
    if (began_)
        ++steps.running;
}

XpUnbrokenStep::~XpUnbrokenStep()
{
    // A refused step was never counted, so it must not lower the count.
    if (!began_)
        return;
    Steps& steps = AllSteps();
    std::lock_guard<std::mutex> lock(steps.mutex);
    if (--steps.running == 0)
        steps.ended.notify_all();
}

bool XpUnbrokenStep::EndAll(std::chrono::milliseconds bound)
{
    Steps& steps = AllSteps();
    std::unique_lock<std::mutex> lock(steps.mutex);
    steps.closed = true;
    return steps.ended.wait_for(lock, bound, [&steps] { return steps.running == 0; });
}
