#pragma once

#include <cstdint>

#include "foundation/XpString.h"

// Why a file chosen for import was not taken.
struct ImportFileResult
{
    enum Code : int32_t
    {
        kListEmpty = 1,
        kMissing = 2,
        kNotALog = 3,
        kAccessDenied = 4,
        // Only from adding logs: the log database cannot store the file's path.
        kPathTooLong = 5,
    };

    int32_t code = 0;
    XpString fileName;
    // For kMissing: 1 when even the file's folder is gone.
    int32_t flag = 0;
};
