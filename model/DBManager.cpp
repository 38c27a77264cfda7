#include "model/DBManager.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>

#include "foundation/XpAtomicWrite.h"
#include "foundation/XpFile.h"
#include "foundation/XpFileLock.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpUtf8.h"
#include "model/CScopedLock.h"
#include "model/ILogContent.h"
#include "model/ILogDataProvider.h"
#include "model/LogFileJoin.h"

std::atomic<bool> DBManager::loadFinished_{true};
std::atomic<bool> DBManager::mayRewrite_{true};

namespace
{

constexpr int kFieldCount = 6;
constexpr int kTimeChars = 19;
constexpr int kMaxBackupNumber = 99;

// Clears the load-finished flag for the length of a load, whichever way it ends.
class LoadRunning
{
public:
    explicit LoadRunning(std::atomic<bool>& finished) : finished_(finished)
    {
        finished_.store(false);
    }
    ~LoadRunning() { finished_.store(true); }
    LoadRunning(const LoadRunning&) = delete;
    LoadRunning& operator=(const LoadRunning&) = delete;

private:
    std::atomic<bool>& finished_;
};

// Numbers are stored in ASCII; anything else in a number field makes the line broken.
bool ToAscii(std::wstring_view text, std::string* ascii)
{
    ascii->clear();
    for (wchar_t ch : text)
    {
        if (ch <= 0 || ch > 0x7F)
        {
            return false;
        }
        ascii->push_back(static_cast<char>(ch));
    }
    return true;
}

template <class Number> bool ParseNumber(std::wstring_view text, Number* value)
{
    std::string ascii;
    if (!ToAscii(text, &ascii) || ascii.empty())
    {
        return false;
    }
    const char* end = ascii.data() + ascii.size();
    const std::from_chars_result parsed = std::from_chars(ascii.data(), end, *value);
    return parsed.ec == std::errc() && parsed.ptr == end;
}

bool ParseFlags(std::wstring_view text, int8_t* flags)
{
    int value = 0;
    if (!ParseNumber(text, &value) || value < INT8_MIN || value > INT8_MAX)
    {
        return false;
    }
    *flags = static_cast<int8_t>(value);
    return true;
}

bool ParseTime(std::wstring_view text, double* days)
{
    double value = 0.0;
    if (!ParseNumber(DBManager::ReadField(text), &value) || !std::isfinite(value))
    {
        return false;
    }
    *days = value;
    return true;
}

// A path that does not fit is refused: a shortened path names another file.
bool ParsePath(std::wstring_view text, LogHeader* record)
{
    if (static_cast<int>(text.size()) > DBManager::kMaxEscapedPath)
    {
        return false;
    }
    const std::wstring path = DBManager::ReadField(text);
    return record->SetPath(XpString(path.c_str(), static_cast<int>(path.size())));
}

// A name is only shown, so a long one is cut as the list would show it anyway.
void ParseName(std::wstring_view text, LogHeader* record)
{
    std::wstring name = DBManager::ReadField(text);
    if (name.size() >= static_cast<std::size_t>(LogHeader::kNameSize))
    {
        name.resize(LogHeader::kNameSize - 1);
    }
    record->SetName(XpString(name.c_str(), static_cast<int>(name.size())));
}

bool ParseField(std::wstring_view text, int index, LogHeader* record)
{
    switch (index)
    {
    case 0:
        return ParseFlags(text, &record->flags);
    case 1:
        return ParsePath(text, record);
    case 2:
        ParseName(text, record);
        return true;
    case 3:
        return ParseTime(text, &record->startTime);
    case 4:
        return ParseTime(text, &record->endTime);
    case 5:
        return ParseNumber(text, &record->bias);
    default:
        return true;
    }
}

// Field separators: a comma with a double quote on both sides. A comma inside a text is
// always escaped, so it never stands between two quotes.
std::vector<std::size_t> FindSeparators(std::wstring_view line)
{
    std::vector<std::size_t> separators;
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
    {
        if (line[i] == L',' && line[i - 1] == L'"' && line[i + 1] == L'"')
        {
            separators.push_back(i);
        }
    }
    return separators;
}

// The escaped name, shortened by whole characters until it fits.
std::wstring FittingName(std::wstring_view name, std::size_t dropped)
{
    std::wstring_view kept = name.substr(0, name.size() - dropped);
    std::wstring escaped = DBManager::EscapeText(kept);
    while (escaped.size() > static_cast<std::size_t>(DBManager::kMaxEscapedName) && !kept.empty())
    {
        kept.remove_suffix(1);
        escaped = DBManager::EscapeText(kept);
    }
    return escaped;
}

std::string BuildLine(const LogHeader& record, const std::wstring& path, const std::wstring& name)
{
    std::string line = "\"" + std::to_string(record.flags) + "\",\"";
    XpUtf8::EncodeAppend(line, path);
    line += "\",\"";
    XpUtf8::EncodeAppend(line, name);
    line += "\",\"" + DBManager::FormatTime(record.startTime) + "\",\"" +
            DBManager::FormatTime(record.endTime) + "\",\"" + std::to_string(record.bias) + "\"\n";
    return line;
}

XpError ReadWholeFile(const XpString& path, std::string* bytes)
{
    XpFile file(path);
    if (XpError result = file.Open(XP_FILE_READ | XP_FILE_SEQUENTIAL))
    {
        return result;
    }
    char buffer[16384];
    for (;;)
    {
        uint64_t got = 0;
        const XpError result = file.Read(buffer, sizeof(buffer), &got);
        bytes->append(buffer, got);
        if (result == XP_E_END_OF_DATA || (result == XP_S_OK && got == 0))
        {
            return XP_S_OK;
        }
        if (result != XP_S_OK)
        {
            return result;
        }
    }
}

// The base of a backup name: the path without the extension of its file name.
XpString BackupBase(const XpString& path)
{
    const int dot = path.ReverseFind(L'.');
    const int slash = path.ReverseFind(XP_PATH_SEPARATOR);
    return dot > slash ? path.Left(dot) : path;
}

} // namespace

