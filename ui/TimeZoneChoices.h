#pragma once
// The time-zone biases the zone lists of the log and fine-tune dialogs offer, in minutes
// (UTC = local + bias), largest first: the machine's lists read at start-up
// (TimeZoneLists); while those are empty a list of whole hours stands in, so a list is
// never without entries.

#include <vector>

#include "foundation/XpString.h"

class TimeZoneChoices
{
public:
    // Every standard and standard-plus-daylight bias.
    static std::vector<int> ZoneBiases();
    // The standard biases alone.
    static std::vector<int> StandardBiases();
    // The list entry's text (FormatUtcBias).
    static XpString Format(int biasMinutes);
    // The index of the bias in the list, -1 when it is not there.
    static int IndexOf(const std::vector<int>& biases, int biasMinutes);
};
