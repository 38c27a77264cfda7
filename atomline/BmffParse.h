#pragma once
// The two whole-file passes (header scan and full parse), the queries the exports ask of
// the parsed movie, and the conversion of the movie's time stamps.

#include <cstdint>

namespace atomline
{

struct BmffHandle;
struct BmffTrack;
struct BmffSampleEntry;
struct BmffSampleInfo;

struct BmffDateTime
{
    uint16_t second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
};

struct BmffVisualInfo
{
    uint32_t codingName = 0;
    uint32_t dataReferenceIndex = 0;
    uint16_t width = 0, height = 0;
    uint32_t horizontalResolution = 0, verticalResolution = 0;
};

int BmffScanFileHeaders(BmffHandle* handle, uint32_t* flags);
int BmffParseFile(BmffHandle* handle, uint32_t* flags);

int BmffGetFileType(const BmffHandle* handle, uint32_t* majorBrand, uint32_t* minorVersion);
int BmffGetCreationTimes(const BmffHandle* handle, BmffDateTime* creation,
                         BmffDateTime* modification);
int BmffGetTrackCount(const BmffHandle* handle, uint16_t* count);
int BmffGetTrack(const BmffHandle* handle, BmffTrack** track, uint16_t index);
int BmffGetHandlerType(const BmffTrack* track, uint32_t* handlerType);
int BmffGetFirstSampleEntry(const BmffTrack* track, const BmffSampleEntry** entry);
int BmffGetVisualSampleEntry(const BmffSampleEntry* entry, BmffVisualInfo* info);
int BmffGetVideoProfile(const BmffHandle* handle, uint32_t words[10]);
int BmffGetAudioProfile(const BmffHandle* handle, uint32_t words[8]);
// Sample n (0-based) of a track of a parsed movie, from whichever table the track uses.
int BmffGetSampleInfo(BmffHandle* handle, BmffTrack* track, uint32_t n, bool wholeChunk,
                      BmffSampleInfo* info);

void BmffSecondsToDate(uint32_t seconds, BmffDateTime* out);

} // namespace atomline
