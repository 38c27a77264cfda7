#pragma once
// The log database "logdb": one UTF-8 line per log the user imported, so that the log
// list is the same at the next start. Each line holds six double-quoted fields
// (flags, path, name, start, end, bias); the file path is the key, and the log's first
// line is not stored because it is read back from the log file itself.
//
// The same object joins two log files when the user merges logs, under the same lock,
// so a merge never overlaps a load or a save.
//
// Several processes may save the list: each save re-reads the file under an advisory
// lock and keeps the records another process added.
//
// Every field read from the file is outside input: a line that does not parse, or whose
// text would not fit the log header, is skipped whole and counted, never half applied.

#include <atomic>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XpCriticalSection.h"
#include "foundation/XpError.h"
#include "foundation/XpString.h"
#include "model/HResult.h"
#include "model/LogHeader.h"

class ILogDataProvider;

class DBManager
{
public:
    // Limits of a stored line, kept so every file this program writes reads back whole.
    static constexpr int kMaxLineBytes = 999; // with its LF
    static constexpr int kMaxEscapedPath = 519;
    static constexpr int kMaxEscapedName = 299;
    // Results of LoadAll besides E_FAIL.
    static constexpr int kLoadAllFound = 0;
    static constexpr int kLoadSomeMissing = 1;
    // How many of the last logs a load brings in with their points.
    static constexpr int kPreloadCount = 5;

    DBManager() = default;
    virtual ~DBManager() = default;
    DBManager(const DBManager&) = delete;
    DBManager& operator=(const DBManager&) = delete;

    // Stores the path and makes sure the file exists; S_OK when already open, E_FAIL
    // when the file can neither be opened nor created.
    HRESULT Open(const wchar_t* path);
    void Close();
    bool IsOpen() const { return open_; }

    // Registers every stored log whose file exists through
    // ILogDataProvider::AddLogFromRecord and loads the points of the last logs. 0 every
    // stored file was found, 1 some stored log could not be registered (missing file or
    // broken line), E_FAIL the file cannot be read.
    int LoadAll(unsigned* count, const std::atomic<bool>& cancel, ILogDataProvider* provider);
    // Replaces the file with one line per log of the provider, in list order. The file
    // is written beside the old one and renamed over it, so a failed save keeps the old
    // list: XP_S_OK, or the error that kept the new file from being put in place or the
    // stored one from being read again (it may hold another process's logs). Lines of
    // the stored file that do not read are kept aside in "<file>.bad" before they go.
    // Nothing is written (XP_S_OK) after a cancelled load, so a partly loaded list never
    // replaces the stored one.
    [[nodiscard]] XpError RewriteAll(ILogDataProvider* provider);

    // Lines that were skipped by the last load because they did not parse.
    int GetSkippedLineCount() const { return skippedLines_; }
    // The records the last load registered.
    const std::vector<LogHeader>& GetRecords() const { return records_; }

    // One stored line with its LF, as UTF-8; false when the record cannot be stored so
    // that it reads back (a path too long to escape). A name that does not fit is
    // shortened.
    static bool FormatRecord(const LogHeader& record, std::string* line);
    // The line without its line break into the record; false (record unchanged) for a
    // line that does not parse. Fields missing at the end keep the record's values.
    static bool ParseRecord(std::wstring_view line, LogHeader* record);
    static std::wstring EscapeText(std::wstring_view text);
    // The text before the first unknown escape, unescaped.
    static std::wstring ReadField(std::wstring_view field);
    // Day numbers as stored: 20 significant digits, cut to 19 characters.
    static std::string FormatTime(double days);

    // Merging log files: joins the files of the logs at positions A and B, the earlier
    // log's points first, keeps a backup of both files and registers the joined file again
    // under A's path with A's name, flags and bias; B's file goes. 0 success; 1 the files
    // cannot be joined (both as they were); E_FAIL the first file cannot be backed up.
    int MergeLogFiles(int positionA, int positionB, ILogDataProvider* provider);
    int MergeFiles(int positionA, int positionB, XpString* backupA, XpString* backupB,
                   ILogDataProvider* provider);
    // Copies the file to "<path without extension>.bak", else "(1).bak" ... "(99).bak".
    static bool MakeBackup(const XpString& path, XpString* backupPath);

    // Process-wide: false while a load runs. The shell waits for it when it closes.
    static bool IsLoadFinished() { return loadFinished_.load(); }
    // Process-wide: false after a cancelled load, which keeps later saves from writing.
    static bool MayRewrite() { return mayRewrite_.load(); }
    // Puts both flags back to their start values (a new model in the same process).
    static void ResetLoadFlags();

private:
    // Calls onRecord (false: the record is missing) with each line that parses, in
    // file order; counts the lines that do not.
    template <class OnRecord>
    int ForEachStoredRecord(const std::string& bytes, const std::atomic<bool>& cancel,
                            OnRecord onRecord);
    // A parsed copy of each line with a path that exists.
    int ReadRecords(const std::string& bytes, const std::atomic<bool>& cancel, unsigned* count);
    void RegisterRecords(const std::atomic<bool>& cancel, ILogDataProvider* provider);
    void PreloadLastLogs(const std::atomic<bool>& cancel, ILogDataProvider* provider);

    bool open_ = false;
    std::vector<LogHeader> records_;
    XpString path_;
    int skippedLines_ = 0;
    // The paths this process read from or wrote to the file: a stored record it never
    // saw was added by another process and is kept when this one saves.
    std::set<std::wstring> seenPaths_;
    XpCriticalSection lock_;

    static std::atomic<bool> loadFinished_;
    static std::atomic<bool> mayRewrite_;
};
