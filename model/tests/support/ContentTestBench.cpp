/*
 * Sets up a log manager and a content manager, joined to each other and to a real map engine, for
 * tests that follow contents through matching and markers. The constructor makes the connections,
 * the helpers write logs and read the state back as plain values, and the destructor undoes the
 * connections in an order that the engine's managers depend on.
 */
#include "model/tests/support/ContentTestBench.h"

#include <gtest/gtest.h>

#include "cartela/CMapEngineCreator.h"
#include "model/CLogContent.h"
#include "model/DBManager.h"

namespace contenttest
{

ContentTestBench::ContentTestBench(IEventHandler* handler, ILogMachingStrategy* strategy)
{
    // Without a handler from the test, the bench's own one serves both managers.
    IEventHandler* chosen = handler != nullptr ? handler : &immediate_;
    CLogContent::EnablePointCache();
    DBManager::ResetLoadFlags();
    CLogManager::SetLogEventHandler(chosen);
    CContentManager::SetContentEventHandler(chosen);
    engine = Cartela::Map::CMapEngineCreator::CreateEngine();
    void* out = nullptr;
    if (engine != nullptr &&
        engine->GetManager(Cartela::Map::IMapEngine::kMarkerManager, &out) == 0)
    {
        markers = static_cast<Cartela::Map::Marker::IMarkerManager*>(out);
    }
    if (engine != nullptr &&
        engine->GetManager(Cartela::Map::IMapEngine::kLogTrackManager, &out) == 0)
    {
        tracks = static_cast<Cartela::Map::LogTrack::ILogTrackManager*>(out);
    }
    // A constructor cannot use the ASSERT forms, so a missing manager marks the test as failed and
    // the setup goes on with null.
    EXPECT_NE(markers, nullptr);
    EXPECT_NE(tracks, nullptr);
    logs.SetStrategy(strategy != nullptr ? strategy : &defaultStrategy);
    logs.SetLogTrackManager(tracks);
    contents = std::make_unique<CContentManager>();
    contents->SetContentFileMaker([this](const XpString& path, int kind)
                                  { return files.Make(path, kind); });
    contents->SetLogDataProvider(&logs);
    logs.AddLogContentEvent(contents.get());
    logs.SetContentProvider(contents.get());
    contents->AddContentEvent(&listener);
    contents->SetMarkerManager(markers);
}

ContentTestBench::~ContentTestBench()
{
    // The managers are parted while both still exist, so neither is left pointing at the other.
    logs.RemoveLogContentEvent(contents.get());
    logs.SetContentProvider(nullptr);
    contents->SetLogDataProvider(nullptr);
    contents->RemoveContentEvent(&listener);
    if (engine != nullptr)
    {
        engine->Shutdown();
    }
    // The contents go after the engine's shutdown but before its release, because they hold the
    // marker manager obtained from it. The logs let go of the track manager before the release for
    // the same reason.
    contents.reset();
    logs.SetLogTrackManager(nullptr);
    if (engine != nullptr)
    {
        engine->Release();
    }
    CLogManager::SetLogEventHandler(nullptr);
    CContentManager::SetContentEventHandler(nullptr);
    DBManager::ResetLoadFlags();
}

XpString ContentTestBench::WriteLog(const std::string& name, int hour, int minute, int fixes)
{
    std::string text = std::string(logtest::kHeaderTq3) + "\n";
    for (int i = 0; i < fixes; ++i)
    {
        logtest::Fix fix;
        // Minutes carry over into the hour: four fixes from 10:58 end at 11:01. The hour does not
        // wrap at 24, so a log has to end before midnight.
        fix.hour = hour + (minute + i) / 60;
        fix.minute = (minute + i) % 60;
        fix.second = 0;
        // Each fix lies 10000 units further along in latitude at the same longitude, so no two
        // fixes share a point.
        fix.latitudeUnits = (3500LL + i) * 10000;
        fix.longitudeUnits = 13900LL * 10000;
        text += logtest::FixGroup(fix);
    }
    return folder.Write(name, text);
}

void ContentTestBench::AddLog(const XpString& path)
{
    // A failure here leaves only this helper; the calling test runs on.
    ASSERT_EQ(S_OK, logs.AddLogs({path}, 0, 0x0A));
}

std::vector<std::string> ContentTestBench::Calls()
{
    std::vector<std::string> kept;
    for (const std::string& call : listener.Calls())
    {
        // DataChanged calls that end in -1 are left out, so tests compare only the remaining
        // calls.
        if (call.rfind("DataChanged", 0) == 0 && call.size() > 3 &&
            call.compare(call.size() - 3, 3, " -1") == 0)
        {
            continue;
        }
        kept.push_back(call);
    }
    return kept;
}

std::string ContentTestBench::Paths()
{
    std::string text;
    for (int i = 0; i < contents->GetCount(); ++i)
    {
        ContentData* data = contents->GetContentDataAt(i);
        text += std::string(text.empty() ? "" : " ") + data->GetPath().ToNarrow().GetString();
    }
    return text;
}

ContentData* ContentTestBench::DataOf(int position)
{
    return contents->GetContentDataAt(position);
}

// Null stands both for a missing marker manager and for a content without a marker.
Cartela::Map::Marker::IMarker* ContentTestBench::MarkerOf(int position)
{
    Cartela::Map::Marker::IMarker* marker = nullptr;
    if (markers == nullptr || markers->Find(contents->GetId(position), &marker) != 0)
    {
        return nullptr;
    }
    return marker;
}

} // namespace contenttest
