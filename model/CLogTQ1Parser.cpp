#include "model/CLogTQ1Parser.h"

#include <algorithm>
#include <string>

#include "foundation/XpDateTime.h"
#include "model/LogLineReader.h"
#include "model/NmeaNumber.h"
#include "model/NmeaSentence.h"
#include "model/NmeaTokens.h"

namespace
{

// hhmmss(.sss) and ddmmyy to a UTC day number; 0 when they form no valid date, a second
// of 60 included. The fraction of a second is dropped.
double PointTime(double timeValue, int64_t ddmmyy)
{
    const int64_t hhmmss = static_cast<int64_t>(timeValue);
    // Beyond six digits the hour or day alone is already impossible.
    if (hhmmss < 0 || hhmmss > 999999 || ddmmyy < 0 || ddmmyy > 999999)
    {
        return 0.0;
    }
    XpDateTime time;
    time.SetParts(static_cast<int>(ddmmyy % 100) + 2000, static_cast<int>(ddmmyy / 100 % 100),
                  static_cast<int>(ddmmyy / 10000), static_cast<int>(hhmmss / 10000),
                  static_cast<int>(hhmmss % 10000 / 100), static_cast<int>(hhmmss % 100));
    // An invalid date keeps the day number it was made with: 0.
    return time.GetDays();
}

// The place of a field that lies in the line, counted as LogReadReport::field counts:
// the commas before it. A field the line lacks stands after its last one.
int PlaceOf(std::string_view line, std::string_view field)
{
    const std::size_t before = field.data() != nullptr
                                   ? static_cast<std::size_t>(field.data() - line.data())
                                   : line.size();
    return static_cast<int>(std::count(line.begin(), line.begin() + before, ',')) +
           (field.data() != nullptr ? 0 : 1);
}

// One pass over the sentences of a log. The working point is never reset: every sentence
// overwrites only what it carries, and each VTG appends a copy.
class TQ1Reading
{
public:
    TQ1Reading(LogLineReader& lines, std::vector<GPSLogPoint>& points)
        : lines_(lines), points_(points)
    {
    }

    // Where reading stopped: the end of the file, or the line (and field) that ended it.
    LogReadReport Run();

private:
    bool ReadSentence(Sentence sentence, std::string_view line);
    bool ReadGsa(std::string_view line);
    void CollectSatellites(std::string_view line, int64_t lineCount, int64_t inView);
    bool ReadRmc(std::string_view line);
    bool ReadVtg(std::string_view line);
    // Reads a field as a number; when it holds none, remembers the field's place.
    bool Number(std::string_view line, std::string_view field, double& value);

