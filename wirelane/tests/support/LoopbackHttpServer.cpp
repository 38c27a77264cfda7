/*
 * One worker thread polls the listening socket and answers each connection completely before it
 * accepts the next, so a held answer keeps later clients waiting in the backlog. Test threads
 * share the routes, the request log and the hold flags with it under mutex_, and changed_ wakes
 * whichever side waits on those flags. For a held route the order is SetRoute, the client's
 * request, WaitUntilHeld, then ReleaseHold. Neither hold flag is ever cleared, so after one
 * release later held routes on the same server pass straight through.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace
{

constexpr auto kLifetime = std::chrono::minutes(3);
constexpr auto kHoldLimit = std::chrono::seconds(60);
constexpr auto kTrickleEvery = std::chrono::milliseconds(900);
constexpr int kReadTimeoutMs = 5000;
constexpr size_t kMaxRequestBytes = 16 * 1024;

int BindLoopback(int* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

const char* ReasonOf(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    listener_ = BindLoopback(&port_);
    // Clients can connect once listen succeeds, even before the thread reaches accept, because the
    // kernel queues them.
    if (listener_ >= 0 && listen(listener_, 16) == 0)
        thread_ = std::thread(&LoopbackHttpServer::Serve, this);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
}

int LoopbackHttpServer::UnusedPort()
{
    int port = 0;
    const int fd = BindLoopback(&port);
    if (fd >= 0)
        close(fd);
    return port;
}

void LoopbackHttpServer::SetRoute(const std::string& path, const LoopbackRoute& route)
{
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = route;
}

std::vector<std::string> LoopbackHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool LoopbackHttpServer::WaitUntilHeld()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Stop also ends this wait, and the trailing held_ then tells a real hold from a shutdown or a
    // timeout.
    return changed_.wait_for(lock, kHoldLimit, [this] { return held_ || stop_.load(); }) && held_;
}

void LoopbackHttpServer::ReleaseHold()
{
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

void LoopbackHttpServer::Stop()
{
    {
        // Setting stop_ under the mutex keeps a waiter from missing the wake-up between testing
        // its condition and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
        changed_.notify_all();
    }
    // Join comes before close because Serve uses listener_ without a lock.
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
    {
        close(listener_);
        listener_ = -1;
    }
}

void LoopbackHttpServer::Serve()
{
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    while (!stop_.load() && std::chrono::steady_clock::now() < end)
    {
        pollfd waiting{listener_, POLLIN, 0};
        // The 100 ms timeout bounds how long an idle server takes to notice stop_.
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Answer(client);
        close(client);
    }
}

bool LoopbackHttpServer::ReadRequestPath(int client, std::string* path)
{
    std::string head;
    char buffer[1024];
    // The whole head is searched again after each read, so a blank line split across two reads is
    // still found.
    while (head.find("\r\n\r\n") == std::string::npos)
    {
        pollfd waiting{client, POLLIN, 0};
        if (stop_.load() || head.size() > kMaxRequestBytes ||
            poll(&waiting, 1, kReadTimeoutMs) <= 0)
            return false;
        const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false; // a connection test that only connected, or a peer gone
        head.append(buffer, static_cast<size_t>(got));
    }
    if (head.compare(0, 4, "GET ") != 0)
        return false;
    // For "GET /a HTTP/1.1" the second space is at index 6, giving "/a". A query string stays in
    // the path and must match the route key.
    const size_t end = head.find(' ', 4);
    if (end == std::string::npos)
        return false;
    *path = head.substr(4, end - 4);
    return true;
}

bool LoopbackHttpServer::SendAll(int client, const char* data, size_t size)
{
    while (size > 0)
    {
        // Without MSG_NOSIGNAL, a client that hung up could kill the test process with SIGPIPE.
        const ssize_t sent = send(client, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void LoopbackHttpServer::Answer(int client)
{
    std::string path;
    if (!ReadRequestPath(client, &path))
        return;
    LoopbackRoute route;
    route.status = 404;
    {
        // The route is copied so that no lock is held while sending. Unknown paths are logged too.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(path);
        const auto found = routes_.find(path);
        if (found != routes_.end())
            route = found->second;
    }
    const int64_t length =
        route.claimedLength >= 0 ? route.claimedLength : static_cast<int64_t>(route.body.size());
    const std::string head =
        "HTTP/1.1 " + std::to_string(route.status) + " " + ReasonOf(route.status) +
        "\r\nContent-Length: " + std::to_string(length) +
        "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    if (!SendAll(client, head.data(), head.size()))
        return;
    size_t toSend = route.body.size();
    if (route.closeAfter >= 0 && static_cast<size_t>(route.closeAfter) < toSend)
        toSend = static_cast<size_t>(route.closeAfter);
    // The half is taken after the closeAfter cut: a 1000-byte body with closeAfter 400 sends 200
    // bytes before the hold.
    size_t first = route.holdMidway ? toSend / 2 : toSend;
    if (!SendAll(client, route.body.data(), first))
        return;
    if (route.holdMidway)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = true;
        changed_.notify_all();
        const auto end = std::chrono::steady_clock::now() + kHoldLimit;
        const auto over = [this] { return released_ || stop_.load(); };
        while (!over() && std::chrono::steady_clock::now() < end)
        {
            const auto next = std::min(end, std::chrono::steady_clock::now() + kTrickleEvery);
            // A true result means release or stop, and the loop condition then ends the hold. Once
            // trickling has sent everything, the connection still stays open until then or the
            // time limit.
            if (changed_.wait_until(lock, next, over) || route.trickleBytes <= 0 || first >= toSend)
                continue;
            const size_t bytes = std::min(toSend - first, static_cast<size_t>(route.trickleBytes));
            // Sending can block, so the lock is dropped to let ReleaseHold and Stop get in.
            lock.unlock();
            if (!SendAll(client, route.body.data() + first, bytes))
                return;
            first += bytes;
            lock.lock();
        }
        lock.unlock();
        SendAll(client, route.body.data() + first, toSend - first);
    }
}
