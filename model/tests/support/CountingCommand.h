#pragma once

#include <atomic>
#include <functional>
#include <stdexcept>
#include <utility>

#include "foundation/XpThread.h"
#include "model/IFCommand.h"

// Counts what happens to commands, so a test can prove that every command was deleted
// exactly once, and which of them ran.
struct CommandCounters
{
    std::atomic<int> created{0};
    std::atomic<int> executed{0};
    std::atomic<int> destroyed{0};
};

// A command that counts its life and runs a test's work on the handler thread. The
// thread it ran on is left in *ranOn when that is given.
class CountingCommand : public IFCommand
{
public:
    explicit CountingCommand(CommandCounters& counters, std::function<void()> work = {},
                             std::atomic<XpThreadId>* ranOn = nullptr)
        : counters_(counters), work_(std::move(work)), ranOn_(ranOn)
    {
        ++counters_.created;
    }

    ~CountingCommand() override { ++counters_.destroyed; }

    int Execute() override
    {
        if (ranOn_ != nullptr)
        {
            ranOn_->store(XpGetCurrentThreadId());
        }
        ++counters_.executed;
        if (work_)
        {
            work_();
        }
        return 0;
    }

private:
    CommandCounters& counters_;
    std::function<void()> work_;
    std::atomic<XpThreadId>* ranOn_;
};

// Throws out of Execute, as a faulty command would.
inline std::function<void()> Throwing()
{
    return [] { throw std::runtime_error("command failed"); };
}