    LogLineReader& lines_;
    std::vector<GPSLogPoint>& points_;
    GPSLogPoint point_;
    std::string satellites_;
    std::wstring wideSatellites_;
    int badField_ = LogReadReport::kNoField;
};

LogReadReport TQ1Reading::Run()
{
    std::string_view line;
    for (;;)
    {
        switch (lines_.Next(line))
        {
        case LogLineReader::Result::End:
            return LogReadReport();
        case LogLineReader::Result::Failure:
            return {LogReadStop::ReadFailure, lines_.LineNumber() + 1, LogReadReport::kNoField};
        case LogLineReader::Result::Line:
            break;
        }
        const Sentence sentence = SentenceOf(line);
        if (sentence == Sentence::None)
        {
            return {LogReadStop::NotASentence, lines_.LineNumber(), LogReadReport::kNoField};
        }
        if (!ReadSentence(sentence, line))
        {
            return {LogReadStop::BadField, lines_.LineNumber(), badField_};
        }
    }
}

bool TQ1Reading::Number(std::string_view line, std::string_view field, double& value)
{
    if (NmeaNumber::ToReal(field, value))
    {
        return true;
    }
    badField_ = PlaceOf(line, field);
    return false;
}

bool TQ1Reading::ReadSentence(Sentence sentence, std::string_view line)
{
    const NmeaTokens fields = NmeaTokens::SkippingEmpty(line);
    switch (sentence)
    {
    case Sentence::Gga:
        // Without a fix the position fields are empty, so the altitude moves up a place.
        return Number(line, fields[9], point_.altitude);
    case Sentence::Gsa:
        return ReadGsa(line);
    case Sentence::Gsv:
        if (const int64_t inView = NmeaNumber::LeadingInteger(fields[3]); inView > 0)
        {
            CollectSatellites(line, NmeaNumber::LeadingInteger(fields[1]), inView);
        }
        return true;
    case Sentence::Rmc:
        return ReadRmc(line);
    case Sentence::Vtg:
        return ReadVtg(line);
    case Sentence::None:
        break;
    }
    return false;
}

bool TQ1Reading::ReadGsa(std::string_view line)
{
    const std::string_view fix = NmeaTokens::SkippingEmpty(line)[2];
    if (fix != "2" && fix != "3")
    {
        point_.fixMode = GPSLogPoint::kNoFix;
        return true;
    }
    point_.fixMode = fix == "2" ? GPSLogPoint::kFix2D : GPSLogPoint::kFix3D;
    point_.position.status = 1;
    const std::string_view dop = DopField(line, point_.fixMode);
    if (ReadDop(dop, point_.dop))
    {
        return true;
    }
    // A sentence cut short before its DOP: the count from the end lands on the fix or before
    // it, and the DOP is missing after the line's last field.
    badField_ =
        PlaceOf(line, dop.data() != nullptr && dop.data() > fix.data() ? dop : std::string_view());
    return false;
}

// A satellite set spans up to the announced number of GSV lines of four satellites each.
// Only a complete set replaces the point's text. A line that runs out of satellites
// before its fourth ends the set there; so does running out of announced lines, and the
// line after the set is left for the main loop, so a fix's RMC is never swallowed.
void TQ1Reading::CollectSatellites(std::string_view line, int64_t lineCount, int64_t inView)
{
    constexpr std::size_t kFirstSatelliteField = 4; // after name, lines, line number, in view
    constexpr std::size_t kSatellitesPerLine = 4;
    satellites_.clear();
    AppendNumber(satellites_, inView);
    int64_t appended = 0;
    for (int64_t lineNumber = 1;; ++lineNumber)
    {
        // Empty fields keep their place: a satellite without a signal reads as 0.
        const NmeaTokens fields = NmeaTokens::ByPosition(line);
        std::size_t onLine = 0;
        for (; onLine < kSatellitesPerLine; ++onLine)
        {
            const std::size_t first = kFirstSatelliteField + 4 * onLine;
            if (first + 4 > fields.Count())
            {
                return;
            }
            for (std::size_t k = 0; k < 4; ++k)
            {
                satellites_ += ',';
                AppendNumber(satellites_, NmeaNumber::LeadingInteger(fields[first + k]));
            }
            if (++appended == inView)
            {
                AssignAscii(satellites_, wideSatellites_, point_.satellites);
                return;
            }
        }
        if (lineNumber >= lineCount || lines_.Next(line) != LogLineReader::Result::Line)
        {
            return;
        }
        if (SentenceOf(line) != Sentence::Gsv)
        {
            lines_.PutBack();
            return;
        }
    }
}

bool TQ1Reading::ReadRmc(std::string_view line)
{
    const NmeaTokens fields = NmeaTokens::SkippingEmpty(line);
    double time = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    if (!Number(line, fields[1], time) || !Number(line, fields[3], latitude) ||
        !Number(line, fields[5], longitude))
    {
        return false;
    }
    GPSLogPosition& position = point_.position;
    SetCoordinate(latitude, fields[4], 'N', 'S', position.latitude, position.south);
    SetCoordinate(longitude, fields[6], 'E', 'W', position.longitude, position.west);
    position.time = PointTime(time, NmeaNumber::LeadingInteger(fields[9]));
    return true;
}

bool TQ1Reading::ReadVtg(std::string_view line)
{
    const NmeaTokens fields = NmeaTokens::SkippingEmpty(line);
    double course = 0.0;
    double speed = 0.0;
    if ((!fields[1].empty() && !Number(line, fields[1], course)) || !Number(line, fields[6], speed))
    {
        return false;
    }
    point_.course = static_cast<float>(course);
    point_.speed = static_cast<float>(speed);
    points_.push_back(point_);
    return true;
}

} // namespace

LogReadReport CLogTQ1Parser::ReadSentences(LogLineReader& lines, std::vector<GPSLogPoint>& points)
{
    return TQ1Reading(lines, points).Run();
}
