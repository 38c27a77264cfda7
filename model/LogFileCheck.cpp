/*
 * Decides whether a file is a log and over what time it runs. The first line, compared without
 * regard to case, gives the header kind; then the first RMC sentence gives the start, and the last
 * one near the file's end gives the end, so a long log need not be read whole. The probe and the
 * time check each open the file themselves, while the functions that take an open file work from
 * or move its position.
 */
#include "model/LogFileCheck.h"

#include "foundation/XpDateTime.h"
#include "foundation/XpFile.h"
#include "model/LogLineReader.h"
#include "model/NmeaTokens.h"

namespace
{

constexpr std::string_view kTq2Suffix = "/gps-tq2.0";
constexpr std::string_view kTq3Suffix = "/gps-tq3.0";
constexpr std::string_view kRmcName = "$GPRMC";
// The logger writes a few sentences per fix; the last RMC lies within this tail.
constexpr int64_t kTailBytes = 400;

char FoldCase(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Compares only what follows the header text, so the caller must have matched that text first.
// With a suffix of 10 characters the line must have exactly 32; one more character makes it
// kLogHeaderOther.
bool EqualsHeaderWithSuffix(std::string_view line, std::string_view suffix)
{
    return line.size() == kLogHeaderText.size() + suffix.size() &&
           EqualsNoCase(line.substr(kLogHeaderText.size()), suffix);
}

// Up to two decimal digits from text at pos; 0 when there are none.
int TwoDigits(std::string_view text, std::size_t& pos)
{
    // pos moves past the digits taken, so three calls in a row split "123519" into 12, 35 and 19.
    // A character that is not a digit stops the reading and stays at pos.
    int value = 0;
    for (int taken = 0; taken < 2 && pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
         ++taken)
    {
        value = value * 10 + (text[pos++] - '0');
    }
    return value;
}

} // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        if (FoldCase(text[i]) != FoldCase(prefix[i]))
        {
            return false;
        }
    }
    return true;
}

int ClassifyLogHeaderLine(std::string_view line)
{
    if (!StartsWithNoCase(line, kLogHeaderText))
    {
        return kLogHeaderNone;
    }
    if (line.size() == kLogHeaderText.size())
    {
        return kLogHeaderPlain;
    }
    if (EqualsHeaderWithSuffix(line, kTq2Suffix))
    {
        return kLogHeaderTq2;
    }
    if (EqualsHeaderWithSuffix(line, kTq3Suffix))
    {
        return kLogHeaderTq3;
    }
    return kLogHeaderOther;
}

int ProbeLogHeader(const XpString& path)
{
    if (path.GetLength() > kMaxLogPathLength)
    {
        return kLogHeaderNone;
    }
    XpFile file(path);
    const XpError opened = file.Open(XP_FILE_READ);
    if (opened == XP_E_ACCESS_DENIED)
    {
        return kLogHeaderDenied;
    }
    if (opened != XP_S_OK)
    {
        return kLogHeaderNone;
    }
    return ReadLogHeaderKind(file);
}

int ReadLogHeaderKind(XpAbstractFile& file)
{
    LogLineReader lines(file);
    std::string_view line;
    if (lines.Next(line) != LogLineReader::Result::Line)
    {
        return kLogHeaderNone;
    }
    return ClassifyLogHeaderLine(line);
}

// Years are taken as 2000 to 2099: a date field of "230324" is 23 March 2024. Anything after the
// sixth digit of the time, such as a fraction of a second, is ignored.
double RmcCheckTime(std::string_view line)
{
    const NmeaTokens fields = NmeaTokens::ByPosition(line);
    const std::string_view timeText = fields[1];
    const std::string_view dateText = fields[9];
    std::size_t pos = 0;
    const int hour = TwoDigits(timeText, pos);
    const int minute = TwoDigits(timeText, pos);
    const int second = TwoDigits(timeText, pos);
    pos = 0;
    const int day = TwoDigits(dateText, pos);
    const int month = TwoDigits(dateText, pos);
    const int year = TwoDigits(dateText, pos) + 2000;
    XpDateTime time;
    // A leap second, written as 60, becomes 59 so that it doesn't make the whole time invalid.
    if (!time.SetParts(year, month, day, hour, minute, second >= 60 ? 59 : second))
    {
        return 0.0;
    }
    return time.GetDays();
}

HRESULT CheckLogFile(const XpString& path, LogHeader* header)
{
    const int kind = ProbeLogHeader(path);
    if (kind == kLogHeaderDenied)
    {
        return E_ACCESSDENIED;
    }
    if (kind == kLogHeaderNone || header == nullptr)
    {
        return E_FAIL;
    }
    XpFile file(path);
    // The probe has just opened this file, so a failure now is reported as denied access, whatever
    // its cause.
    if (file.Open(XP_FILE_READ) != XP_S_OK)
    {
        return E_ACCESSDENIED;
    }
    LogLineReader lines(file);
    std::string_view line;

    bool foundStart = false;
    double startTime = 0.0;
    // The first RMC sentence ends the search even when its date is not valid; the start time is
    // then 0.
    while (!foundStart && lines.Next(line) == LogLineReader::Result::Line)
    {
        if (StartsWithNoCase(line, kRmcName))
        {
            startTime = RmcCheckTime(line);
            foundStart = true;
        }
    }
    if (!foundStart)
    {
        return E_INVALIDARG;
    }

    // A file of 1000 bytes is read again from byte 600, one of 300 bytes from its start. The jump
    // may land inside a line, but a fragment that lacks the sentence name is passed over below.
    const int64_t size = file.GetSize();
    if (size < 0 || lines.MoveTo(size > kTailBytes ? size - kTailBytes : 0) != XP_S_OK)
    {
        return E_INVALIDARG;
    }
    bool foundEnd = false;
    double endTime = 0.0;
    // Runs on to the end of the file, each RMC sentence replacing the one before, so the last one
    // counts.
    while (lines.Next(line) == LogLineReader::Result::Line)
    {
        if (StartsWithNoCase(line, kRmcName))
        {
            endTime = RmcCheckTime(line);
            foundEnd = true;
        }
    }
    if (!foundEnd || !header->SetPath(path))
    {
        return E_INVALIDARG;
    }
    // Name and times are written only after every check has passed, so a failed call leaves those
    // fields as they were.
    header->name[0] = L'\0';
    header->startTime = startTime;
    header->endTime = endTime;
    return S_OK;
}

bool FileEndsWithNewline(XpAbstractFile& file)
{
    bool endsWithLf = false;
    if (file.Seek(-1, XP_SEEK_END) == XP_S_OK)
    {
        unsigned char bytes[2] = {};
        uint64_t got = 0;
        // Two bytes are requested where one should remain: getting exactly one shows that the byte
        // read is the last, and reaching the end of data is expected here.
        const XpError read = file.Read(bytes, sizeof bytes, &got);
        endsWithLf = (read == XP_S_OK || read == XP_E_END_OF_DATA) && got == 1 && bytes[0] == '\n';
    }
    file.Seek(0, XP_SEEK_BEGIN);
    return endsWithLf;
}
