#pragma once
// The two readers of the file's top level: the full parse and the header scan.

#include "atomline/BmffContext.h"

#include <cstdint>

namespace atomline
{

struct BmffMovie;
struct BmffFtyp;
struct BmffHandle;

int BmffParseTopLevel(BmffContext& ctx, BmffMovie& movie, uint64_t R);
int BmffScanTopLevel(BmffContext& ctx, BmffMovie& movie);
int BmffParseFtyp(BmffContext& ctx, uint32_t size, uint64_t& parentR, BmffFtyp& ftyp);
int BmffHasCompatibleBrand(const BmffHandle* handle, int* found, uint32_t brand);

} // namespace atomline