void DBManager::ResetLoadFlags()
{
    loadFinished_.store(true);
    mayRewrite_.store(true);
}

HRESULT DBManager::Open(const wchar_t* path)
{
    if (path == nullptr)
    {
        return E_INVALIDARG;
    }
    path_ = XpString(path);
    if (open_)
    {
        return S_OK;
    }
    if (const XpError made = XpFile::CreateIfMissing(path_); made != XP_S_OK)
    {
        // The interface answers E_FAIL only; the reason goes to the diagnostic output.
        std::fprintf(stderr, "trailmark: the log list file cannot be opened (error 0x%X)\n",
                     static_cast<unsigned>(made));
        return E_FAIL;
    }
    open_ = true;
    return S_OK;
}

void DBManager::Close()
{
    open_ = false;
}

int DBManager::LoadAll(unsigned* count, const std::atomic<bool>& cancel, ILogDataProvider* provider)
{
    CScopedLock lock(&lock_);
    LoadRunning running(loadFinished_);
    unsigned found = 0;
    if (count != nullptr)
    {
        *count = 0;
    }
    records_.clear();
    seenPaths_.clear();
    skippedLines_ = 0;
    std::string bytes;
    if (!open_ || ReadWholeFile(path_, &bytes) != XP_S_OK)
    {
        return E_FAIL;
    }
    const int result = ReadRecords(bytes, cancel, &found);
    // A load cancelled before its first line still leaves the stored list unread.
    const bool readAny = found > 0 || result != kLoadAllFound || (cancel.load() && !bytes.empty());
    if (!cancel.load() && !records_.empty() && provider != nullptr)
    {
        RegisterRecords(cancel, provider);
        PreloadLastLogs(cancel, provider);
    }
    if (count != nullptr)
    {
        *count = found;
    }
    if (readAny)
    {
        mayRewrite_.store(!cancel.load());
    }
    return result;
}

