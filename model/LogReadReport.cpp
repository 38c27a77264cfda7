/*
 * Turns the stored stop reason into one clause, adding the line or field number only where the
 * reason concerns one.
 */
#include "model/LogReadReport.h"

std::string LogReadReport::Describe() const
{
    const std::string where = "line " + std::to_string(line);
    switch (stop)
    {
    case LogReadStop::EndOfFile:
        return "read to its end";
    case LogReadStop::CannotOpen:
        return "the file cannot be opened";
    case LogReadStop::ReadFailure:
        return "a read error at " + where;
    case LogReadStop::NoHeader:
        return where + " is not a log header";
    case LogReadStop::NotASentence:
        return where + " holds no known sentence";
    case LogReadStop::BadField:
        return where + ", field " + std::to_string(field) + " holds no number";
    }
    // Each enumerator returns above, so only a value outside the enumeration, such as a cast
    // integer, gets here.
    return "unknown stop";
}
