#pragma once
// The machine's own time zone, from the C library's local-time rules (TZ, else the
// system's zone file). A bias is in minutes west of UTC (UTC = local time + bias), the
// sign the time-zone table and the logs use.

// The zone's standard bias as the C library keeps it for the zone (daylight saving left
// out).
int XpGetStandardBias();

// The bias in force at this moment, with the daylight hour taken off while daylight
// saving runs; 0 when the local time cannot be read.
int XpGetStandardBiasNow();