template <class OnRecord>
int DBManager::ForEachStoredRecord(const std::string& bytes, const std::atomic<bool>& cancel,
                                   OnRecord onRecord)
{
    int result = kLoadAllFound;
    // One work record for all lines: a field missing at the end of a line keeps the
    // value of the line before.
    LogHeader work;
    std::size_t start = 0;
    while (start < bytes.size() && !cancel.load())
    {
        std::size_t end = bytes.find('\n', start);
        const bool hasBreak = end != std::string::npos;
        if (!hasBreak)
        {
            end = bytes.size();
        }
        std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        if (line.size() + (hasBreak ? 1 : 0) > static_cast<std::size_t>(kMaxLineBytes))
        {
            ++skippedLines_;
            result = kLoadSomeMissing;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        if (line.empty())
        {
            continue;
        }
        LogHeader parsed = work;
        if (!ParseRecord(XpUtf8::Decode(line), &parsed))
        {
            ++skippedLines_;
            result = kLoadSomeMissing;
            continue;
        }
        work = parsed;
        if (!onRecord(work))
        {
            result = kLoadSomeMissing;
        }
    }
    return result;
}

int DBManager::ReadRecords(const std::string& bytes, const std::atomic<bool>& cancel,
                           unsigned* count)
{
    return ForEachStoredRecord(bytes, cancel,
                               [&](const LogHeader& record)
                               {
                                   seenPaths_.insert(record.path);
                                   if (!XpFileOperation::FileExists(record.GetPath()))
                                   {
                                       return false;
                                   }
                                   records_.push_back(record);
                                   ++*count;
                                   return true;
                               });
}

void DBManager::RegisterRecords(const std::atomic<bool>& cancel, ILogDataProvider* provider)
{
    for (const LogHeader& stored : records_)
    {
        if (cancel.load())
        {
            return;
        }
        // The log manager changes the record it registers; the list keeps what was read.
        LogHeader record = stored;
        provider->AddLogFromRecord(&record, false, nullptr);
    }
}

// The logs shown first are the last of the list, so those are read at start-up.
void DBManager::PreloadLastLogs(const std::atomic<bool>& cancel, ILogDataProvider* provider)
{
    const int logCount = provider->GetCount();
    if (records_.size() > static_cast<std::size_t>(kPreloadCount))
    {
        int loaded = 0;
        for (int position = logCount - 1; position >= 0 && loaded < kPreloadCount && !cancel.load();
             --position)
        {
            bool ok = false;
            provider->GetLogAt(position, nullptr, true, &ok);
            loaded += ok ? 1 : 0;
        }
        return;
    }
    for (int position = 0; position < logCount && !cancel.load(); ++position)
    {
        provider->GetLogAt(position, nullptr, true, nullptr);
    }
}

XpError DBManager::RewriteAll(ILogDataProvider* provider)
{
    if (!mayRewrite_.load())
    {
        return XP_S_OK;
    }
    CScopedLock lock(&lock_);
    if (path_.IsEmpty() || provider == nullptr)
    {
        return XP_S_OK;
    }
    // Another process (a second window) may have added logs since this one read the
    // file: the file is read again under the lock, and its records that this process
    // never saw are kept behind this list. Those it saw and no longer lists were removed.
    const std::string native = XpFileSys::Native(path_);
    XpFileLock fileLock(native);
    std::string content;
    std::set<std::wstring> ours;
    const int logCount = provider->GetCount();
    for (int position = 0; position < logCount; ++position)
    {
        ILogContent* log = provider->GetLogAt(position, nullptr, false, nullptr);
        std::string line;
        if (log != nullptr && FormatRecord(*log->GetHeader(), &line))
        {
            content += line;
            ours.insert(log->GetHeader()->path);
        }
    }
    // A stored file that cannot be read now may hold another window's logs: it is kept
    // as it is rather than replaced by this window's list alone.
    std::string stored;
    const XpError read = ReadWholeFile(path_, &stored);
    if (read != XP_S_OK && read != XP_E_FILE_NOT_FOUND && read != XP_E_PATH_NOT_FOUND)
    {
        return read;
    }
    const int skipped = skippedLines_;
    const std::atomic<bool> never{false};
    ForEachStoredRecord(stored, never,
                        [&](const LogHeader& record)
                        {
                            std::string line;
                            if (!ours.count(record.path) && !seenPaths_.count(record.path) &&
                                FormatRecord(record, &line))
                            {
                                content += line;
                                ours.insert(record.path);
                            }
                            return true;
                        });
    // Lines that do not read are dropped by the rewrite; the file holding them is kept
    // aside first, where a person can still find them.
    const bool dropsLines = skippedLines_ != skipped;
    skippedLines_ = skipped;
    if (dropsLines)
    {
        if (const XpError kept = XpKeepAside(native, stored); kept != XP_S_OK)
        {
            return kept;
        }
    }
    if (const XpError written = XpWriteFileAtomically(native, content); written != XP_S_OK)
    {
        return written;
    }
    for (int position = 0; position < logCount; ++position)
    {
        if (ILogContent* log = provider->GetLogAt(position, nullptr, false, nullptr))
        {
            seenPaths_.insert(log->GetHeader()->path);
        }
    }
    return XP_S_OK;
}

bool DBManager::FormatRecord(const LogHeader& record, std::string* line)
{
    const std::wstring path = EscapeText(record.path);
    if (path.size() > static_cast<std::size_t>(kMaxEscapedPath))
    {
        return false;
    }
    const std::wstring_view name(record.name);
    for (std::size_t dropped = 0; dropped <= name.size(); ++dropped)
    {
        std::string candidate = BuildLine(record, path, FittingName(name, dropped));
        if (candidate.size() <= static_cast<std::size_t>(kMaxLineBytes))
        {
            *line = std::move(candidate);
            return true;
        }
    }
    return false;
}

namespace
{

std::string TimeText(double days, int precision)
{
    char buffer[64];
    const std::to_chars_result printed =
        std::to_chars(buffer, buffer + sizeof(buffer), days, std::chars_format::general, precision);
    return std::string(buffer, printed.ec == std::errc() ? printed.ptr : buffer);
}

// The stored form: at most 19 characters, cut from 20 significant digits. Cutting drops
// only decimals of a plain number; a cut through the integer digits or the exponent would
// store another time, so such a number gets fewer digits instead.
std::string NineteenCharacterTime(double days)
{
    std::string text = TimeText(days, 20);
    if (text.size() <= static_cast<std::size_t>(kTimeChars))
    {
        return text;
    }
    const std::size_t point = text.find('.');
    if (text.find('e') == std::string::npos && point != std::string::npos &&
        point < static_cast<std::size_t>(kTimeChars))
    {
        text.resize(kTimeChars);
        return text;
    }
    for (int precision = 19; precision > 0 && text.size() > static_cast<std::size_t>(kTimeChars);
         --precision)
    {
        text = TimeText(days, precision);
    }
    return text;
}

bool ReadsBackAs(const std::string& text, double days)
{
    double back = 0.0;
    const char* end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, back);
    return parsed.ec == std::errc() && parsed.ptr == end &&
           std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(days);
}

} // namespace

