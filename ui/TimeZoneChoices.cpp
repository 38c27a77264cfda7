/*
 * Passes on the machine's time-zone lists, puts whole hours in place of an empty one, and finds a
 * bias's place in such a list.
 */
#include "ui/TimeZoneChoices.h"

#include <algorithm>

#include "shell/TimeZoneLists.h"

namespace
{

std::vector<int> OrWholeHours(const std::vector<int>& biases)
{
    if (!biases.empty())
        return biases;
    std::vector<int> hours;
    // The bias is UTC minus local time: 12 gives 720 for UTC-12, and -14 gives -840 for UTC+14.
    for (int hour = 12; hour >= -14; --hour)
        hours.push_back(hour * 60);
    return hours;
}

} // namespace

std::vector<int> TimeZoneChoices::ZoneBiases()
{
    return OrWholeHours(TimeZoneLists::ZoneBiasList());
}

std::vector<int> TimeZoneChoices::StandardBiases()
{
    return OrWholeHours(TimeZoneLists::StandardBiasList());
}

XpString TimeZoneChoices::Format(int biasMinutes)
{
    return FormatUtcBias(biasMinutes);
}

int TimeZoneChoices::IndexOf(const std::vector<int>& biases, int biasMinutes)
{
    const auto found = std::find(biases.begin(), biases.end(), biasMinutes);
    return found == biases.end() ? -1 : static_cast<int>(found - biases.begin());
}
