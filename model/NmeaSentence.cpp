/*
 * Holds the field rules that parsers share: naming a sentence, converting a coordinate, and
 * finding and reading the DOP. DopField and ReadDop work as a pair, the first marking a missing
 * field by a view without data, which the second refuses.
 */
#include "model/NmeaSentence.h"

#include <charconv>

#include "model/NmeaNumber.h"

Sentence SentenceOf(std::string_view line)
{
    // A line shorter than six characters is compared whole and so matches no name.
    const std::string_view name = line.substr(0, 6);
    if (name == "$GPGGA")
    {
        return Sentence::Gga;
    }
    if (name == "$GPGSA")
    {
        return Sentence::Gsa;
    }
    if (name == "$GPGSV")
    {
        return Sentence::Gsv;
    }
    if (name == "$GPRMC")
    {
        return Sentence::Rmc;
    }
    if (name == "$GPVTG")
    {
        return Sentence::Vtg;
    }
    return Sentence::None;
}

void AssignAscii(std::string_view ascii, std::wstring& scratch, XpString& text)
{
    scratch.assign(ascii.begin(), ascii.end());
    if (text.GetLength() == static_cast<int>(scratch.size()) && text == scratch.c_str())
    {
        return;
    }
    text = XpString(scratch.c_str(), static_cast<int>(scratch.size()));
}

void AppendNumber(std::string& text, int64_t value)
{
    // An int64_t needs at most 20 characters with its sign, so the conversion cannot run out of
    // room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

void SetCoordinate(double value, std::string_view letter, char positive, char negative,
                   double& minutes, uint8_t& flag)
{
    // Dividing the whole part by 100 strips the minutes: 4807.038 gives 48 degrees, then 48 * 60 +
    // 7.038 = 2887.038.
    const int64_t degrees = static_cast<int64_t>(value) / 100;
    const double converted =
        static_cast<double>(degrees) * 60 + (value - static_cast<double>(degrees) * 100);
    if (letter.size() == 1 && letter[0] == positive)
    {
        flag = 0;
        minutes = converted;
    }
    else if (letter.size() == 1 && letter[0] == negative)
    {
        flag = 1;
        minutes = converted;
    }
    else
    {
        minutes = 0.0;
    }
}

std::string_view DopField(std::string_view line, int fieldsFromEnd)
{
    std::string_view rest = line;
    std::size_t comma = std::string_view::npos;
    for (int cut = 1; cut <= fieldsFromEnd; ++cut)
    {
        comma = rest.rfind(',');
        if (comma == std::string_view::npos)
        {
            return std::string_view();
        }
        // The last round keeps its text so that the field can be returned: for "a,b,c,d" and 3,
        // the rest shrinks to "a,b" and the result is "b".
        if (cut < fieldsFromEnd)
        {
            rest = rest.substr(0, comma);
        }
    }
    return rest.substr(comma + 1);
}

bool ReadDop(std::string_view field, double& dop)
{
    if (field.data() == nullptr || field.size() + 1 > NmeaNumber::kMaxFieldLength)
    {
        return false;
    }
    char text[NmeaNumber::kMaxFieldLength];
    // The zero makes ".9" read as 0.9 and leaves "1.8" at 1.8; an empty field becomes "0", which
    // ToReal refuses for lack of a point.
    text[0] = '0';
    field.copy(text + 1, field.size());
    return NmeaNumber::ToReal(std::string_view(text, field.size() + 1), dop);
}
