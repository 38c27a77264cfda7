/*
 * Keeps a tree of keys and values in memory and mirrors it in one text file that other processes
 * may change too. Readers take the mutex, let RefreshLocked reload the file if its stamp changed,
 * and search the tree by folded names. Changes go through ModifyLocked, which takes the file lock,
 * refreshes, sets unreadable text aside, applies the change and replaces the file, undoing the
 * change in memory if a step fails. Serialize and Parse are counterparts, so a new value form has
 * to be added to both. Methods ending in Locked expect mutex_ to be held.
 */
#include "foundation/XpRegistryHive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <locale.h>

#include "foundation/XpAtomicWrite.h"
#include "foundation/XpFileLock.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpTemporaryFile.h"
#include "foundation/XpUtf16.h"
#include "foundation/XpUtf8.h"

namespace
{

// Parse compares the line with this exact text. A file with another header still gives its values,
// but counts as not whole and is copied aside before the first rewrite.
constexpr std::string_view kHeader = "TRAILMARK REGISTRY 1";

// ---- names -----------------------------------------------------------------------

locale_t FoldingLocale()
{
    // Created once and used only for folding, so names compare alike whatever locale the process
    // has set. Where C.UTF-8 is not installed, the plain C locale takes its place.
    static locale_t loc = []
    {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

// ---- text form: writing ----------------------------------------------------------

void AppendQuoted(std::string& out, std::wstring_view text)
{
    // Parse cuts the text at line ends before it looks at quotes, so a line break inside a value
    // must be escaped or it would split the value in two. ReadQuoted undoes each escape written
    // here.
    out += '"';
    for (wchar_t ch : text)
    {
        switch (ch)
        {
        case L'\\':
            out += "\\\\";
            break;
        case L'"':
            out += "\\\"";
            break;
        case L'\n':
            out += "\\n";
            break;
        case L'\r':
            out += "\\r";
            break;
        case L'\t':
            out += "\\t";
            break;
        case L'\0':
            out += "\\0";
            break;
        default:
            XpUtf8::EncodeAppend(out, std::wstring_view(&ch, 1));
        }
    }
    out += '"';
}

void AppendHex(std::string& out, const std::vector<uint8_t>& data)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i)
    {
        // The comma goes before every byte but the first, so 0A FF becomes "0a,ff" and an empty
        // block writes nothing.
        if (i)
            out += ',';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
}

// A REG_SZ value can be written as a quoted text when its bytes are exactly UTF-16 text
// followed by one terminator and that text has no inner terminator.
bool AsPlainText(const XpRegistryValue& value, std::wstring& text)
{
    const auto& d = value.data;
    // The size is checked before the last two bytes are read; an odd count cannot be whole UTF-16
    // units.
    if (value.type != XP_REG_SZ || d.size() < 2 || d.size() % 2 != 0)
        return false;
    if (d[d.size() - 1] != 0 || d[d.size() - 2] != 0)
        return false;
    text = XpUtf16::DecodeLE(d.data(), d.size() - 2);
    // Encoding the text again must give the same number of bytes. A value that fails this is
    // written as hex, which keeps its bytes as they are.
    return text.find(L'\0') == std::wstring::npos && XpUtf16::EncodeLE(text).size() == d.size() - 2;
}

void AppendValue(std::string& out, const XpRegistryHive::NamedValue& nv)
{
    // The nameless value of a key is written as a bare @, which cannot be confused with a quoted
    // name.
    if (nv.name.empty())
        out += '@';
    else
        AppendQuoted(out, nv.name);
    out += '=';
    const XpRegistryValue& v = nv.value;
    std::wstring text;
    char number[32];
    if (AsPlainText(v, text))
    {
        AppendQuoted(out, text);
    }
    else if (v.type == XP_REG_DWORD && v.data.size() == 4)
    {
        // The top byte is widened before the shift, because 0x80 << 24 does not fit a signed int.
        // The bytes 2C 01 00 00 give "dword:0000012c".
        uint32_t n = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | uint32_t(v.data[3]) << 24;
        snprintf(number, sizeof number, "dword:%08x", n);
        out += number;
    }
    else
    {
        // Texts that AsPlainText refused and numbers that are not four bytes long end up here as
        // well; their type goes into the brackets, so ReadData restores both type and bytes.
        if (v.type == XP_REG_BINARY)
        {
            out += "hex:";
        }
        else
        {
            snprintf(number, sizeof number, "hex(%x):", v.type);
            out += number;
        }
        AppendHex(out, v.data);
    }
    out += '\n';
}

void AppendKey(std::string& out, const XpRegistryHive::Key& key, const std::wstring& path)
{
    // The root has an empty path and gets no section of its own. A key without values still gets
    // its section line, which is how a newly created key survives a reload.
    if (!path.empty())
    {
        out += '[';
        XpUtf8::EncodeAppend(out, path);
        out += "]\n";
        for (const auto& [folded, nv] : key.values)
            AppendValue(out, nv);
        out += '\n';
    }
    // Each section line carries the full path, so reading does not depend on nesting or on the
    // order of sections.
    for (const auto& [folded, sub] : key.subKeys)
        AppendKey(out, sub, path.empty() ? sub.name : path + L'\\' + sub.name);
}

// ---- text form: reading ----------------------------------------------------------

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::string_view line, size_t& pos, std::wstring& text)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    // Bytes are gathered first and decoded together, since one character may take several UTF-8
    // bytes. On failure text is left as it was.
    std::string bytes;
    for (++pos; pos < line.size(); ++pos)
    {
        char ch = line[pos];
        if (ch == '"')
        {
            ++pos;
            text = XpUtf8::Decode(bytes);
            return true;
        }
        if (ch == '\\')
        {
            if (++pos >= line.size())
                return false;
            switch (line[pos])
            {
            case 'n':
                ch = '\n';
                break;
            case 'r':
                ch = '\r';
                break;
            case 't':
                ch = '\t';
                break;
            case '0':
                ch = '\0';
                break;
            default:
                // An escaped backslash or quote stands for itself, and so does any other character
                // without a meaning of its own.
                ch = line[pos];
            }
        }
        bytes += ch;
    }
    return false;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ReadHexList(std::string_view text, std::vector<uint8_t>& out)
{
    // An empty list is valid and gives no bytes, which matches what AppendValue writes for an
    // empty block.
    size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        // A byte needs two digits, so "01,f" is refused. The bytes read so far stay in out, and
        // ReadValueLine then drops the whole value.
        if (pos + 2 > text.size())
            return false;
        int hi = HexDigit(text[pos]), lo = HexDigit(text[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        pos += 2;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos < text.size())
        {
            if (text[pos] != ',')
                return false;
            ++pos;
        }
    }
    return true;
}

bool ReadHexNumber(std::string_view text, uint32_t& out)
{
    // Eight digits fill 32 bits exactly; a ninth would push the first one out. "12c" grows through
    // 1 and 18 to 300.
    if (text.empty() || text.size() > 8)
        return false;
    out = 0;
    for (char c : text)
    {
        int d = HexDigit(c);
        if (d < 0)
            return false;
        out = out << 4 | static_cast<uint32_t>(d);
    }
    return true;
}

bool ReadData(std::string_view text, XpRegistryValue& value)
{
    size_t pos = 0;
    std::wstring str;
    if (!text.empty() && text[0] == '"')
    {
        // The closing quote must be the last character, so text behind it makes the whole line
        // unreadable.
        if (!ReadQuoted(text, pos, str) || pos != text.size())
            return false;
        value.type = XP_REG_SZ;
        value.data = XpUtf16::EncodeLE(str);
        value.data.push_back(0);
        value.data.push_back(0);
        return true;
    }
    uint32_t number = 0;
    if (text.starts_with("dword:"))
    {
        if (!ReadHexNumber(text.substr(6), number))
            return false;
        value.type = XP_REG_DWORD;
        value.data = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                      uint8_t(number >> 24)};
        return true;
    }
    if (text.starts_with("hex:"))
    {
        value.type = XP_REG_BINARY;
        return ReadHexList(text.substr(4), value.data);
    }
    if (text.starts_with("hex("))
    {
        // In "hex(7):41,00" the close is at 5: the type is the one digit from 4, and the list
        // starts at 7. Empty brackets fail in ReadHexNumber.
        size_t close = text.find("):");
        if (close == std::string_view::npos || !ReadHexNumber(text.substr(4, close - 4), number))
            return false;
        value.type = number;
        return ReadHexList(text.substr(close + 2), value.data);
    }
    return false;
}

