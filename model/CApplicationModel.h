#pragma once
// The root of the model, one per process: the dispatcher, both lists and the matching
// strategy, wired to each other, and the three outside engines (map, network connector,
// update engine), each made on first request and given back to its own library.
//
// Threads: GetInstance and DestroyInstance run on the UI thread, the first before any
// model thread exists, the second after Shutdown has ended them all, so neither locks.

#include "model/CContentManager.h"
#include "model/CEventHandlerManager.h"
#include "model/CLogManager.h"
#include "model/CMachingStrategy.h"

class IConnector;
class IFreshet;

namespace Cartela::Map
{
class IMapEngine;
namespace MapView
{
class IMapManager;
}
} // namespace Cartela::Map

class CApplicationModel
{
public:
    using IMapEngine = Cartela::Map::IMapEngine;
    using IMapManager = Cartela::Map::MapView::IMapManager;
    using IMarkerManager = Cartela::Map::Marker::IMarkerManager;
    using ILogTrackManager = Cartela::Map::LogTrack::ILogTrackManager;

    // How the outside engines are made. The defaults call the libraries' own factories;
    // tests put counting fakes in their place before the model is built.
    struct EngineFactories
    {
        IMapEngine* (*createMapEngine)() = nullptr;
        IConnector* (*createConnector)() = nullptr;
        IFreshet* (*createFreshet)() = nullptr;
    };

    // The model, built on the first call; null when it cannot be allocated.
    static CApplicationModel* GetInstance();
    // Deletes the model, if any; the main window calls it after Shutdown.
    static void DestroyInstance();
    // Null members go back to the libraries' factories. A process-wide hook for tests that
    // stays: the model is the program's one instance, built on first use deep inside the
    // windows, where no factory could be passed to it.
    static void SetEngineFactories(const EngineFactories& factories);

    CApplicationModel(const CApplicationModel&) = delete;
    CApplicationModel& operator=(const CApplicationModel&) = delete;

    IEventHandler* GetEventHandler() { return &dispatcher_; }
    CContentManager* GetContentManager() { return &contentManager_; }
    ILogDataProvider* GetLogManager() { return &logManager_; }
    CLogManager* GetLogManagerObject() { return &logManager_; }

    IMapManager* GetMapManager();
    IMarkerManager* GetMarkerManager();
    ILogTrackManager* GetLogTrackManager();
    IConnector* GetConnector();
    IFreshet* GetFreshet();
    IMapEngine* GetMapEngine() { return mapEngine_; }

    // Ends the map library's event thread, then the dispatcher with its handlers. From
    // then on no posted command runs.
    void Shutdown();

private:
    CApplicationModel();
    ~CApplicationModel();

    void Wire();
    void Unwire();
    void EnsureMapEngine();
    // Asks the engine for one of its managers; the member stays null when refused, so
    // the next request asks again.
    template <class Manager> Manager* EnsureManager(int kind, Manager** member);
    void EnsureConnector();
    void EnsureFreshet();
    void ReleaseFreshet();
    void ReleaseConnector();
    void ReleaseMapEngine();

    // First member: the model's address is its dispatcher's.
    CEventHandlerManager dispatcher_;
    CContentManager contentManager_;
    CLogManager logManager_;
    CMachingStrategy strategy_;
    IMapEngine* mapEngine_ = nullptr;
    IMarkerManager* markerManager_ = nullptr;
    ILogTrackManager* logTrackManager_ = nullptr;
    IMapManager* mapManager_ = nullptr;
    IConnector* connector_ = nullptr;
    IFreshet* freshet_ = nullptr;
};
