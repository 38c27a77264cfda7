/*
 * Tests a connector through its public interface, mostly against a small HTTP server on this
 * computer. They follow the reported state through connecting, ending a session and losing the
 * server, check which settings Connect refuses, and check how long the downloader stays the same
 * object. Monitor events arrive on another thread, so a recorder with a lock passes them to the
 * test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/LoopbackHttpServer.h"
#include "wirelane/IConnectEvent.h"
#include "wirelane/IConnector.h"
#include "wirelane/WirelaneMgr.h"

namespace
{

// Connectors end through Release rather than delete. unique_ptr skips this call for a null
// pointer, so a failed creation does no harm here.
struct ConnectorDeleter
{
    void operator()(IConnector* connector) const { connector->Release(); }
};
using ConnectorPtr = std::unique_ptr<IConnector, ConnectorDeleter>;

ConnectSettings Loopback(int port, const wchar_t* scheme = L"http")
{
    return ConnectSettings{scheme, L"127.0.0.1", port};
}

// Record runs on the monitor thread and WaitFor on the test's, so the list is touched only under
// the mutex.
class StateRecorder : public IConnectEvent
{
public:
    void OnConnected(int32_t) override { Record(CONNECT_STATE_CONNECTED); }
    void OnDisconnected(int32_t) override { Record(CONNECT_STATE_DISCONNECTED); }

    // Bounded so that a broken monitor fails the test instead of hanging it.
    bool WaitFor(ConnectState state)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Searches the whole history, so a change that was reported before the wait began still
        // counts.
        return changed_.wait_for(
            lock, std::chrono::seconds(30),
            [&] { return std::find(seen_.begin(), seen_.end(), state) != seen_.end(); });
    }

private:
    void Record(ConnectState state)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(state);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ConnectState> seen_;
};

TEST(ConnectorTest, ConnectsToListeningServerAndReportsItReachable)
{
    LoopbackHttpServer server;
    ConnectorPtr connector(WirelaneMgr::CreateConnector());
    ASSERT_TRUE(connector);
    EXPECT_EQ(CONNECT_STATE_UNKNOWN, connector->GetStatus());
    EXPECT_TRUE(connector->Connect(Loopback(server.Port())));
    EXPECT_EQ(CONNECT_STATE_CONNECTED, connector->GetStatus());
    // GetStatus repeats the last result, while this call tests the server again.
    EXPECT_EQ(CONNECT_STATE_CONNECTED, connector->CheckConnection());
    // A session's end does not change what is known about the server.
    connector->Disconnect();
    EXPECT_EQ(CONNECT_STATE_CONNECTED, connector->GetStatus());
}

TEST(ConnectorTest, ClosedPortIsUnreachable)
{
    ConnectorPtr connector(WirelaneMgr::CreateConnector());
    EXPECT_FALSE(connector->Connect(Loopback(LoopbackHttpServer::UnusedPort())));
    // A failed Connect is a result too: the state moves from unknown to disconnected.
    EXPECT_EQ(CONNECT_STATE_DISCONNECTED, connector->GetStatus());
    EXPECT_EQ(CONNECT_STATE_DISCONNECTED, connector->CheckConnection());
}

// Settings refused before anything is sent: none of these addresses is contacted.
TEST(ConnectorTest, RefusesUncheckedOrMalformedServers)
{
    struct Case
    {
        const char* why;
        ConnectSettings settings;
    };
    // Most cases break a single rule: port 70000, for example, comes with a scheme and host that
    // would pass. The host with "user@" is meant for the character check, since "@" would turn the
    // text before it into credentials.
    const Case cases[] = {
        {"plain http to a remote host", {L"http", L"192.0.2.7", 80}},
        {"plain http to a name", {L"http", L"localhost.example", 80}},
        {"unknown scheme", {L"ftp", L"127.0.0.1", 21}},
        {"no host", {L"https", L"", 443}},
        {"port zero", {L"https", L"127.0.0.1", 0}},
        {"port too large", {L"https", L"127.0.0.1", 70000}},
        {"credentials in the host", {L"http", L"user@127.0.0.1", 80}},
        {"path in the host", {L"http", L"127.0.0.1/x", 80}},
    };
    for (const Case& c : cases)
    {
        // A new connector for each case, so that no state carries over from the one before.
        ConnectorPtr connector(WirelaneMgr::CreateConnector());
        EXPECT_FALSE(connector->Connect(c.settings)) << c.why;
    }
}

TEST(ConnectorTest, HttpsRefusesAServerWithoutCertificate)
{
    LoopbackHttpServer server;
    ConnectorPtr connector(WirelaneMgr::CreateConnector());
    EXPECT_FALSE(connector->Connect(Loopback(server.Port(), L"https")));
    // ServerAddress::Assign reads an empty scheme as https, so leaving it out must not fall back
    // to plain http.
    EXPECT_FALSE(connector->Connect(Loopback(server.Port(), L"")));
}

TEST(ConnectorTest, MonitorReportsWhenTheServerGoesAway)
{
    // Held by pointer so that the test can end the server while the connector lives on.
    auto server = std::make_unique<LoopbackHttpServer>();
    ConnectorPtr connector(WirelaneMgr::CreateConnector());
    StateRecorder recorder;
    connector->AddListener(&recorder);
    connector->AddListener(nullptr);
    // Connected before the monitor starts, so losing the server is a change it has to report.
    ASSERT_TRUE(connector->Connect(Loopback(server->Port())));
    connector->StartMonitor(20);
    server.reset();
    EXPECT_TRUE(recorder.WaitFor(CONNECT_STATE_DISCONNECTED));
    connector->StopMonitor();
    // The recorder is declared after the connector and destroyed before it, so it has to be taken
    // off the list while it still exists.
    connector->RemoveListener(&recorder);
    EXPECT_EQ(CONNECT_STATE_DISCONNECTED, connector->GetStatus());
}

TEST(ConnectorTest, DownloaderIsTheConnectorsUntilReleased)
{
    ConnectorPtr connector(WirelaneMgr::CreateConnector());
    IDownloader* first = connector->CreateDownloader();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, connector->CreateDownloader());
    connector->ReleaseDownloader();
    // Not compared with the first pointer, because a new object may be placed at the same address.
    EXPECT_NE(nullptr, connector->CreateDownloader());
}

} // namespace
