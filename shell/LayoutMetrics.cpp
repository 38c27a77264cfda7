/*
 * Keeps the measurements in a single static array that Get and Set reach through a bounds check,
 * so a bad index never touches memory.
 */
#include "shell/LayoutMetrics.h"

#include <array>

namespace
{

std::array<int, LayoutMetrics::kCount> MakeUnmeasured()
{
    std::array<int, LayoutMetrics::kCount> table{};
    // Zero would pass for a real measurement, so -1 marks the gap.
    table.fill(-1);
    return table;
}

std::array<int, LayoutMetrics::kCount>& Table()
{
    // Built on first use, so no static initialisation order matters.
    static std::array<int, LayoutMetrics::kCount> table = MakeUnmeasured();
    return table;
}

} // namespace

int LayoutMetrics::Get(int index)
{
    return index >= 0 && index < kCount ? Table()[index] : -1;
}

void LayoutMetrics::Set(int index, int value)
{
    if (index >= 0 && index < kCount)
        Table()[index] = value;
}

void LayoutMetrics::Reset()
{
    Table() = MakeUnmeasured();
}
