#pragma once
// The older reader of the same log format: the same header check, time-range check and
// stop reasons as CLogVer1CommonParser, with these differences in the sentences: RMC and
// VTG fields are counted without the empty ones (as GGA, GSA and GSV are), a second of 60
// is not taken as 59 (the time is then not a valid date and reads as 0), and a GSV line
// whose satellites run out ends the satellite set at once.

#include "model/CLogVer1CommonParser.h"

class CLogTQ1Parser : public CLogVer1CommonParser
{
public:
    static constexpr int kVersion = 1;

    int GetVersion() override { return kVersion; }

protected:
    SentenceRules Rules() const override;
};
