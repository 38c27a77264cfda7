#pragma once
// The description of one log file: the unit the log database stores per line, that every
// log content keeps a copy of, and that the log list and log dialogs edit. A plain block,
// copied whole.

#include <cstdint>
#include <string_view>

#include "foundation/XpString.h"

struct LogHeader
{
    // The longest path the log database stores (519 characters once escaped), and its
    // terminator: a log on a longer path could not be remembered.
    static constexpr int kPathSize = 520;
    static constexpr int kNameSize = 260;
    static constexpr int kFirstLineSize = 100;

    // Set together when logs are added during this run; the log list paints such logs in
    // their own colours.
    static constexpr int8_t kFlagAddedThisRun = 0x08;
    static constexpr int8_t kFlagAdded = 0x02;

    int8_t flags = 0;
    wchar_t path[kPathSize] = {};
    wchar_t name[kNameSize] = {};
    double startTime = 0.0; // UTC day number of the first point
    double endTime = 0.0;   // UTC day number of the last point
    int32_t bias = 0;       // minutes, UTC = local + bias
    wchar_t firstLine[kFirstLineSize] = {};

    // The bias as a day offset. Always floating: an integer division would silently drop
    // every bias below a whole day.
    static double BiasInDays(int32_t biasMinutes) { return biasMinutes / 1440.0; }
    double GetLocalStart() const { return startTime - BiasInDays(bias); }
    double GetLocalEnd() const { return endTime - BiasInDays(bias); }

    // Copies refuse text that does not fit instead of cutting it: a shortened path names
    // another file. On false the field is left unchanged.
    bool SetPath(const XpString& text) { return CopyText(text, path, kPathSize); }
    bool SetName(const XpString& text) { return CopyText(text, name, kNameSize); }
    // The first line is the file's own text, so a longer one is cut to fit like the
    // reader cuts it; one byte per character.
    void SetFirstLine(std::string_view bytes);

    XpString GetPath() const { return XpString(path); }
    XpString GetName() const { return XpString(name); }
    XpString GetFirstLine() const { return XpString(firstLine); }

private:
    static bool CopyText(const XpString& text, wchar_t* field, int size);
};