bool ReadValueLine(std::string_view line, XpRegistryHive::Key& key)
{
    XpRegistryHive::NamedValue nv;
    size_t pos = 0;
    // Reading line[0] needs a line that is not empty; Parse skips empty ones before it calls this.
    if (line[0] == '@')
    {
        pos = 1;
    }
    else if (!ReadQuoted(line, pos, nv.name))
    {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    if (!ReadData(line.substr(pos + 1), nv.value))
        return false;
    // Names that differ only in case share one slot, so the last such line in a section wins.
    key.values[XpRegistryHive::Fold(nv.name)] = std::move(nv);
    return true;
}

std::string_view Trim(std::string_view s)
{
    // Removing '\r' lets files with Windows line ends be read. The result still points into the
    // caller's text.
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string DefaultUserHivePath()
{
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute folder is accepted; an unset, empty or relative setting falls back to
    // .config under HOME.
    if (config && *config == '/')
    {
        base = config;
    }
    else
    {
        const char* home = getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/trailmark/user.reg";
}

std::string DefaultMachineHivePath()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "machine.reg";
    // readlink writes no terminating zero, so the length comes from its result. "/opt/app/bin" is
    // cut after its last slash and gives "/opt/app/machine.reg".
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "machine.reg";
}

// 0, or the errno that kept the file from being read whole.
int ReadWholeFile(const std::string& path, std::string& out)
{
    int fd = -1;
    if (const int err = XpFileSys::Open(path, O_RDONLY, 0, &fd); err != 0)
        return err;
    struct stat info
    {
    };
    int err = XpFileSys::FStat(fd, path, &info);
    // A folder can be opened for reading too, so the kind is checked before the size is used.
    if (err == 0 && !S_ISREG(info.st_mode))
        err = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (err == 0)
    {
        out.resize(static_cast<size_t>(info.st_size));
        uint64_t done = 0;
        err = XpFileSys::ReadFully(fd, path, out.data(), out.size(), &done);
        // The buffer was sized from the file's status; if fewer bytes arrived, the unused zeros
        // are cut off so that Parse does not see them.
        out.resize(static_cast<size_t>(done));
    }
    XpFileSys::Close(fd);
    return err;
}

} // namespace

// ---- Key ---------------------------------------------------------------------------

XpRegistryHive::Key* XpRegistryHive::Key::Find(const std::vector<std::wstring>& levels)
{
    // An empty list of levels gives this key itself, so an empty path names the root.
    Key* key = this;
    for (const auto& level : levels)
    {
        auto it = key->subKeys.find(Fold(level));
        if (it == key->subKeys.end())
            return nullptr;
        key = &it->second;
    }
    return key;
}

XpRegistryHive::Key& XpRegistryHive::Key::FindOrCreate(const std::vector<std::wstring>& levels)
{
    Key* key = this;
    for (const auto& level : levels)
    {
        Key& sub = key->subKeys[Fold(level)];
        // SplitPath gives no empty levels, so an empty name means the key was just created. An
        // existing key keeps its first spelling, even when asked for in another case.
        if (sub.name.empty())
            sub.name = level;
        key = &sub;
    }
    return *key;
}

// ---- static helpers ----------------------------------------------------------------

std::wstring XpRegistryHive::Fold(std::wstring_view name)
{
    // Folding goes character by character and serves lookups only; the spelling to show and save
    // is kept in the name fields.
    std::wstring folded(name);
    for (wchar_t& ch : folded)
        ch = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(ch), FoldingLocale()));
    return folded;
}

