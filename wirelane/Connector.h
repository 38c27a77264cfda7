#pragma once
// The connector: which server the program talks to, whether it can be reached, and a
// monitor thread that reports changes of that to the listeners.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "wirelane/IConnector.h"
#include "wirelane/ServerAddress.h"

class Downloader;

class Connector : public IConnector
{
public:
    Connector();
    ~Connector() override;

    void AddListener(IConnectEvent* listener) override;
    void RemoveListener(IConnectEvent* listener) override;
    bool Connect(const ConnectSettings& settings) override;
    void Disconnect() override;
    void Release() override;
    ConnectState CheckConnection() override;
    ConnectState GetStatus() override;
    IDownloader* CreateDownloader() override;
    void ReleaseDownloader() override;
    void StartMonitor(int32_t milliseconds) override;
    void StopMonitor() override;

    // The server of the current session; false outside a session.
    bool SessionServer(ServerAddress* server);

private:
    ConnectState Probe(const ServerAddress& server);
    static bool HasNetworkInterface();
    void MonitorLoop(int32_t milliseconds);
    void Deliver(bool connected);

    std::mutex mutex_;
    ServerAddress server_; // the last server given to Connect
    bool inSession_ = false;
    ConnectState state_ = CONNECT_STATE_UNKNOWN;
    std::unique_ptr<Downloader> downloader_;

    // Held while listeners are called, so that a removed listener is never called after
    // RemoveListener returned.
    std::recursive_mutex deliveryMutex_;
    std::vector<IConnectEvent*> listeners_;

    std::mutex monitorMutex_;
    std::condition_variable monitorWake_;
    bool monitorStop_ = false;
    std::thread monitor_;
};
