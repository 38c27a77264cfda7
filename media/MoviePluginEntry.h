#pragma once
// One loaded movie plug-in, and the C exports a plug-in library offers: "IsSupportedType"
// and "GetMeritValue" (required), "IsAnalyzableType" (optional) and, for the thumbnail
// child, "CreatePropertyReaderInstance".
#include <cstdint>

#include "media/IMoviePropertyReader.h"

extern "C"
{
    using XpMoviePluginIsSupportedType = bool (*)(int32_t formatId);
    using XpMoviePluginGetMeritValue = int32_t (*)();
    using XpMoviePluginIsAnalyzableType = bool (*)(int32_t formatId);
    using XpMoviePluginCreateReader = IMoviePropertyReader* (*)();
}

struct MoviePluginEntry
{
    void* module = nullptr;
    int32_t merit = 0;
    XpMoviePluginIsSupportedType isSupportedType = nullptr;
    XpMoviePluginIsAnalyzableType isAnalyzableType = nullptr;
    // Made by the thumbnail child only; always null in the main program.
    IMoviePropertyReader* reader = nullptr;
    IMoviePropertyReader* reserved[2] = {nullptr, nullptr};
};