std::vector<std::wstring> XpRegistryHive::SplitPath(std::wstring_view keyPath)
{
    std::vector<std::wstring> levels;
    std::wstring level;
    for (wchar_t ch : keyPath)
    {
        if (ch == L'\\' || ch == L'/')
        {
            // Empty levels are dropped, so leading, doubled and trailing separators do not matter:
            // "\A//B\" gives A and B.
            if (!level.empty())
                levels.push_back(std::move(level));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // level is gathered.
            level.clear();
        }
        else
        {
            level += ch;
        }
    }
    if (!level.empty())
        levels.push_back(std::move(level));
    return levels;
}

std::string XpRegistryHive::Serialize(const Key& root)
{
    std::string out(kHeader);
    // The leading ';' makes Parse skip this line. Other comment lines are not kept in the tree, so
    // a rewrite drops them.
    out +=
        "\n; Trailmark settings. One [key] section per key; see the program's documentation.\n\n";
    AppendKey(out, root, std::wstring());
    return out;
}

bool XpRegistryHive::Parse(std::string_view text, Key& root)
{
    // An editor may have put a byte-order mark in front of the header.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    // Stays null until the first section line; a value line before it belongs to no key and makes
    // the text count as not whole.
    Key* current = nullptr;
    bool sawHeader = false;
    bool whole = true;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        // A last line without its line end was cut short: "dword:0" may be the start of
        // "dword:0000000c", so its value is not taken.
        const bool cut = end == std::string_view::npos;
        if (cut)
            end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        // Moved on before the skips below, or a skipped line would be read forever. After a final
        // line end one more round sees an empty line, which is not held against the text.
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (!sawHeader && line == kHeader)
        {
            sawHeader = true;
            continue;
        }
        // A line that does not read (a typing error, appended garbage) is skipped, so the
        // rest of the settings still count; the caller hears that the text was not whole.
        if (line.front() == '[' && line.back() == ']')
        {
            current =
                &root.FindOrCreate(SplitPath(XpUtf8::Decode(line.substr(1, line.size() - 2))));
            whole = whole && sawHeader;
            continue;
        }
        // The cut test comes first, so a cut value line is never stored, not even when it would
        // read well.
        if (cut || !current || !ReadValueLine(line, *current))
            whole = false;
    }
    // An empty text is whole without a header, which is what a missing file comes down to in
    // RefreshLocked.
    return whole && (sawHeader || text.empty());
}

