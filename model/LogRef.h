#pragma once

#include <cstdint>

// Names one log of the log list both ways: by its id (the id of its map track) and by
// its list position at the time the record was made.
struct LogRef
{
    int32_t id = -1;
    int32_t position = -1;
};
