#pragma once

#include <cstdint>
#include <vector>

#include "foundation/XpString.h"

// A file that failed to copy during an import.
struct ImportError
{
    // The result of the copy, an XpError code.
    int32_t code = 0;
    // The source file.
    XpString fileName;
    // The target paths imported so far; owned by the importer.
    const std::vector<XpString>* imported = nullptr;
    // The bias in minutes that came with the file list.
    int32_t bias = 0;
    // 1 when the source's folder no longer exists.
    int32_t folderMissing = 0;
};
