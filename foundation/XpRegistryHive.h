#pragma once
// One registry hive (the per-user or the machine one) kept in a text file that a person
// can read and edit. Key and value names compare without regard to case and keep the
// case they were created with; values keep their type and bytes exactly.
//
// File format (UTF-8, lines end in "\n"):
//
//     TRAILMARK REGISTRY 1
//     ; comment lines start with ';'
//     [SOFTWARE\Vemo Corporation\Lumenade\Trailmark]
//     "CurrentVersion"="2.1"                  REG_SZ (stored with its terminator)
//     "VID"=dword:0000054c                    REG_DWORD
//     "TZI"=hex:c4,ff,ff,ff,00,00             REG_BINARY
//     "Path"=hex(2):25,00,00,00               any other type, by number, raw bytes
//     @="default value"                       the value without a name
//
// A section names a key by its full path from the hive's root, levels separated by '\'.
// In quoted names and texts, '\\', '\"', '\n', '\r', '\t' and '\0' stand for themselves;
// a REG_SZ value whose bytes are not a terminated text is written in the hex(1) form.
//
// Several processes share a hive: reads re-load the file when it changed on disk, and
// each write re-reads, changes and saves the whole file under an advisory lock, through
// a temporary file and a rename, so no writer loses another's values and a failed save
// leaves the file as it was. A line that does not read is skipped; the file holding it
// is copied aside before it is first rewritten. A file that is there but cannot be read
// (no right to it, a disk error) is never written over: changes fail until it reads.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XpError.h"

constexpr uint32_t XP_REG_NONE = 0;
constexpr uint32_t XP_REG_SZ = 1;
constexpr uint32_t XP_REG_EXPAND_SZ = 2;
constexpr uint32_t XP_REG_BINARY = 3;
constexpr uint32_t XP_REG_DWORD = 4;

struct XpRegistryValue
{
    uint32_t type = XP_REG_NONE;
    std::vector<uint8_t> data;
};

class XpRegistryHive
{
public:
    explicit XpRegistryHive(std::string nativePath);

    // The hive of a root: 1 the machine hive, anything else the per-user hive. The files
    // are $TRAILMARK_REG_MACHINE (else "machine.reg" in the program folder) and
    // $TRAILMARK_REG_USER (else $XDG_CONFIG_HOME/trailmark/user.reg), looked up anew on
    // each call so that tests can point them elsewhere.
    static std::shared_ptr<XpRegistryHive> ForRoot(int root);

    bool KeyExists(std::wstring_view keyPath);
    // Creates the key and its missing parents; false when the hive cannot be saved.
    bool CreateKey(std::wstring_view keyPath);
    bool GetValue(std::wstring_view keyPath, std::wstring_view name, XpRegistryValue& out);
    // False when the key is missing or the hive cannot be saved.
    bool SetValue(std::wstring_view keyPath, std::wstring_view name, const XpRegistryValue& value);
    // Sub-key names in case-insensitive order; empty when the key is missing.
    std::vector<std::wstring> EnumSubKeys(std::wstring_view keyPath);

    const std::string& NativePath() const { return path_; }

    // The text form, exposed for the build-time writer of the machine hive and for tests.
    struct Key;
    static std::string Serialize(const Key& root);
    // False when the text is not wholly a hive (no header, a line that does not read, a
    // value cut short by the end of the text); every line that did read is in `root`.
    static bool Parse(std::string_view text, Key& root);
    // Splits a key path at '\' and '/', dropping empty levels.
    static std::vector<std::wstring> SplitPath(std::wstring_view keyPath);
    // Case folding used for names; independent of the process locale.
    static std::wstring Fold(std::wstring_view name);

    struct NamedValue
    {
        std::wstring name;
        XpRegistryValue value;
    };
    struct Key
    {
        std::wstring name;
        std::map<std::wstring, Key> subKeys;       // by folded name
        std::map<std::wstring, NamedValue> values; // by folded name
        Key* Find(const std::vector<std::wstring>& levels);
        Key& FindOrCreate(const std::vector<std::wstring>& levels);
    };

private:
    struct FileStamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        int64_t modifiedNs = -1;
        int64_t size = -1;
        bool operator==(const FileStamp&) const = default;
    };

    XpError RefreshLocked();
    bool KeepUnreadLocked();
    void SayNotSavedLocked(XpError failure);
    int CurrentStamp(FileStamp* stamp) const;
    template <class Change> bool ModifyLocked(Change change);

    std::string path_;
    std::mutex mutex_;
    Key root_;
    FileStamp loaded_;
    std::string unreadText_;        // the file as read, while it holds lines that did not read
    XpError readFailure_ = XP_S_OK; // why the file could not be read last time, said once
    XpError saveFailure_ = XP_S_OK; // why the last change could not be saved, said once
};
