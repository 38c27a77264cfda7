#pragma once
// One parser handle per file: the descriptor, the parse context, the operation state and
// the parsed movie.

#include "atomline/BmffContext.h"

#include <cstdint>
#include <memory>

namespace atomline
{

struct BmffMovie;

// Operation state: 0 new, 1 headers scanned, 2 movie parsed, 3 fragmented movie parsed.
struct BmffSession
{
    int state = 0;
    int pending = 0;
};

enum class BmffOperation
{
    ScanHeaders,
    ParseMovie
};

int BmffSessionBegin(BmffSession& session, BmffOperation operation);
void BmffSessionCommit(BmffSession& session);
void BmffSessionAbandon(BmffSession& session);
// The box readers hold sample tables windowed when this is true.
bool BmffSessionWantsWindows(const BmffSession* session);

struct BmffHandle
{
    std::unique_ptr<BmffMovie> movie;
    std::unique_ptr<BmffContext> context;
    std::unique_ptr<BmffSession> session;
    uint32_t options = 0; // bit 0: read the "mfra" fragment index
    ~BmffHandle();
};

int BmffCreateHandle(BmffHandle** out);
int BmffAttachFile(BmffHandle* handle, int fd);
int BmffRewind(BmffContext* ctx);
int BmffCloseMovie(BmffHandle* handle);
int BmffDestroyHandle(BmffHandle* handle);
int BmffParseMovie(BmffHandle* handle, uint32_t* flags);
int BmffParseFileType(BmffHandle* handle, uint32_t* flags);

} // namespace atomline
