#pragma once

#include <cstdint>

#include "wirelane/ConnectSettings.h"

class IConnectEvent;
class IDownloader;

enum ConnectState : int32_t
{
    CONNECT_STATE_UNKNOWN = 48,
    CONNECT_STATE_CONNECTED = 49,
    CONNECT_STATE_DISCONNECTED = 50,
};

class IConnector
{
public:
    virtual ~IConnector() = default;
    // Null is ignored; a listener is held once. Removing waits for a delivery in progress.
    virtual void AddListener(IConnectEvent* listener) = 0;
    virtual void RemoveListener(IConnectEvent* listener) = 0;
    // Checks that the server answers (for https: with a verified certificate) and makes
    // it the server of later downloads and checks; false when it cannot be reached or
    // the settings are refused.
    virtual bool Connect(const ConnectSettings& settings) = 0;
    // Ends the session: downloads fail until the next Connect. The state stays.
    virtual void Disconnect() = 0;
    virtual void Release() = 0;
    // Tests reachability now: the last server given to Connect, or, before any, whether
    // the computer has a network interface up. Blocks for at most a few seconds.
    virtual ConnectState CheckConnection() = 0;
    // The state of the last test, without testing.
    virtual ConnectState GetStatus() = 0;
    // The connector's one downloader, made on first request; it stays the connector's.
    virtual IDownloader* CreateDownloader() = 0;
    virtual void ReleaseDownloader() = 0;
    // Tests every `milliseconds` on a thread of its own and reports changes to the
    // listeners. Not to be started or stopped from a listener.
    virtual void StartMonitor(int32_t milliseconds) = 0;
    virtual void StopMonitor() = 0;
};
