/*
 * Reads and writes single values, opening the settings key anew for each call and releasing it on
 * return. Reads use the opening call, writes the creating one.
 */
#include "ui/UiSettings.h"

#include "foundation/XpRegistry.h"
#include "foundation/XpTimeZone.h"
#include "shell/XfRegistryAccess.h"

namespace
{

const wchar_t kSettings[] = L"Settings";

// Releases the key however the caller leaves.
class KeyHolder
{
public:
    explicit KeyHolder(XpRegistry* key) : key_(key) {}
    ~KeyHolder() { XpRegistry::Release(key_); }
    // A copy would release the same key a second time.
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    XpRegistry* operator->() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    XpRegistry* key_;
};

} // namespace

uint32_t UiSettings::ReadDword(const XpString& name, uint32_t defaultValue)
{
    // The holder lives until the value has been read, so the key is released only after its last
    // use.
    KeyHolder key(XfOpenAppSubKey(kSettings));
    return key ? key->GetDword(name, defaultValue) : defaultValue;
}

void UiSettings::WriteDword(const XpString& name, uint32_t value)
{
    KeyHolder key(XfCreateAppSubKey(kSettings));
    if (key)
        key->SetDword(name, value);
}

XpString UiSettings::ReadString(const XpString& name)
{
    KeyHolder key(XfOpenAppSubKey(kSettings));
    // A caller cannot tell a missing value from a stored empty string.
    return key ? key->GetString(name, XpString()) : XpString();
}

void UiSettings::WriteString(const XpString& name, const XpString& value)
{
    KeyHolder key(XfCreateAppSubKey(kSettings));
    if (key)
        key->SetString(name, value);
}

int UiSettings::SystemStandardBias()
{
    return XpGetStandardBias();
}
