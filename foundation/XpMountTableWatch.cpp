/*
 * Offers one descriptor to poll, with the events to poll for, whichever way the table is watched.
 * After a wake the caller uses Acknowledge before it polls again, or queued inotify events would
 * wake it at once.
 */
#include "foundation/XpMountTableWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "foundation/XpMountTable.h"

XpMountTableWatch::~XpMountTableWatch()
{
    Close();
}

bool XpMountTableWatch::Open()
{
    Close();
    const std::string path = XpMountTable::InfoPath();
    if (path.compare(0, 6, "/proc/") == 0)
    {
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        events_ = POLLPRI;
        return descriptor_ >= 0;
    }
    // Must not block: Acknowledge reads until nothing is left, and a blocking descriptor would
    // hang there.
    descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0)
        return false;
    const size_t slash = path.find_last_of('/');
    // "table" gives ".", "/table" gives "/" and "/tmp/t/table" gives "/tmp/t". Changes to other
    // files in that folder wake the watcher too.
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    if (::inotify_add_watch(descriptor_, folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE) <
        0)
    {
        Close();
        return false;
    }
    events_ = POLLIN;
    inotify_ = true;
    return true;
}

void XpMountTableWatch::Close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    events_ = 0;
    inotify_ = false;
}

// The kernel's table clears its notice when it is polled; inotify queues events that must
// be read.
void XpMountTableWatch::Acknowledge()
{
    if (!inotify_)
        return;
    alignas(inotify_event) char buffer[4096];
    while (::read(descriptor_, buffer, sizeof(buffer)) > 0)
    {
    }
}