// ---- the hive ----------------------------------------------------------------------

XpRegistryHive::XpRegistryHive(std::string nativePath) : path_(std::move(nativePath)) {}

std::shared_ptr<XpRegistryHive> XpRegistryHive::ForRoot(int root)
{
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<XpRegistryHive>> hives;
    const char* overridePath = getenv(root == 1 ? "TRAILMARK_REG_MACHINE" : "TRAILMARK_REG_USER");
    std::string path = overridePath && *overridePath ? overridePath
                       : root == 1                   ? DefaultMachineHivePath()
                                                     : DefaultUserHivePath();
    // One hive serves each path for the life of the process, so all users of a file share its
    // mutex and its tree. Both roots share a hive when their paths are equal.
    std::lock_guard guard(lock);
    auto& hive = hives[path];
    if (!hive)
        hive = std::make_shared<XpRegistryHive>(path);
    return hive;
}

// The stamp of the file now (that of no file when there is none), or the errno that
// kept it from being looked at.
int XpRegistryHive::CurrentStamp(FileStamp* stamp) const
{
    *stamp = FileStamp();
    struct stat info
    {
    };
    const int err = XpFileSys::Stat(path_, &info);
    // A missing file is a normal state with its own stamp, so its later appearance is noticed as a
    // change.
    if (err == ENOENT)
        return 0;
    if (err != 0)
        return err;
    // Device and inode are part of the stamp so that another file moved into place is noticed even
    // if its size and time are the same.
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp->size = info.st_size;
    return 0;
}

