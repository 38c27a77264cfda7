/*
 * Remembers one server, tests with libcurl whether it can be reached, and tells listeners when
 * that changes. Connect and CheckConnection both probe and store the resulting state; the monitor
 * thread repeats CheckConnection and passes a changed result to Deliver. Separate locks cover the
 * session data, the listener list and the stop flag. Probes run without mutex_ held, so GetStatus
 * need not wait for the network.
 */
#include "wirelane/Connector.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <chrono>

#include "wirelane/CurlEasy.h"
#include "wirelane/Downloader.h"
#include "wirelane/IConnectEvent.h"

namespace
{

// CheckConnection runs while the main window opens: it must answer quickly.
constexpr long kProbeMilliseconds = 3000;

} // namespace

Connector::Connector() = default;

// The monitor thread uses this object's members, so it has to end before they are destroyed.
Connector::~Connector()
{
    StopMonitor();
}

void Connector::AddListener(IConnectEvent* listener)
{
    if (listener == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(deliveryMutex_);
    // A listener added twice is stored once and so gets one call per change.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Connector::RemoveListener(IConnectEvent* listener)
{
    // Waits for a delivery running on another thread. The mutex is recursive, so a listener can
    // also remove itself from inside its callback.
    std::lock_guard<std::recursive_mutex> lock(deliveryMutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Settings that Assign rejects leave the earlier server and session untouched. A failed probe, in
// contrast, stores the new server and ends the session.
bool Connector::Connect(const ConnectSettings& settings)
{
    ServerAddress server;
    if (!server.Assign(settings))
        return false;
    const ConnectState state = Probe(server);
    std::lock_guard<std::mutex> lock(mutex_);
    server_ = server;
    state_ = state;
    inSession_ = state == CONNECT_STATE_CONNECTED;
    return inSession_;
}

void Connector::Disconnect()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // server_ stays, so CheckConnection goes on probing it after the session has ended.
    inSession_ = false;
}

// The object must come from new, and the caller may not use it afterwards.
void Connector::Release()
{
    delete this;
}

ConnectState Connector::CheckConnection()
{
    ServerAddress server;
    {
        // Probing a copy keeps the lock short and leaves other callers free during the network
        // wait.
        std::lock_guard<std::mutex> lock(mutex_);
        server = server_;
    }
    ConnectState state = CONNECT_STATE_DISCONNECTED;
    if (server.IsValid())
        state = Probe(server);
    else if (HasNetworkInterface())
        state = CONNECT_STATE_CONNECTED;
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = state;
    return state;
}

ConnectState Connector::GetStatus()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

// Repeated calls return the same object. The connector owns it, and ReleaseDownloader makes the
// pointer invalid.
IDownloader* Connector::CreateDownloader()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!downloader_)
        downloader_ = std::make_unique<Downloader>(*this);
    return downloader_.get();
}

void Connector::ReleaseDownloader()
{
    std::lock_guard<std::mutex> lock(mutex_);
    downloader_.reset();
}

bool Connector::SessionServer(ServerAddress* server)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!inSession_)
        return false;
    *server = server_;
    return true;
}

ConnectState Connector::Probe(const ServerAddress& server)
{
    CurlEasy easy(server);
    if (!easy)
        return CONNECT_STATE_DISCONNECTED;
    // Connecting only (with the TLS handshake and its certificate check for https).
    curl_easy_setopt(easy.Handle(), CURLOPT_URL, (server.Base() + "/").c_str());
    curl_easy_setopt(easy.Handle(), CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy.Handle(), CURLOPT_CONNECTTIMEOUT_MS, kProbeMilliseconds);
    return curl_easy_perform(easy.Handle()) == CURLE_OK ? CONNECT_STATE_CONNECTED
                                                        : CONNECT_STATE_DISCONNECTED;
}

bool Connector::HasNetworkInterface()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next)
    {
        const unsigned flags = entry->ifa_flags;
        const bool usable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
        // An interface can be listed without an address, hence the null test, and families other
        // than IPv4 and IPv6 do not count.
        const bool addressed =
            entry->ifa_addr != nullptr &&
            (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        found = usable && addressed;
    }
    freeifaddrs(list);
    return found;
}

void Connector::StartMonitor(int32_t milliseconds)
{
    // The old thread must be gone first: assigning to a std::thread that is still joinable
    // terminates the program. It also has to see the stop flag before that is cleared below.
    StopMonitor();
    if (milliseconds <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(monitorMutex_);
        monitorStop_ = false;
    }
    monitor_ = std::thread(&Connector::MonitorLoop, this, milliseconds);
}

void Connector::StopMonitor()
{
    {
        // Set under the mutex so that the change cannot slip in between the loop's test of the
        // flag and its sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> lock(monitorMutex_);
        monitorStop_ = true;
    }
    monitorWake_.notify_all();
    // A listener may call this from the monitor thread, which cannot join itself; the loop then
    // ends at its next wait.
    if (monitor_.joinable() && monitor_.get_id() != std::this_thread::get_id())
        monitor_.join();
}

void Connector::MonitorLoop(int32_t milliseconds)
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(monitorMutex_);
            // True means a stop was requested, false that the interval has passed. The first check
            // therefore comes one full interval after the start.
            if (monitorWake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                      [this] { return monitorStop_; }))
                return;
        }
        // Read after the wait, so a state that Connect stored meanwhile counts as the old one and
        // is not reported as a change.
        const ConnectState before = GetStatus();
        const ConnectState now = CheckConnection();
        if (now != before)
            Deliver(now == CONNECT_STATE_CONNECTED);
    }
}

void Connector::Deliver(bool connected)
{
    std::lock_guard<std::recursive_mutex> lock(deliveryMutex_);
    // Callbacks may add or remove listeners, which would upset a loop over listeners_ itself. With
    // the copy, a listener removed by an earlier callback is skipped by the lookup below, and one
    // added now is first called at the next change.
    const std::vector<IConnectEvent*> listeners = listeners_;
    for (IConnectEvent* listener : listeners)
    {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            continue;
        if (connected)
            listener->OnConnected(0);
        else
            listener->OnDisconnected(0);
    }
}
