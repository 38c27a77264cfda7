#pragma once
// The reader of the logger's text logs: a header line, then NMEA sentences, one group per
// fix closed by $GPVTG. All reading state lives on the stack of one call.

#include "model/ILogVersionParser.h"

class LogLineReader;

class CLogVer1CommonParser : public ILogVersionParser
{
public:
    static constexpr int kVersion = 2;

    HRESULT CheckFile(const XpString& path, LogHeader* header) override;
    int ReadPoints(const XpString& path, std::vector<GPSLogPoint>* points) override;
    int GetVersion() override { return kVersion; }
    int ReadPoints(const XpString& path, std::vector<GPSLogPoint>* points,
                   LogReadReport* report) override;

protected:
    // The sentences after the header line, into points: where reading stopped. A reader
    // of the same file format with other sentence rules replaces only this.
    virtual LogReadReport ReadSentences(LogLineReader& lines, std::vector<GPSLogPoint>& points);
};