// Re-reads the file when it is not the one read last. No file is an empty hive. A file
// that is there but cannot be read leaves the hive as read last and is not taken as
// read, so the next call tries again; the failure is returned (and said once), since
// a save now would write over settings this process never saw. A file with unreadable
// lines gives the values of the lines that read, and its text is kept for
// KeepUnreadLocked.
XpError XpRegistryHive::RefreshLocked()
{
    // The stamp is taken before the read. If the file changes in between, the stamp kept is the
    // older one, and the next call reads again.
    FileStamp now;
    int err = CurrentStamp(&now);
    if (err == 0 && now == loaded_)
        return XP_S_OK;
    std::string text;
    if (err == 0 && now.size >= 0)
        err = ReadWholeFile(path_, text);
    if (err != 0)
    {
        const XpError failure = XpFileSys::ErrorOf(err, path_);
        if (failure != readFailure_)
            std::fprintf(stderr, "trailmark: the settings file %s cannot be read (error 0x%X)\n",
                         path_.c_str(), static_cast<unsigned>(failure));
        readFailure_ = failure;
        return failure;
    }
    // Cleared after a good read, so that the same failure is reported again if it comes back
    // later.
    readFailure_ = XP_S_OK;
    loaded_ = now;
    // Parsing into a new tree lets keys and values that are gone from the file disappear here too.
    Key fresh;
    unreadText_.clear();
    if (!Parse(text, fresh))
        unreadText_ = std::move(text);
    root_ = std::move(fresh);
    return XP_S_OK;
}

// A file with lines that did not read is copied aside ("<hive>.bad", "<hive>.bad-2", ...)
// before the first rewrite, which would drop those lines; without that copy nothing is
// written.
bool XpRegistryHive::KeepUnreadLocked()
{
    if (unreadText_.empty())
        return true;
    if (const XpError failure = XpKeepAside(path_, unreadText_); failure != XP_S_OK)
    {
        SayNotSavedLocked(failure);
        return false;
    }
    // Cleared only once the copy exists, so later saves make no further copies of the same text.
    unreadText_.clear();
    return true;
}

// Nobody else hears that a setting was lost: the callers of a change go on without it.
// A link whose folder is gone (a dotfiles folder not mounted, moved or removed) is named,
// since the path the program was given looks fine.
void XpRegistryHive::SayNotSavedLocked(XpError failure)
{
    // A failure that repeats is reported once. ModifyLocked resets this after a successful save,
    // so a later failure is heard again.
    if (failure == saveFailure_)
        return;
    saveFailure_ = failure;
    std::string target;
    struct stat info
    {
    };
    std::string why;
    if (XpFollowLinks(path_, &target) == 0 && target != path_ &&
        XpFileSys::Stat(XpFolderOf(target), &info) != 0)
        why = ": it is a link to " + target + ", whose folder does not exist";
    std::fprintf(stderr,
                 "trailmark: a setting was not saved: %s cannot be written (error 0x%X)%s\n",
                 path_.c_str(), static_cast<unsigned>(failure), why.c_str());
}

