#pragma once
// One open registry key under the machine root (1) or the user root (any other value),
// addressed by a key path whose levels are separated by '/' or '\'. The keys live in
// file-backed hives (XpRegistryHive); values are REG_SZ texts, REG_DWORD numbers and
// REG_BINARY blocks, and nothing is ever deleted. Failures give XP_E_GENERIC and reads give
// the caller's default, as the settings code expects.
//
// An object has no lock: one thread uses it at a time. The hive behind it is shared and
// locked, also across processes.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class XpRegistryHive;

constexpr int XP_REG_ROOT_MACHINE = 1;
constexpr int XP_REG_ROOT_USER = 0;
constexpr int XP_REG_ACCESS_READ = 1;
constexpr int XP_REG_ACCESS_WRITE = 2;

class XpRegistry
{
public:
    XpRegistry();
    virtual ~XpRegistry();
    XpRegistry(const XpRegistry&) = delete;
    XpRegistry& operator=(const XpRegistry&) = delete;

    // A new object opened on the key, or null when it cannot be opened.
    static XpRegistry* OpenKey(const XpString& path, int root, int access);
    // Closes and deletes; null is ignored.
    static void Release(XpRegistry* registry);

    XpError Open(const XpString& path, int root, int access);
    // A new object on this key's path + "/" + name, with `access` or, when it has neither
    // bit, this key's access; null when this key is closed or the sub-key cannot be opened.
    XpRegistry* OpenSubKey(const XpString& name, int access);
    XpError Close();

    XpString GetString(const XpString& name, const XpString& defaultValue) const;
    uint32_t GetDword(const XpString& name, uint32_t defaultValue) const;
    // Reads a REG_BINARY value into buffer; *size holds the buffer's size on entry and the
    // value's size on success.
    bool GetBinary(const XpString& name, void* buffer, uint32_t* size) const;
    bool HasValue(const XpString& name) const;
    XpError SetString(const XpString& name, const XpString& text);
    XpError SetDword(const XpString& name, uint32_t number);
    // Writes a REG_BINARY value (window placements, for example).
    XpError SetBinary(const XpString& name, const void* data, uint32_t size);
    std::vector<XpString> EnumSubKeys() const;

    bool IsOpen() const { return hive_ != nullptr; }
    int GetRoot() const { return root_; }
    int GetAccess() const { return access_; }
    const XpString& GetPath() const { return path_; }

    // The form a path or value name takes inside the hive: every '/' becomes '\'.
    static XpString NativePath(const XpString& path);

private:
    bool CanRead() const { return hive_ && (access_ & XP_REG_ACCESS_READ); }
    bool CanWrite() const { return hive_ && (access_ & XP_REG_ACCESS_WRITE); }
    XpError Write(const XpString& name, uint32_t type, std::vector<uint8_t> data);

    std::shared_ptr<XpRegistryHive> hive_;
    XpString path_;
    int root_ = 0;
    int access_ = XP_REG_ACCESS_READ;
};
