/*
 * Builds the one model object on demand and takes it down in a fixed order. The constructor starts
 * the dispatcher, publishes it to both list managers and links the managers to each other. The map
 * engine, its managers, the connector and the update engine stay null until a getter asks for
 * them, and each is then kept for later calls. Teardown stops the command threads first, cuts the
 * links next and releases the engines last, so that nothing calls into an object that is gone.
 */
#include "model/CApplicationModel.h"

#include <new>

#include "cartela/CMapEngineCreator.h"
#include "cartela/IMapEngine.h"
#include "cartela/MapResult.h"
#include "foundation/XpThread.h"
#include "freshet/FreshetMgr.h"
#include "freshet/IFreshet.h"
#include "wirelane/IConnector.h"
#include "wirelane/WirelaneMgr.h"

namespace
{

CApplicationModel* instance = nullptr;
CApplicationModel::EngineFactories factories;

Cartela::Map::IMapEngine* CreateMapEngine()
{
    // The table is read when an engine is made, so a factory set later affects just the engines
    // not made yet.
    return factories.createMapEngine != nullptr ? factories.createMapEngine()
                                                : Cartela::Map::CMapEngineCreator::CreateEngine();
}

IConnector* CreateConnector()
{
    return factories.createConnector != nullptr ? factories.createConnector()
                                                : WirelaneMgr::CreateConnector();
}

IFreshet* CreateFreshet()
{
    return factories.createFreshet != nullptr ? factories.createFreshet()
                                              : FreshetMgr::CreateFreshet();
}

// Lets threads that were just told to stop run their last steps before the objects
// they may still touch go away.
void GiveUpProcessor()
{
    XpThread::Yield();
    XpThread::Yield();
}

} // namespace

CApplicationModel* CApplicationModel::GetInstance()
{
    if (instance == nullptr)
    {
        // A failed allocation leaves the pointer null, and the next call tries again.
        instance = new (std::nothrow) CApplicationModel();
    }
    return instance;
}

void CApplicationModel::DestroyInstance()
{
    delete instance;
    instance = nullptr;
}

void CApplicationModel::SetEngineFactories(const EngineFactories& chosen)
{
    factories = chosen;
}

CApplicationModel::CApplicationModel()
{
    dispatcher_.Start();
    // Until this is set, CContentManager::Post destroys its commands instead of queueing them.
    CContentManager::SetContentEventHandler(&dispatcher_);
    CLogManager::SetLogEventHandler(&dispatcher_);
    Wire();
}

CApplicationModel::~CApplicationModel()
{
    // Normally Shutdown has ended the handlers already; without it they could still run
    // commands that reach the members and engines going away below.
    contentManager_.CancelMatching();
    dispatcher_.Stop();
    // Has to precede ReleaseMapEngine: clearing the marker manager still calls RemoveListener on
    // the one held.
    Unwire();
    ReleaseFreshet();
    ReleaseConnector();
    GiveUpProcessor();
    ReleaseMapEngine();
    // These pointers are static and outlive the model; left set, they would point at a destroyed
    // dispatcher.
    CContentManager::SetContentEventHandler(nullptr);
    CLogManager::SetLogEventHandler(nullptr);
}

void CApplicationModel::Wire()
{
    logManager_.SetStrategy(&strategy_);
    logManager_.AddLogContentEvent(&contentManager_);
    logManager_.SetContentProvider(&contentManager_);
    // Calls back into the log manager at once, since a non-null provider gets its point cache
    // enabled here.
    contentManager_.SetLogDataProvider(&logManager_);
    contentManager_.AddContentEvent(&logManager_);
}

void CApplicationModel::Unwire()
{
    logManager_.RemoveLogContentEvent(&contentManager_);
    logManager_.SetContentProvider(nullptr);
    contentManager_.SetLogDataProvider(nullptr);
    contentManager_.RemoveContentEvent(&logManager_);
    // The map managers go with the engine below; the lists must not keep calling them
    // (their destructors unregister from whatever they still hold).
    contentManager_.SetMarkerManager(nullptr);
    logManager_.SetLogTrackManager(nullptr);
}

void CApplicationModel::Shutdown()
{
    if (mapEngine_ != nullptr)
    {
        // The map goes first because its marker events post commands to the dispatcher.
        mapEngine_->Shutdown();
    }
    // A matching pass is posted to the dispatcher as a command, so it is told to give up before
    // the dispatcher stops.
    contentManager_.CancelMatching();
    dispatcher_.Stop();
}

void CApplicationModel::EnsureMapEngine()
{
    if (mapEngine_ == nullptr)
    {
        mapEngine_ = CreateMapEngine();
    }
}

// The kind and the member's type must belong together, as kMarkerManager and markerManager_ do:
// the engine hands back an untyped pointer, and the cast below cannot detect a mismatch.
template <class Manager> Manager* CApplicationModel::EnsureManager(int kind, Manager** member)
{
    if (*member != nullptr)
    {
        return *member;
    }
    EnsureMapEngine();
    if (mapEngine_ == nullptr)
    {
        return nullptr;
    }
    void* made = nullptr;
    // Whatever the engine wrote before refusing is not a manager.
    if (mapEngine_->GetManager(kind, &made) == Cartela::Map::kMapOk)
    {
        *member = static_cast<Manager*>(made);
    }
    return *member;
}

CApplicationModel::IMapManager* CApplicationModel::GetMapManager()
{
    return EnsureManager(IMapEngine::kMapManager, &mapManager_);
}

CApplicationModel::IMarkerManager* CApplicationModel::GetMarkerManager()
{
    // The lists are not told of the manager here; that takes a separate SetMarkerManager call.
    return EnsureManager(IMapEngine::kMarkerManager, &markerManager_);
}

CApplicationModel::ILogTrackManager* CApplicationModel::GetLogTrackManager()
{
    return EnsureManager(IMapEngine::kLogTrackManager, &logTrackManager_);
}

void CApplicationModel::EnsureConnector()
{
    if (connector_ == nullptr)
    {
        connector_ = CreateConnector();
    }
}

void CApplicationModel::EnsureFreshet()
{
    if (freshet_ == nullptr)
    {
        freshet_ = CreateFreshet();
    }
}

IConnector* CApplicationModel::GetConnector()
{
    EnsureConnector();
    return connector_;
}

IFreshet* CApplicationModel::GetFreshet()
{
    EnsureFreshet();
    return freshet_;
}

void CApplicationModel::ReleaseFreshet()
{
    if (freshet_ != nullptr)
    {
        freshet_->Release();
        freshet_ = nullptr;
    }
}

void CApplicationModel::ReleaseConnector()
{
    if (connector_ != nullptr)
    {
        connector_->Release();
        connector_ = nullptr;
    }
}

void CApplicationModel::ReleaseMapEngine()
{
    // The managers belong to the engine and get no Release of their own. A pointer left here would
    // make EnsureManager return a manager of the released engine.
    markerManager_ = nullptr;
    logTrackManager_ = nullptr;
    mapManager_ = nullptr;
    if (mapEngine_ != nullptr)
    {
        mapEngine_->Release();
        mapEngine_ = nullptr;
    }
}
