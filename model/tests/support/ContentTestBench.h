#pragma once
// The content list wired as the model wires it: a real log list with the real matching
// strategy, the map library's own engine for markers and tracks, and fake content files.
// Events run at once on the posting thread unless a test gives a dispatcher.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cartela/IMapEngine.h"
#include "cartela/IMarker.h"
#include "model/CContentManager.h"
#include "model/CLogManager.h"
#include "model/CMachingStrategy.h"
#include "model/tests/support/FakeContentFile.h"
#include "model/tests/support/NmeaLogWriter.h"
#include "model/tests/support/RecordingContentListener.h"

namespace contenttest
{

// Runs every command at once on the posting thread; safe from several threads.
class ImmediateHandler : public IEventHandler
{
public:
    bool Post(IFCommand* command, bool) override
    {
        command->Execute();
        delete command;
        return true;
    }
};

class ContentTestBench
{
public:
    // handler: where both lists post; null runs every event at once.
    explicit ContentTestBench(IEventHandler* handler = nullptr,
                              ILogMachingStrategy* strategy = nullptr);
    ~ContentTestBench();

    // A log of one fix a minute from hh:mm UTC on 2008-03-05, latitude rising by one
    // arc-minute a fix from 3500 N, longitude 13900 E.
    XpString WriteLog(const std::string& name, int hour, int minute, int fixes);
    void AddLog(const XpString& path);

    // The listener's calls without the map's own marker moves, which arrive on the map
    // library's thread whenever it gets to them.
    std::vector<std::string> Calls();
    std::string Paths();
    ContentData* DataOf(int position);
    Cartela::Map::Marker::IMarker* MarkerOf(int position);

    logtest::TempFolder folder;
    FakeContentFiles files;
    CMachingStrategy defaultStrategy;
    CLogManager logs;
    std::unique_ptr<CContentManager> contents;
    RecordingContentListener listener;
    Cartela::Map::IMapEngine* engine = nullptr;
    Cartela::Map::Marker::IMarkerManager* markers = nullptr;
    Cartela::Map::LogTrack::ILogTrackManager* tracks = nullptr;

private:
    ImmediateHandler immediate_;
};

} // namespace contenttest
