// libFuzzer target: every input is written to an in-memory file and run through the
// header scan, the full parse, the queries and the sample lookups, then the four calls.

#include "atomline/Atomline.h"
#include "atomline/BmffHandle.h"
#include "atomline/BmffMovie.h"
#include "atomline/BmffParse.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace atomline;

namespace
{

void LookUpSamples(BmffHandle* handle)
{
    uint16_t count = 0;
    if (BmffGetTrackCount(handle, &count) != kOk)
        return;
    for (uint16_t i = 1; i <= count && i <= 8; ++i)
    {
        BmffTrack* track = nullptr;
        if (BmffGetTrack(handle, &track, i) != kOk)
            continue;
        BmffSampleInfo info;
        // Forward, far ahead, then backward: every path through the windows and builders.
        for (uint32_t n : {0u, 1u, 2u, 1500u, 5000u, 3u, 0u})
            BmffGetSampleInfo(handle, track, n, true, &info);
    }
}

void RunParser(int fd, uint32_t options)
{
    BmffHandle* handle = nullptr;
    if (BmffCreateHandle(&handle) != kOk)
        return;
    handle->options = options;
    BmffAttachFile(handle, fd);
    uint32_t flags = 0;
    BmffParseFileType(handle, &flags);
    if (BmffParseMovie(handle, &flags) == kOk)
        LookUpSamples(handle);
    BmffDestroyHandle(handle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fd = memfd_create("fuzz.mp4", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size > 0 && write(fd, data, size) != ssize_t(size))
    {
        close(fd);
        return 0;
    }
    RunParser(fd, 0);
    RunParser(fd, 1); // with the fragment index
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::wstring wide(path.begin(), path.end());
    GetFormatType(wide.c_str());
    BmffFormatInfo info;
    GetFormatInfo(wide.c_str(), &info);
    uint16_t v[6];
    GetOriginalDateTime(wide.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    IsMSNVCompatibleBrand(wide.c_str());
    close(fd);
    return 0;
}
