#pragma once
// The reader of the logger's text logs: a header line, then NMEA sentences, one group per
// fix closed by $GPVTG. All reading state lives on the stack of one call.

#include "model/ILogVersionParser.h"

class CLogVer1CommonParser : public ILogVersionParser
{
public:
    static constexpr int kVersion = 2;

    HRESULT CheckFile(const XpString& path, LogHeader* header) override;
    int ReadPoints(const XpString& path, std::vector<GPSLogPoint>* points) override;
    int GetVersion() override { return kVersion; }
    int ReadPoints(const XpString& path, std::vector<GPSLogPoint>* points,
                   LogReadReport* report) override;

    // The rules in which readers of this file format differ; everything else (the header,
    // the stop reasons, the number rule, the fields of GGA and GSA) they share.
    struct SentenceRules
    {
        // RMC and VTG fields counted without the empty ones, as GGA, GSA and GSV are.
        bool rmcAndVtgSkipEmpty = false;
        // A second of 60 read as 59; otherwise the time is no valid date and reads as 0.
        bool leapSecondAs59 = true;
        // A GSV line that runs out of satellites before its fourth ends the set there;
        // otherwise the set goes on with the next GSV line.
        bool shortGsvLineEndsSet = false;
    };

protected:
    virtual SentenceRules Rules() const { return SentenceRules(); }
};
