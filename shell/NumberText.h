#pragma once
// Numbers as the program's texts show them to a person: counts with their thousands
// grouped ("65,600"), sizes in the largest binary unit that keeps them readable ("213 GB").
#include <cstdint>

#include "foundation/XpString.h"

// "1,234,567"; a negative count keeps its sign.
XpString CountText(int64_t count);
// Bytes in KB below 1 MB (whole kilobytes), else in MB, GB or TB: one decimal below 10
// ("1.5 MB"), whole units from 10 ("16 MB", "213 GB").
XpString SizeText(uint64_t bytes);
