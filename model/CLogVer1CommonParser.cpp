#include "model/CLogVer1CommonParser.h"

#include <algorithm>
#include <string>

#include "foundation/XpDateTime.h"
#include "foundation/XpFile.h"
#include "model/LogFileCheck.h"
#include "model/LogLineReader.h"
#include "model/NmeaNumber.h"
#include "model/NmeaSentence.h"
#include "model/NmeaTokens.h"

namespace
{

// hhmmss(.sss) and ddmmyy to a UTC day number; 0 when they form no valid date. The
// fraction of a second is dropped; a leap second counts as 59 when the rules say so.
double PointTime(double timeValue, int64_t ddmmyy, bool leapSecondAs59)
{
    const int64_t hhmmss = static_cast<int64_t>(timeValue);
    // Beyond six digits the hour or day alone is already impossible.
    if (hhmmss < 0 || hhmmss > 999999 || ddmmyy < 0 || ddmmyy > 999999)
    {
        return 0.0;
    }
    const int second = static_cast<int>(hhmmss % 100);
    XpDateTime time;
    if (!time.SetParts(static_cast<int>(ddmmyy % 100) + 2000, static_cast<int>(ddmmyy / 100 % 100),
                       static_cast<int>(ddmmyy / 10000), static_cast<int>(hhmmss / 10000),
                       static_cast<int>(hhmmss % 10000 / 100),
                       second >= 60 && leapSecondAs59 ? 59 : second))
    {
        return 0.0;
    }
    return time.GetDays();
}

// Where a field that lies in the line stands in it (see LogReadReport::field): the commas
// before it give its place.
int PlaceOf(std::string_view line, std::string_view field)
{
    const auto before = static_cast<std::size_t>(field.data() - line.data());
    return static_cast<int>(std::count(line.begin(), line.begin() + before, ','));
}

// The place of token `index`; the tokens' views point into the line. A token the line
// lacks is placed as if the line went on with one field per missing token.
int FieldNumber(std::string_view line, const NmeaTokens& fields, std::size_t index)
{
    if (fields.Has(index))
    {
        return PlaceOf(line, fields[index]);
    }
    const auto present = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
    return static_cast<int>(present + index - fields.Count());
}

// Where a DOP that could not be read stands. It comes after the fix field; a sentence cut
// short before it (the count from the end then lands on the fix, the fields before it or
// the name) lacks it, and it is placed just after the line's last field.
int DopPlace(std::string_view line, std::string_view fix, std::string_view dop)
{
    if (dop.data() != nullptr && dop.data() > fix.data())
    {
        return PlaceOf(line, dop);
    }
    return static_cast<int>(std::count(line.begin(), line.end(), ',')) + 1;
}

// One pass over the sentences of a log. The working point is never reset: every sentence
// overwrites only what it carries, and each VTG appends a copy.
class PointReading
{
public:
    using Rules = CLogVer1CommonParser::SentenceRules;

    PointReading(LogLineReader& lines, std::vector<GPSLogPoint>& points, const Rules& rules)
        : lines_(lines), points_(points), rules_(rules)
    {
    }

    // Where reading stopped: the end of the file, or the line (and field) that ended it.
    LogReadReport Run();

private:
    bool ReadSentence(Sentence sentence, std::string_view line);
    bool ReadGga(std::string_view line);
    bool ReadGsa(std::string_view line);
    bool ReadGsv(std::string_view line);
    bool ReadRmc(std::string_view line);
    bool ReadVtg(std::string_view line);
    void CollectSatellites(std::string_view line, int64_t lineCount, int64_t inView);
    // Reads field `index` as a number; when it holds none, remembers the field's place.
    bool Number(std::string_view line, const NmeaTokens& fields, std::size_t index, double& value);
    // The fields of RMC and VTG, by the rules' count.
    NmeaTokens RmcOrVtgFields(std::string_view line) const
    {
        return rules_.rmcAndVtgSkipEmpty ? NmeaTokens::SkippingEmpty(line)
                                         : NmeaTokens::ByPosition(line);
    }

