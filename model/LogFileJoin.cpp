/*
 * Joins two logs by streaming both through one block buffer into a third file. Join claims an
 * unused temporary name in the first log's folder, lets WriteJoined fill that file, and hands out
 * its path only once the last write, flush and close have succeeded. The first error met travels
 * up unchanged, and a failed write step also costs the temporary file.
 */
#include "model/LogFileJoin.h"

#include <memory>

#include "foundation/XpFile.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"

namespace
{

// The logger ends its lines with CR LF; the parser takes either form.
constexpr char kLineBreak[] = "\r\n";

// Reads up to one block; end of data is not a failure here.
XpError ReadBlock(XpFile& file, char* buffer, uint64_t* got)
{
    const XpError result = file.Read(buffer, LogFileJoin::kBlockSize, got);
    return result == XP_E_END_OF_DATA ? XP_S_OK : result;
}

// Copies the rest of the file; lastByte keeps the last byte copied (unchanged when
// nothing was).
XpError CopyRest(XpFile& from, XpFile& to, char* buffer, char* lastByte)
{
    // A short block ends the copy without another read. A file of exactly 65536 bytes fills the
    // first block, so a second read must return 0 bytes to end the loop.
    for (;;)
    {
        uint64_t got = 0;
        if (XpError result = ReadBlock(from, buffer, &got))
        {
            return result;
        }
        if (got == 0)
        {
            return XP_S_OK;
        }
        if (XpError result = to.Write(buffer, got))
        {
            return result;
        }
        *lastByte = buffer[got - 1];
        if (got < static_cast<uint64_t>(LogFileJoin::kBlockSize))
        {
            return XP_S_OK;
        }
    }
}

// Writes what follows the header line of the first block; a file whose header line does
// not end within that block is not a log that can be joined.
XpError CopyAfterHeaderLine(XpFile& from, XpFile& to, char* buffer)
{
    uint64_t got = 0;
    if (XpError result = ReadBlock(from, buffer, &got))
    {
        return result;
    }
    uint64_t lineEnd = 0;
    while (lineEnd < got && buffer[lineEnd] != '\n')
    {
        ++lineEnd;
    }
    // No LF was found. A short block means the whole file is at most a header line, so there is
    // nothing to add; a full block means the line runs on past it.
    if (lineEnd == got)
    {
        return got < static_cast<uint64_t>(LogFileJoin::kBlockSize) ? XP_S_OK : XP_E_BAD_FILE_FORM;
    }
    const uint64_t restStart = lineEnd + 1;
    if (restStart < got)
    {
        if (XpError result = to.Write(buffer + restStart, got - restStart))
        {
            return result;
        }
    }
    if (got < static_cast<uint64_t>(LogFileJoin::kBlockSize))
    {
        return XP_S_OK;
    }
    char ignored = 0;
    return CopyRest(from, to, buffer, &ignored);
}

} // namespace

XpError LogFileJoin::Join(const XpString& first, const XpString& second, XpString* joined)
{
    XpString temporary;
    if (XpError result = CreateTemporaryBeside(first, &temporary))
    {
        return result;
    }
    if (XpError result = WriteJoined(first, second, temporary))
    {
        XpFileOperation::DeleteFile(temporary);
        return result;
    }
    *joined = temporary;
    return XP_S_OK;
}

XpError LogFileJoin::CreateTemporaryBeside(const XpString& path, XpString* temporary)
{
    const XpString folder = XpPathGetFolder(path);
    for (int number = 0; number < 1000; ++number)
    {
        XpString name;
        name.Format(L".GPS%d.tmp", number);
        const XpString candidate = XpPathCombine(folder, name);
        // Creating the file doubles as the test for a free name. A taken name leads to the next
        // number, from .GPS0.tmp to .GPS999.tmp; another error ends the search at once.
        const XpError result = XpCreateNewFile(candidate);
        if (result == XP_S_OK)
        {
            *temporary = candidate;
            return XP_S_OK;
        }
        if (result != XP_E_ALREADY_EXISTS)
        {
            return result;
        }
    }
    return XP_E_ALREADY_EXISTS;
}

XpError LogFileJoin::WriteJoined(const XpString& first, const XpString& second,
                                 const XpString& target)
{
    XpFile from(first);
    XpFile next(second);
    XpFile to(target);
    if (XpError result = from.Open(XP_FILE_READ | XP_FILE_SEQUENTIAL))
    {
        return result;
    }
    if (XpError result = next.Open(XP_FILE_READ | XP_FILE_SEQUENTIAL))
    {
        return result;
    }
    if (XpError result = to.Open(XP_FILE_WRITE))
    {
        return result;
    }
    std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    // Starting as LF makes an empty first log count as ended, so no stray line break opens the
    // joined file.
    char lastByte = '\n';
    if (XpError result = CopyRest(from, to, buffer.get(), &lastByte))
    {
        return result;
    }
    if (lastByte != '\n')
    {
        // The array's terminating zero is left out: 3 - 1 = 2 bytes.
        if (XpError result = to.Write(kLineBreak, sizeof(kLineBreak) - 1))
        {
            return result;
        }
    }
    if (XpError result = CopyAfterHeaderLine(next, to, buffer.get()))
    {
        return result;
    }
    // A write error may surface only at the flush or the close, so both results count.
    if (XpError result = to.Flush())
    {
        return result;
    }
    return to.Close();
}
