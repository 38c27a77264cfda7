#pragma once
// Where and why reading a log stopped, told beside the reader's result so that the
// diagnostic output can name the line (and field) to look at, and can tell a file that
// could not be read from one whose text is wrong.

#include <cstdint>
#include <string>

enum class LogReadStop
{
    EndOfFile,    // every point read
    CannotOpen,   // the file cannot be opened
    ReadFailure,  // the file could not be read on: an I/O error at `line`
    NoHeader,     // the first line is missing or is not a log header
    NotASentence, // `line` begins with none of the sentences a log holds
    BadField,     // `field` of `line` holds no number
};

struct LogReadReport
{
    static constexpr int kNoField = -1;

    LogReadStop stop = LogReadStop::EndOfFile;
    // Counted from 1, the header being line 1; 0 when no line is concerned. A line over
    // the length limit counts as two, as the reader takes it.
    int64_t line = 0;
    // Counted as in an editor: the sentence name is field 0 and every comma starts the
    // next, empty fields included. A field the line lacks is numbered as if the line
    // went on with one field per missing one.
    int field = kNoField;

    // One clause for the diagnostic output, e.g. "line 12, field 3 holds no number".
    std::string Describe() const;
};
