/*
 * Manages the life of a handle and runs its two operations, header scan and full parse, as steps
 * on a session. Beginning records a pending state, success commits it, and failure drops it,
 * leaving the previous state in force.
 */
#include "atomline/BmffHandle.h"

#include "atomline/BmffMovie.h"
#include "atomline/BmffParse.h"

#include <new>

namespace atomline
{

BmffHandle::~BmffHandle() = default;

// Accepts states 0 and 1 only: a scan may be repeated or followed by a parse, but after a
// committed parse (state 2) both operations are refused.
int BmffSessionBegin(BmffSession& session, BmffOperation operation)
{
    if (session.state != 0 && session.state != 1)
        return kWrongState;
    session.pending = operation == BmffOperation::ScanHeaders ? 1 : 2;
    return kOk;
}

void BmffSessionCommit(BmffSession& session)
{
    session.state = session.pending;
    session.pending = 0;
}

void BmffSessionAbandon(BmffSession& session)
{
    session.pending = 0;
}

// The pending state counts too, because a running parse is not committed until it has finished.
bool BmffSessionWantsWindows(const BmffSession* session)
{
    return session && (session->pending == 2 || session->state == 2);
}

int BmffCreateHandle(BmffHandle** out)
{
    if (!out)
        return kNullRecord;
    *out = nullptr;
    auto* handle = new (std::nothrow) BmffHandle;
    if (!handle)
        return kNoMemory;
    handle->context.reset(new (std::nothrow) BmffContext);
    handle->session.reset(new (std::nothrow) BmffSession);
    // Either allocation may have failed; the caller's pointer is still null at this point.
    if (!handle->context || !handle->session)
    {
        delete handle;
        return kNoMemory;
    }
    handle->context->session = handle->session.get();
    *out = handle;
    return kOk;
}

int BmffAttachFile(BmffHandle* handle, int fd)
{
    if (!handle || !handle->context)
        return kNullRecord;
    // The attached descriptor is kept separately so that BmffRewind can restore the current one
    // from it.
    handle->context->attachedFd = fd;
    handle->context->currentFd = fd;
    handle->context->attached = 1;
    return kOk;
}

int BmffRewind(BmffContext* ctx)
{
    if (!ctx || !ctx->attached)
        return kIoFailure;
    ctx->currentFd = ctx->attachedFd;
    // Buffered bytes may belong to the previous descriptor or position, so they are discarded.
    ctx->DropBuffer();
    return kOk;
}

int BmffCloseMovie(BmffHandle* handle)
{
    if (!handle)
        return kNullRecord;
    handle->movie.reset();
    return kOk;
}

int BmffDestroyHandle(BmffHandle* handle)
{
    if (!handle)
        return kNullRecord;
    BmffCloseMovie(handle);
    delete handle;
    return kOk;
}

namespace
{
int RunOperation(BmffHandle* handle, uint32_t* flags, BmffOperation operation)
{
    if (!handle || !handle->context || !handle->session)
        return kNullRecord;
    int r = BmffSessionBegin(*handle->session, operation);
    if (r != kOk)
        return r;
    uint32_t ignored = 0;
    // Flags are optional for callers, but the operation gets a valid place to write them.
    uint32_t* out = flags ? flags : &ignored;
    r = operation == BmffOperation::ScanHeaders ? BmffScanFileHeaders(handle, out)
                                                : BmffParseFile(handle, out);
    // Abandoning keeps the earlier state, so a parse that fails from state 1 can be tried again.
    if (r != kOk)
    {
        BmffSessionAbandon(*handle->session);
        return r;
    }
    BmffSessionCommit(*handle->session);
    return kOk;
}
} // namespace

int BmffParseMovie(BmffHandle* handle, uint32_t* flags)
{
    return RunOperation(handle, flags, BmffOperation::ParseMovie);
}

int BmffParseFileType(BmffHandle* handle, uint32_t* flags)
{
    return RunOperation(handle, flags, BmffOperation::ScanHeaders);
}

} // namespace atomline
