/*
 * Checks connection settings and builds the text of the URLs from them. Assign normalises scheme
 * and host, applies the rules and stores the base address only when all of them hold, so a
 * non-empty base is what marks an address as valid. UrlOf then appends an object path, converted
 * to UTF-8 and escaped byte by byte. Nothing here resolves names or contacts a server.
 */
#include "wirelane/ServerAddress.h"

#include <arpa/inet.h>

#include <cstdint>

namespace
{

bool IsHostCharacter(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x21 || byte >= 0x7F)
        return false;
    // Anything that would end the authority part or add credentials.
    for (char stop : std::string("/\\?#@[]%"))
        if (ch == stop)
            return false;
    return true;
}

bool IsIpv6Literal(const std::string& host)
{
    in6_addr address;
    return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

bool IsUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// The byte 0x3F, a question mark, becomes "%3F".
void AppendEscaped(unsigned char byte, std::string* url)
{
    static const char digits[] = "0123456789ABCDEF";
    url->push_back('%');
    url->push_back(digits[byte >> 4]);
    url->push_back(digits[byte & 0x0F]);
}

} // namespace

std::string ServerAddress::Utf8Of(const std::wstring& text)
{
    std::string out;
    for (wchar_t wide : text)
    {
        const auto code = static_cast<uint32_t>(wide);
        // Must come before the three-byte range, which would otherwise take these values: 0xDCE9
        // gives back the single byte 0xE9.
        if (code >= 0xDC80 && code <= 0xDCFF)
        {
            out.push_back(static_cast<char>(code - 0xDC00));
        }
        else if (code < 0x80)
        {
            out.push_back(static_cast<char>(code));
        }
        else if (code < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x110000)
        {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            // Values above U+10FFFF have no UTF-8 form and become the replacement character
            // U+FFFD.
            out.append("\xEF\xBF\xBD");
        }
    }
    return out;
}

bool ServerAddress::IsLoopbackLiteral(const std::string& host)
{
    in_addr v4;
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6;
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool ServerAddress::Assign(const ConnectSettings& settings)
{
    // Cleared first, so that a refused Assign does not leave the previous server usable.
    protocol_.clear();
    base_.clear();
    std::string scheme = Utf8Of(settings.scheme);
    for (char& ch : scheme)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    if (scheme.empty())
        scheme = "https";
    std::string host = Utf8Of(settings.host);
    // Brackets are removed because inet_pton does not accept them; they are put back when the base
    // is built. "[]" is too short to be unwrapped and fails the character check.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty() || settings.port < 1 || settings.port > 65535)
        return false;
    const bool v6 = IsIpv6Literal(host);
    if (!v6)
        for (char ch : host)
            if (!IsHostCharacter(ch))
                return false;
    if (scheme != "https" && !(scheme == "http" && IsLoopbackLiteral(host)))
        return false;
    protocol_ = scheme;
    base_ = scheme + "://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(settings.port);
    return true;
}

bool ServerAddress::UrlOf(const std::wstring& objectPath, std::string* url) const
{
    if (!IsValid() || objectPath.empty() || objectPath.front() != L'/')
        return false;
    const std::string path = Utf8Of(objectPath);
    std::string out = base_;
    for (char ch : path)
    {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == 0)
            return false;
        // A percent sign is escaped as well, so "/a%20b" becomes "/a%2520b": callers pass plain
        // paths, not escaped ones. Slashes stay as separators.
        if (ch == '/' || IsUnreserved(byte))
            out.push_back(ch);
        else
            AppendEscaped(byte, &out);
    }
    *url = out;
    return true;
}
