/*
 * Forks a child, caps its address space at what it already maps plus the headroom, and turns the
 * child's exit code into the answer, so the caller's own limits stay as they were.
 */
#include "MemoryBound.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace
{

// This process's mapped bytes (VmSize), 0 when they cannot be read.
uint64_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field)
    {
        if (field == "VmSize:")
        {
            uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

} // namespace

bool RunsWithinAddressSpace(uint64_t headroom, const std::function<bool()>& work)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The limit counts the whole address space, inherited mappings included, so the headroom
        // is added to them.
        const uint64_t mapped = MappedBytes();
        const rlimit limit{mapped + headroom, mapped + headroom};
        if (mapped == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
