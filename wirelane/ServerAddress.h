#pragma once
// Turns connection settings into the addresses handed to libcurl, and refuses settings
// that would fetch page script over an unchecked channel: plain http is allowed only
// for a loopback address, which never leaves the computer.

#include <string>

#include "wirelane/ConnectSettings.h"

class ServerAddress
{
public:
    // False when the scheme, host or port cannot be used; the address stays empty.
    bool Assign(const ConnectSettings& settings);
    bool IsValid() const { return !base_.empty(); }
    // "https" or "http": the only protocol libcurl may use for this server.
    const std::string& Protocol() const { return protocol_; }
    // "scheme://host:port"
    const std::string& Base() const { return base_; }
    // The address of an object path; every segment is percent-escaped, so the path can
    // neither add a query nor reach another host. False for a path not starting with '/'.
    bool UrlOf(const std::wstring& objectPath, std::string* url) const;

    // The proxy exclusions for libcurl: loopback addresses are always reached directly.
    static constexpr const char* kLoopbackNoProxy = "localhost,127.0.0.0/8,::1";

    static bool IsLoopbackLiteral(const std::string& host);
    // UTF-8 of a wide text; U+DC80..U+DCFF give back the raw byte they stand for.
    static std::string Utf8Of(const std::wstring& text);

private:
    std::string protocol_;
    std::string base_;
};
