#pragma once
// A tiny HTTP/1.1 server for tests, on 127.0.0.1 only, on a thread of the test process.
// It answers GET requests from a route table (unknown paths get 404), one connection at
// a time, closing each after its answer. It stops when destroyed, and on its own after
// a few minutes, so a failing test never leaves it running.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackRoute
{
    int status = 200;
    std::string body;
    // Content-Length announced; -1 announces the real size.
    int64_t claimedLength = -1;
    // Bytes of the body sent before the connection is closed; -1 sends all of it.
    int64_t closeAfter = -1;
    // Sends half the body and then waits until ReleaseHold (or the server stops).
    bool holdMidway = false;
    // While held, sends this many more bytes of the body every 0.9 s: a server slow on
    // purpose, that never stalls a transfer long enough for it to give up.
    int trickleBytes = 0;
};

class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port_; }
    void SetRoute(const std::string& path, const LoopbackRoute& route);
    // The paths of the GET requests received so far, in order.
    std::vector<std::string> Requests();
    // Waits until a held route has sent its first half; false when none did in time.
    bool WaitUntilHeld();
    void ReleaseHold();
    void Stop();

    // A loopback port that nothing listens on (just freed by the system).
    static int UnusedPort();

private:
    void Serve();
    void Answer(int client);
    bool ReadRequestPath(int client, std::string* path);
    bool SendAll(int client, const char* data, size_t size);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, LoopbackRoute> routes_;
    std::vector<std::string> requests_;
    bool held_ = false;
    bool released_ = false;
    std::thread thread_;
};
