#pragma once

#include <cstdint>

#include "foundation/XpString.h"

// Why a file chosen for import was not taken, or that it was taken under another name.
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
        // Taken, but beside a different log that holds its name in the log folder: the
        // copy is `keptAs`, and the log of that name stays as it was.
        kKeptBeside = 6,
    };

    ImportFileResult() = default;
    ImportFileResult(int32_t resultCode, const XpString& name, int32_t resultFlag,
                     const XpString& copy = XpString())
        : code(resultCode), fileName(name), flag(resultFlag), keptAs(copy)
    {
    }

    int32_t code = 0;
    XpString fileName;
    // For kMissing: 1 when even the file's folder is gone.
    int32_t flag = 0;
    // For kKeptBeside: the path of the copy in the log folder.
    XpString keptAs;
};
