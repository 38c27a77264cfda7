#pragma once
// One libcurl transfer handle with the settings every request to the update server
// shares: only the server's own protocol, certificate and host checks, no redirects,
// loopback never through a proxy, no signals, and sockets closed on exec.

#include <curl/curl.h>

class ServerAddress;

class CurlEasy
{
public:
    explicit CurlEasy(const ServerAddress& server);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* Handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    static curl_socket_t OpenSocket(void* context, curlsocktype purpose, curl_sockaddr* address);

    CURL* handle_;
};
