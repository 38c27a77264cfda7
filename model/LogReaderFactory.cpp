/*
 * Finds the parser for a log in two steps: the file's header is probed for its kind, then the
 * parser kept under that kind is returned. The static functions open the file themselves and leave
 * the cache alone.
 */
#include "model/LogReaderFactory.h"

#include "foundation/XpFile.h"
#include "model/CLogVer1CommonParser.h"
#include "model/LogFileCheck.h"
#include "model/LogLineReader.h"

int LogReaderFactory::ProbeHeader(const XpString& path)
{
    XpFile file(path);
    if (file.Open(XP_FILE_READ) != XP_S_OK)
    {
        return kLogHeaderNone;
    }
    return ReadLogHeaderKind(file);
}

ILogVersionParser* LogReaderFactory::GetReader(int kind)
{
    // Kind 0 also stands for a file that cannot be opened, so GetReaderForFile answers null for
    // one.
    if (kind < kLogHeaderPlain || kind > kLogHeaderOther)
    {
        return nullptr;
    }
    // Indexing inserts an empty slot for a new kind, which is filled below; the map keeps
    // ownership.
    std::unique_ptr<ILogVersionParser>& reader = readers_[kind];
    if (!reader)
    {
        // Every header variant so far shares one sentence format.
        reader = std::make_unique<CLogVer1CommonParser>();
    }
    return reader.get();
}

ILogVersionParser* LogReaderFactory::GetReaderForFile(const XpString& path)
{
    return GetReader(ProbeHeader(path));
}

void LogReaderFactory::ReadFirstLine(const XpString& path, LogHeader& header)
{
    XpFile file(path);
    if (file.Open(XP_FILE_READ) != XP_S_OK)
    {
        return;
    }
    LogLineReader lines(file);
    std::string_view line;
    if (lines.Next(line) == LogLineReader::Result::Line)
    {
        header.SetFirstLine(line);
    }
}