template <class Change> bool XpRegistryHive::ModifyLocked(Change change)
{
    // Taken before the refresh and held until return. Otherwise another process could save between
    // our read and our write, and its change would be overwritten.
    XpFileLock fileLock(path_);
    if (const XpError unread = RefreshLocked(); unread != XP_S_OK)
    {
        std::fprintf(stderr,
                     "trailmark: a setting was not saved: %s could not be read, and saving "
                     "would replace what it holds (error 0x%X)\n",
                     path_.c_str(), static_cast<unsigned>(unread));
        return false;
    }
    if (!KeepUnreadLocked())
        return false;
    // A full copy, since change may have altered the tree before it gives up. Putting it back
    // keeps memory equal to what was last read or saved.
    Key before = root_;
    if (!change(root_))
    {
        root_ = std::move(before);
        return false;
    }
    // The whole tree is written each time, and the mode 0600 lets only the file's owner read and
    // write it.
    if (const XpError failure = XpWriteFileAtomically(path_, Serialize(root_), 0600);
        failure != XP_S_OK)
    {
        root_ = std::move(before);
        SayNotSavedLocked(failure);
        return false;
    }
    saveFailure_ = XP_S_OK;
    // A stamp that cannot be taken makes the next call read the file again.
    if (CurrentStamp(&loaded_) != 0)
        loaded_.size = -2;
    return true;
}

bool XpRegistryHive::KeyExists(std::wstring_view keyPath)
{
    std::lock_guard guard(mutex_);
    // A failed refresh is not passed on; the answer then comes from the tree as it was last read.
    RefreshLocked();
    return root_.Find(SplitPath(keyPath)) != nullptr;
}

bool XpRegistryHive::CreateKey(std::wstring_view keyPath)
{
    std::lock_guard guard(mutex_);
    RefreshLocked();
    auto levels = SplitPath(keyPath);
    // Opening an existing key for writing thus leaves the file alone.
    if (root_.Find(levels))
        return true;
    // ModifyLocked reads the file again under its lock; if another process has created the key
    // meanwhile, FindOrCreate simply finds it.
    return ModifyLocked(
        [&](Key& root)
        {
            root.FindOrCreate(levels);
            return true;
        });
}

bool XpRegistryHive::GetValue(std::wstring_view keyPath, std::wstring_view name,
                              XpRegistryValue& out)
{
    std::lock_guard guard(mutex_);
    RefreshLocked();
    Key* key = root_.Find(SplitPath(keyPath));
    if (!key)
        return false;
    auto it = key->values.find(Fold(name));
    if (it == key->values.end())
        return false;
    // The value is copied while the mutex is held, so the caller has nothing that a later reload
    // could destroy. On failure out is unchanged.
    out = it->second.value;
    return true;
}

bool XpRegistryHive::SetValue(std::wstring_view keyPath, std::wstring_view name,
                              const XpRegistryValue& value)
{
    std::lock_guard guard(mutex_);
    auto levels = SplitPath(keyPath);
    // No refresh is needed here, as ModifyLocked does one under the file lock. Every successful
    // call rewrites the file, even when the value is the same.
    return ModifyLocked(
        [&](Key& root)
        {
            // A missing key is not created: the change is refused and nothing is written, so
            // CreateKey must have run before.
            Key* key = root.Find(levels);
            if (!key)
                return false;
            auto& slot = key->values[Fold(name)];
            // The first spelling stays: setting "SIZE" after "Size" changes the value and keeps
            // the name "Size".
            if (slot.name.empty())
                slot.name = name;
            slot.value = value;
            return true;
        });
}

std::vector<std::wstring> XpRegistryHive::EnumSubKeys(std::wstring_view keyPath)
{
    std::lock_guard guard(mutex_);
    RefreshLocked();
    std::vector<std::wstring> names;
    // An unknown key gives the same empty list as a key without sub-keys. Only the direct sub-keys
    // are listed, in the spelling they are stored with.
    if (Key* key = root_.Find(SplitPath(keyPath)))
        for (const auto& [folded, sub] : key->subKeys)
            names.push_back(sub.name);
    return names;
}