    LogLineReader& lines_;
    std::vector<GPSLogPoint>& points_;
    const Rules rules_;
    GPSLogPoint point_;
    std::string satellites_;
    std::wstring wideSatellites_;
    int badField_ = LogReadReport::kNoField;
};

LogReadReport PointReading::Run()
{
    std::string_view line;
    for (;;)
    {
        const LogLineReader::Result read = lines_.Next(line);
        if (read == LogLineReader::Result::End)
        {
            return LogReadReport();
        }
        if (read == LogLineReader::Result::Failure)
        {
            return {LogReadStop::ReadFailure, lines_.LineNumber() + 1, LogReadReport::kNoField};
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

bool PointReading::Number(std::string_view line, const NmeaTokens& fields, std::size_t index,
                          double& value)
{
    if (NmeaNumber::ToReal(fields[index], value))
    {
        return true;
    }
    badField_ = FieldNumber(line, fields, index);
    return false;
}

bool PointReading::ReadSentence(Sentence sentence, std::string_view line)
{
    switch (sentence)
    {
    case Sentence::Gga:
        return ReadGga(line);
    case Sentence::Gsa:
        return ReadGsa(line);
    case Sentence::Gsv:
        return ReadGsv(line);
    case Sentence::Rmc:
        return ReadRmc(line);
    case Sentence::Vtg:
        return ReadVtg(line);
    case Sentence::None:
        break;
    }
    return false;
}

bool PointReading::ReadGga(std::string_view line)
{
    // Without a fix the position fields are empty, so the altitude moves up a place.
    return Number(line, NmeaTokens::SkippingEmpty(line), 9, point_.altitude);
}

bool PointReading::ReadGsa(std::string_view line)
{
    const std::string_view fix = NmeaTokens::SkippingEmpty(line)[2];
    if (fix == "2")
    {
        point_.fixMode = GPSLogPoint::kFix2D;
        point_.position.status = 1;
    }
    else if (fix == "3")
    {
        point_.fixMode = GPSLogPoint::kFix3D;
        point_.position.status = 1;
    }
    else
    {
        point_.fixMode = GPSLogPoint::kNoFix;
        return true;
    }
    const std::string_view dop = DopField(line, point_.fixMode);
    if (ReadDop(dop, point_.dop))
    {
        return true;
    }
    badField_ = DopPlace(line, fix, dop);
    return false;
}

bool PointReading::ReadGsv(std::string_view line)
{
    const NmeaTokens fields = NmeaTokens::SkippingEmpty(line);
    const int64_t inView = NmeaNumber::LeadingInteger(fields[3]);
    if (inView > 0)
    {
        CollectSatellites(line, NmeaNumber::LeadingInteger(fields[1]), inView);
    }
    return true;
}

// A satellite set spans up to the announced number of GSV lines of four satellites each.
// Only a complete set replaces the point's text. A set that ends short is dropped, and
// the line after it is left for the main loop, so a fix's RMC is never swallowed. A line
// that runs out of satellites before its fourth ends the set there when the rules say so.
void PointReading::CollectSatellites(std::string_view line, int64_t lineCount, int64_t inView)
{
    constexpr std::size_t kFirstSatelliteField = 4; // after name, lines, line number, in view
    constexpr int kSatellitesPerLine = 4;
    satellites_.clear();
    AppendNumber(satellites_, inView);
    int64_t appended = 0;
    for (int64_t lineNumber = 1;; ++lineNumber)
    {
        // Empty fields keep their place: a satellite without a signal reads as 0.
        const NmeaTokens fields = NmeaTokens::ByPosition(line);
        int onLine = 0;
        for (std::size_t i = kFirstSatelliteField;
             i + 4 <= fields.Count() && onLine < kSatellitesPerLine; i += 4, ++onLine)
        {
            for (std::size_t k = 0; k < 4; ++k)
            {
                satellites_ += ',';
                AppendNumber(satellites_, NmeaNumber::LeadingInteger(fields[i + k]));
            }
            if (++appended == inView)
            {
                AssignAscii(satellites_, wideSatellites_, point_.satellites);
                return;
            }
        }
        if (onLine < kSatellitesPerLine && rules_.shortGsvLineEndsSet)
        {
            return;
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

bool PointReading::ReadRmc(std::string_view line)
{
    const NmeaTokens fields = RmcOrVtgFields(line);
    double time = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    if (!Number(line, fields, 1, time) || !Number(line, fields, 3, latitude) ||
        !Number(line, fields, 5, longitude))
    {
        return false;
    }
    GPSLogPosition& position = point_.position;
    SetCoordinate(latitude, fields[4], 'N', 'S', position.latitude, position.south);
    SetCoordinate(longitude, fields[6], 'E', 'W', position.longitude, position.west);
    position.time = PointTime(time, NmeaNumber::LeadingInteger(fields[9]), rules_.leapSecondAs59);
    return true;
}

bool PointReading::ReadVtg(std::string_view line)
{
    const NmeaTokens fields = RmcOrVtgFields(line);
    // Counted without the empty fields, the speed in km/h moves up a place.
    const std::size_t speedField = rules_.rmcAndVtgSkipEmpty ? 6 : 7;
    double course = 0.0;
    double speed = 0.0;
    if ((!fields[1].empty() && !Number(line, fields, 1, course)) ||
        !Number(line, fields, speedField, speed))
    {
        return false;
    }
    point_.course = static_cast<float>(course);
    point_.speed = static_cast<float>(speed);
    points_.push_back(point_);
    return true;
}

} // namespace

HRESULT CLogVer1CommonParser::CheckFile(const XpString& path, LogHeader* header)
{
    return CheckLogFile(path, header);
}

int CLogVer1CommonParser::ReadPoints(const XpString& path, std::vector<GPSLogPoint>* points)
{
    return ReadPoints(path, points, nullptr);
}

int CLogVer1CommonParser::ReadPoints(const XpString& path, std::vector<GPSLogPoint>* points,
                                     LogReadReport* report)
{
    LogReadReport unused;
    LogReadReport& where = report != nullptr ? *report : unused;
    where = LogReadReport();
    if (points == nullptr)
    {
        return kLogReadNotALog;
    }
    points->clear();
    XpFile file(path);
    if (file.Open(XP_FILE_READ | XP_FILE_SEQUENTIAL) != XP_S_OK)
    {
        where.stop = LogReadStop::CannotOpen;
        return kLogReadNoFile;
    }
    LogLineReader lines(file);
    std::string_view header;
    const LogLineReader::Result first = lines.Next(header);
    if (first != LogLineReader::Result::Line || !StartsWithNoCase(header, kLogHeaderText))
    {
        where.stop = first == LogLineReader::Result::Failure ? LogReadStop::ReadFailure
                                                             : LogReadStop::NoHeader;
        where.line = 1;
        return kLogReadNotALog;
    }
    where = PointReading(lines, *points, Rules()).Run();
    switch (where.stop)
    {
    case LogReadStop::EndOfFile:
        return kLogReadOk;
    case LogReadStop::NotASentence:
        return kLogReadNotALog; // the points before the line stay
    case LogReadStop::BadField:
    case LogReadStop::ReadFailure:
    case LogReadStop::CannotOpen:
    case LogReadStop::NoHeader:
        break;
    }
    points->clear();
    return kLogReadNotALog;
}
