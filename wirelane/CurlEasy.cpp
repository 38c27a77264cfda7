#include "wirelane/CurlEasy.h"

#include <sys/socket.h>

#include "wirelane/ServerAddress.h"

curl_socket_t CurlEasy::OpenSocket(void*, curlsocktype, curl_sockaddr* address)
{
    // Children that the program starts must not inherit the connection.
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

CurlEasy::CurlEasy(const ServerAddress& server) : handle_(curl_easy_init())
{
    if (handle_ == nullptr)
        return;
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, server.Protocol().c_str());
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    // A proxy from the environment is fine for the server, never for this computer.
    curl_easy_setopt(handle_, CURLOPT_NOPROXY, ServerAddress::kLoopbackNoProxy);
    curl_easy_setopt(handle_, CURLOPT_OPENSOCKETFUNCTION, &CurlEasy::OpenSocket);
}

CurlEasy::~CurlEasy()
{
    if (handle_ != nullptr)
        curl_easy_cleanup(handle_);
}
