#pragma once
// Hands out log readers by header kind. Each reader is made on first request and kept
// until the factory goes; the log manager owns the one factory and calls it under its
// own lock.

#include <map>
#include <memory>

#include "foundation/XpString.h"
#include "model/ILogVersionParser.h"
#include "model/LogHeader.h"

class LogReaderFactory
{
public:
    LogReaderFactory() = default;
    ~LogReaderFactory() = default;
    LogReaderFactory(const LogReaderFactory&) = delete;
    LogReaderFactory& operator=(const LogReaderFactory&) = delete;

    // The header kind 0-4 of a file; a file that cannot be opened is 0.
    static int ProbeHeader(const XpString& path);
    // The cached reader of a kind 1-4; null for any other kind.
    ILogVersionParser* GetReader(int kind);
    ILogVersionParser* GetReaderForFile(const XpString& path);
    // The file's first line without its line break into the header; the field stays as
    // it was when the file cannot be opened or has no line.
    static void ReadFirstLine(const XpString& path, LogHeader& header);

private:
    std::map<int, std::unique_ptr<ILogVersionParser>> readers_;
};
