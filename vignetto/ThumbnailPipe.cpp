/*
 * Wraps two descriptors in blocking transfers that continue after short reads, short writes and
 * interrupting signals. ReadExact and WriteAll share WaitFor for descriptors that report they
 * would block, and a count of zero succeeds without touching the descriptor.
 */
#include "vignetto/ThumbnailPipe.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace
{

constexpr size_t kWritePiece = 32768;

// A descriptor someone made non-blocking is waited on instead of spun on.
bool WaitFor(int fd, short events)
{
    pollfd entry{fd, events, 0};
    for (;;)
    {
        // There is no timeout. An error or hang-up also counts as ready, so the next read or write
        // finds out what happened.
        const int ready = poll(&entry, 1, -1);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

ThumbnailPipe::ThumbnailPipe(int input, int output) : input_(input), output_(output) {}

ThumbnailPipe::~ThumbnailPipe()
{
    Close();
}

void ThumbnailPipe::Close()
{
    if (input_ >= 0)
        ::close(input_);
    // One descriptor may serve both directions and must then be closed only once; the -1 values
    // below make a repeated Close harmless.
    if (output_ >= 0 && output_ != input_)
        ::close(output_);
    input_ = -1;
    output_ = -1;
}

bool ThumbnailPipe::ReadExact(void* buffer, size_t count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        const ssize_t got = ::read(input_, bytes + done, count - done);
        if (got > 0)
        {
            done += size_t(got);
            continue;
        }
        // End of stream fails even after some bytes arrived, leaving the buffer partly filled.
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(input_, POLLIN))
            continue;
        return false;
    }
    return true;
}

bool ThumbnailPipe::WriteAll(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < count)
    {
        const ssize_t put = ::write(output_, bytes + done, std::min(kWritePiece, count - done));
        if (put > 0)
        {
            done += size_t(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(output_, POLLOUT))
            continue;
        return false;
    }
    return true;
}
