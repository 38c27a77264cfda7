#include "foundation/XpWriteWatch.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>

XpWriteWatch::XpWriteWatch(int fd) : fd_(fd)
{
    if (fd < 0)
        return;
    // A broken lease signals its holder, by default with SIGIO, which would end the
    // process; the signal chosen instead is one whose default is to be ignored. The break
    // is asked for with F_GETLEASE, not heard from the signal.
    if (fcntl(fd, F_SETSIG, SIGURG) != 0)
        return;
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        leased_ = true;
    else
        busy_ = errno == EAGAIN; // open for writing somewhere right now
}

XpWriteWatch::~XpWriteWatch()
{
    if (leased_)
        (void)fcntl(fd_, F_SETLEASE, F_UNLCK);
}

bool XpWriteWatch::WriterSeen() const
{
    // A lease being broken, or taken away once the system's lease time was up, reads
    // as no lease.
    return busy_ || (leased_ && fcntl(fd_, F_GETLEASE) != F_RDLCK);
}