// A time must read back as the very same number, or every save moves it a little further
// (a sign or leading zeros leave fewer digits in 19 characters). The 19-character form is
// kept wherever it reads back; otherwise the shortest text that does, a few characters
// longer, is stored.
std::string DBManager::FormatTime(double days)
{
    std::string text = NineteenCharacterTime(days);
    if (ReadsBackAs(text, days) || !std::isfinite(days))
    {
        return text;
    }
    char buffer[64];
    const std::to_chars_result printed = std::to_chars(buffer, buffer + sizeof(buffer), days);
    return printed.ec == std::errc() ? std::string(buffer, printed.ptr) : text;
}

std::wstring DBManager::EscapeText(std::wstring_view text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t ch : text)
    {
        switch (ch)
        {
        case L'\n':
            escaped += L"\\n";
            break;
        case L'\r':
            escaped += L"\\r";
            break;
        case L'\\':
            escaped += L"\\\\";
            break;
        case L',':
            escaped += L"\\,";
            break;
        case L'"':
            escaped += L"\"\"";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

std::wstring DBManager::ReadField(std::wstring_view field)
{
    std::wstring text;
    for (std::size_t i = 0; i < field.size(); ++i)
    {
        const wchar_t ch = field[i];
        if (ch != L'\\' && ch != L'"')
        {
            text += ch;
            continue;
        }
        const wchar_t next = i + 1 < field.size() ? field[i + 1] : L'\0';
        if (ch == L'"' && next == L'"')
        {
            text += L'"';
        }
        else if (ch == L'\\' && (next == L'\\' || next == L','))
        {
            text += next;
        }
        else if (ch == L'\\' && next == L'n')
        {
            text += L'\n';
        }
        else if (ch == L'\\' && next == L'r')
        {
            text += L'\r';
        }
        else
        {
            break;
        }
        ++i;
    }
    return text;
}

bool DBManager::ParseRecord(std::wstring_view line, LogHeader* record)
{
    if (line.size() < 2 || line.front() != L'"' || line.back() != L'"')
    {
        return false;
    }
    const std::vector<std::size_t> separators = FindSeparators(line);
    LogHeader parsed = *record;
    std::size_t fieldStart = 1;
    for (std::size_t index = 0;
         index <= separators.size() && index < static_cast<std::size_t>(kFieldCount); ++index)
    {
        // Each field ends before the quote that closes it.
        const std::size_t fieldEnd =
            index < separators.size() ? separators[index] - 1 : line.size() - 1;
        if (fieldEnd < fieldStart)
        {
            return false;
        }
        if (!ParseField(line.substr(fieldStart, fieldEnd - fieldStart), static_cast<int>(index),
                        &parsed))
        {
            return false;
        }
        fieldStart = index < separators.size() ? separators[index] + 2 : line.size();
    }
    *record = parsed;
    return true;
}

// ---- merging log files ---------------------------------------------------------------

int DBManager::MergeLogFiles(int positionA, int positionB, ILogDataProvider* provider)
{
    CScopedLock lock(&lock_);
    XpString backupA;
    XpString backupB;
    const int result = MergeFiles(positionA, positionB, &backupA, &backupB, provider);
    if (result != 0)
    {
        return result;
    }
    const LogHeader kept = *provider->GetLogAt(positionA, nullptr, false, nullptr)->GetHeader();
    const LogHeader other = *provider->GetLogAt(positionB, nullptr, false, nullptr)->GetHeader();
    // The user's log keeps its name, flags, bias and file; only the time range grows.
    LogHeader joined;
    joined.flags = kept.flags;
    joined.bias = kept.bias;
    joined.startTime = std::min(kept.startTime, other.startTime);
    joined.endTime = std::max(kept.endTime, other.endTime);
    std::copy(std::begin(kept.name), std::end(kept.name), joined.name);
    std::copy(std::begin(kept.path), std::end(kept.path), joined.path);
    // Replaces log A, whose path it has, by a log read from the joined file.
    provider->AddLogFromRecord(&joined, true, nullptr);
    return 0;
}

int DBManager::MergeFiles(int positionA, int positionB, XpString* backupA, XpString* backupB,
                          ILogDataProvider* provider)
{
    CScopedLock lock(&lock_);
    ILogContent* logA =
        provider != nullptr ? provider->GetLogAt(positionA, nullptr, false, nullptr) : nullptr;
    ILogContent* logB =
        provider != nullptr ? provider->GetLogAt(positionB, nullptr, false, nullptr) : nullptr;
    if (logA == nullptr || logB == nullptr || logA == logB)
    {
        return 1;
    }
    const LogHeader& headerA = *logA->GetHeader();
    const LogHeader& headerB = *logB->GetHeader();
    // A locate searches the points by time: the later log's points follow the earlier
    // log's, whichever the user picked first, and logs that overlap are not joined.
    const bool aFirst = headerA.startTime <= headerB.startTime;
    const LogHeader& earlier = aFirst ? headerA : headerB;
    const LogHeader& later = aFirst ? headerB : headerA;
    if (later.startTime < earlier.endTime)
    {
        return 1;
    }
    const XpString pathA = headerA.GetPath();
    const XpString pathB = headerB.GetPath();
    XpString joined;
    if (LogFileJoin::Join(earlier.GetPath(), later.GetPath(), &joined) != XP_S_OK)
    {
        return 1;
    }
    if (!MakeBackup(pathA, backupA))
    {
        XpFileOperation::DeleteFile(joined);
        return E_FAIL;
    }
    if (!MakeBackup(pathB, backupB))
    {
        XpFileOperation::DeleteFile(joined);
        XpFileOperation::DeleteFile(*backupA);
        return 1;
    }
    // A is replaced in one step; until then both log files are as they were.
    if (XpMovePath(joined, pathA, false, nullptr) != XP_S_OK)
    {
        XpFileOperation::DeleteFile(joined);
        XpFileOperation::DeleteFile(*backupA);
        XpFileOperation::DeleteFile(*backupB);
        return 1;
    }
    // B's points live on in the joined file and in its backup.
    XpFileOperation::DeleteFile(pathB);
    return 0;
}

bool DBManager::MakeBackup(const XpString& path, XpString* backupPath)
{
    const XpString base = BackupBase(path);
    for (int number = 0; number <= kMaxBackupNumber; ++number)
    {
        XpString candidate = base;
        if (number == 0)
        {
            candidate += L".bak";
        }
        else
        {
            candidate.AppendFormat(L"(%d).bak", number);
        }
        if (XpCopyPath(path, candidate, false, nullptr) == XP_S_OK)
        {
            *backupPath = candidate;
            return true;
        }
    }
    return false;
}
