/*
 * Gives access to one key of a shared hive. Open picks the hive for the root and stores it with
 * the path and the access bits; no pointer into the hive's tree is kept, so each read or write
 * converts the path again and looks the key up from the top. CanRead and CanWrite stand in front
 * of those calls and fail once Close has dropped the hive. The getters check the stored type and
 * fall back to the caller's default, and the setters build the bytes and meet in Write.
 */
#include "foundation/XpRegistry.h"

#include <cstring>

#include "foundation/XpRegistryHive.h"
#include "foundation/XpUtf16.h"

namespace
{

std::wstring_view View(const XpString& s)
{
    // The view does not own its text. Views of a temporary NativePath result live only until the
    // end of the full expression, so the hive must not keep them.
    return std::wstring_view(s.GetString(), static_cast<size_t>(s.GetLength()));
}

} // namespace

XpRegistry::XpRegistry() = default;

XpRegistry::~XpRegistry()
{
    Close();
}

XpRegistry* XpRegistry::OpenKey(const XpString& path, int root, int access)
{
    auto* registry = new XpRegistry();
    if (registry->Open(path, root, access) != XP_S_OK)
    {
        delete registry;
        return nullptr;
    }
    return registry;
}

void XpRegistry::Release(XpRegistry* registry)
{
    delete registry;
}

XpString XpRegistry::NativePath(const XpString& path)
{
    XpString native(path);
    native.Replace(L"/", L"\\");
    return native;
}

XpError XpRegistry::Open(const XpString& path, int root, int access)
{
    // Whatever was open is given up first, so a failed Open leaves the object closed and not on
    // its former key.
    Close();
    if ((access & (XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE)) == 0)
        return XP_E_GENERIC;
    auto hive = XpRegistryHive::ForRoot(root);
    const XpString native = NativePath(path);
    // Write access creates a missing key, also when combined with read access; read access alone
    // requires that the key exists.
    bool opened = (access & XP_REG_ACCESS_WRITE) ? hive->CreateKey(View(native))
                                                 : hive->KeyExists(View(native));
    if (!opened)
        return XP_E_GENERIC;
    hive_ = std::move(hive);
    path_ = path;
    root_ = root;
    access_ = access;
    return XP_S_OK;
}

XpRegistry* XpRegistry::OpenSubKey(const XpString& name, int access)
{
    if (!IsOpen())
        return nullptr;
    if ((access & (XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE)) == 0)
        access = access_;
    // The sub-key is opened from the root by its full path, so it stays usable after this object
    // is closed. The caller hands it to Release.
    return OpenKey(path_ + L"/" + name, root_, access);
}

XpError XpRegistry::Close()
{
    if (!hive_)
        return XP_E_GENERIC;
    hive_.reset();
    return XP_S_OK;
}

XpString XpRegistry::GetString(const XpString& name, const XpString& defaultValue) const
{
    XpRegistryValue value;
    if (!CanRead() || !hive_->GetValue(View(NativePath(path_)), View(NativePath(name)), value) ||
        value.type != XP_REG_SZ)
        return defaultValue;
    // A value stored without its terminator still ends at the end of its bytes.
    std::wstring text = XpUtf16::DecodeLE(value.data.data(), value.data.size() & ~size_t(1));
    // The text ends at its first zero character, which drops the stored terminator and whatever
    // follows it. An odd last byte was already left out: 7 bytes decode as 6.
    return XpString(text.c_str());
}

uint32_t XpRegistry::GetDword(const XpString& name, uint32_t defaultValue) const
{
    XpRegistryValue value;
    if (!CanRead() || !hive_->GetValue(View(NativePath(path_)), View(NativePath(name)), value) ||
        value.type != XP_REG_DWORD || value.data.empty() || value.data.size() > 4)
        return defaultValue;
    // Starting from zero fills the missing high bytes of a value shorter than four: the single
    // byte 0C reads as 12 on a little-endian machine.
    uint32_t number = 0;
    std::memcpy(&number, value.data.data(), value.data.size());
    return number;
}

bool XpRegistry::GetBinary(const XpString& name, void* buffer, uint32_t* size) const
{
    XpRegistryValue value;
    if (!size || !CanRead() ||
        !hive_->GetValue(View(NativePath(path_)), View(NativePath(name)), value) ||
        value.type != XP_REG_BINARY || value.data.size() > *size)
        return false;
    // An empty vector may have a null data pointer, so nothing is copied then; *size becomes 0 and
    // the call still succeeds. A buffer that is too small fails with *size unchanged.
    if (!value.data.empty())
        std::memcpy(buffer, value.data.data(), value.data.size());
    *size = static_cast<uint32_t>(value.data.size());
    return true;
}

bool XpRegistry::HasValue(const XpString& name) const
{
    // A value of any type counts, but one without bytes is reported as absent.
    XpRegistryValue value;
    return CanRead() && hive_->GetValue(View(NativePath(path_)), View(NativePath(name)), value) &&
           !value.data.empty();
}

XpError XpRegistry::Write(const XpString& name, uint32_t type, std::vector<uint8_t> data)
{
    if (!CanWrite())
        return XP_E_GENERIC;
    XpRegistryValue value{type, std::move(data)};
    return hive_->SetValue(View(NativePath(path_)), View(NativePath(name)), value) ? XP_S_OK
                                                                                   : XP_E_GENERIC;
}

XpError XpRegistry::SetString(const XpString& name, const XpString& text)
{
    std::vector<uint8_t> data = XpUtf16::EncodeLE(View(text));
    // Two zero bytes make one UTF-16 terminator. An empty text is therefore stored as two bytes,
    // and HasValue still finds it.
    data.push_back(0);
    data.push_back(0);
    return Write(name, XP_REG_SZ, std::move(data));
}

XpError XpRegistry::SetDword(const XpString& name, uint32_t number)
{
    // The low byte goes first: 300 (0x12C) is stored as 2C 01 00 00.
    return Write(
        name, XP_REG_DWORD,
        {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)});
}

XpError XpRegistry::SetBinary(const XpString& name, const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Write(name, XP_REG_BINARY, std::vector<uint8_t>(bytes, bytes + size));
}

std::vector<XpString> XpRegistry::EnumSubKeys() const
{
    std::vector<XpString> names;
    if (!CanRead())
        return names;
    for (const auto& name : hive_->EnumSubKeys(View(NativePath(path_))))
        names.emplace_back(name.c_str());
    return names;
}
