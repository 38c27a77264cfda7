/*
 * Reads the log database line by line, replaces the quoted path between the first two unescaped
 * commas with the place where the log now lies, and writes the file back only if some line
 * changed. RebaseLine returns its input whenever a check fails, so Run can compare the whole old
 * and new content to learn whether there is work. A failed read returns before anything is
 * written.
 */
#include "app/LogDatabaseRebase.h"

#include <fstream>

#include "foundation/XpAtomicWrite.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpUtf8.h"
#include "model/DBManager.h"

namespace
{

// The positions of the first two field separators: commas that are not escaped (a comma
// inside a field is always written as "\,").
bool FindFirstSeparators(const std::string& line, size_t* first, size_t* second)
{
    int found = 0;
    for (size_t i = 0; i < line.size() && found < 2; ++i)
    {
        if (line[i] == '\\')
        {
            // Steps over the escaped character: in a\,b,c the comma at index 2 is passed over and
            // the one at index 4 is found.
            ++i;
            continue;
        }
        if (line[i] == ',')
            *(found++ == 0 ? first : second) = i;
    }
    return found == 2;
}

// Where a moved log now lies: under its own name in the folder, unless it was renamed.
XpString MovedPath(const XpString& oldPath, const XpString& userLogFolder,
                   const LogDatabaseRebase::Renames& renamed)
{
    for (const auto& [from, to] : renamed)
    {
        if (from == oldPath)
            return to;
    }
    return XpPathCombine(userLogFolder, XpPathGetFileName(oldPath));
}

} // namespace

std::string LogDatabaseRebase::RebaseLine(const std::string& line, const XpString& userLogFolder,
                                          const Renames& renamed)
{
    size_t first = 0;
    size_t second = 0;
    // Both quotes must fit between the commas. Commas at 4 and 7 leave room for an empty quoted
    // path; at 4 and 6 one quote would count as both and the length below would wrap.
    if (!FindFirstSeparators(line, &first, &second) || second < first + 3 ||
        line[first + 1] != '"' || line[second - 1] != '"')
        return line;
    const std::string stored = line.substr(first + 2, second - first - 3);
    const std::wstring oldPath = DBManager::ReadField(XpUtf8::Decode(stored));
    const XpString oldText(oldPath.c_str(), static_cast<int>(oldPath.size()));
    const XpString newText = MovedPath(oldText, userLogFolder, renamed);
    if (oldText.IsEmpty() || newText == oldText || XpFileOperation::FileExists(oldText) ||
        !XpFileOperation::FileExists(newText))
        return line;
    const std::wstring escaped = DBManager::EscapeText(newText.View());
    // This limit counts wide characters; the one below counts the UTF-8 bytes of the whole line.
    if (escaped.size() > static_cast<size_t>(DBManager::kMaxEscapedPath))
        return line;
    std::string rebased =
        line.substr(0, first + 2) + XpUtf8::Encode(escaped) + line.substr(second - 1);
    // A line the database would not read back stays as it was.
    return rebased.size() < static_cast<size_t>(DBManager::kMaxLineBytes) ? rebased : line;
}

bool LogDatabaseRebase::Run(const XpString& databasePath, const XpString& userLogFolder,
                            const Renames& renamed)
{
    const std::string native = XpFileSys::Native(databasePath);
    if (!XpFileOperation::FileExists(databasePath))
        return true;
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return false;
    std::string content;
    std::string rebased;
    std::string line;
    while (std::getline(in, line))
    {
        // The end-of-file flag is set here only when the last line has no newline, so none is
        // added to it.
        const bool ended = !in.eof();
        content += line + (ended ? "\n" : "");
        rebased += RebaseLine(line, userLogFolder, renamed) + (ended ? "\n" : "");
    }
    if (in.bad())
        return false;
    if (rebased == content)
        return true;
    return XpWriteFileAtomically(native, rebased) == XP_S_OK;
}
