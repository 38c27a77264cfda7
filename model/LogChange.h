#pragma once

#include <cstdint>

// A change of one log's header data, or of every log (id and position -1).
struct LogChange
{
    int32_t id = -1;
    int32_t position = -1;
    // 1 asks the content manager for a new matching pass, 0 does not.
    int32_t flag = 0;
};
