/*
 * Checks the life of the process-wide application model: creation, engines made on request,
 * command dispatch, shutdown and destruction. Fake engines write what they are asked into one
 * global journal, and the tests compare that text to prove both the calls and their order. The
 * fakes reach the model through SetEngineFactories, which has to be called before the engines are
 * first requested. The last test leaves the factories alone and runs the real libraries.
 */
#include <gtest/gtest.h>

#include <string>

#include "cartela/IMapEngine.h"
#include "cartela/IMarkerManager.h"
#include "cartela/MapResult.h"
#include "freshet/IFreshet.h"
#include "model/CApplicationModel.h"
#include "model/tests/support/FakeContentFile.h"
#include "model/tests/support/Gate.h"
#include "wirelane/IConnector.h"

using contenttest::Day;
using contenttest::FakeFileSpec;

namespace
{

// What the fakes were asked, in order.
std::string journal;
// Read at call time, so a test can switch the refusal on and off while the engine is in use.
bool refuseManagers = false;

void Note(const std::string& what)
{
    journal += (journal.empty() ? "" : ", ") + what;
}

class FakeEngine : public Cartela::Map::IMapEngine
{
public:
    void Release() override
    {
        Note("engine released");
        // The fakes delete themselves on Release, so they must come from new and be released once.
        delete this;
    }
    void Shutdown() override { Note("engine shut down"); }
    int32_t GetManager(int32_t kind, void** out) override
    {
        Note("manager " + std::to_string(kind));
        *out = &managers_[kind];
        // The output pointer is already written when the refusal is returned, so a model that
        // looked at the pointer and not at the result would keep a refused manager.
        return refuseManagers ? Cartela::Map::kMapFail : 0;
    }

private:
    // One slot for each kind from 0 to 2, which gives every kind its own non-null address. The
    // ints are no managers, so tests may compare the pointers but not call through them.
    int managers_[3] = {};
};

class FakeConnector : public IConnector
{
public:
    void AddListener(IConnectEvent*) override {}
    void RemoveListener(IConnectEvent*) override {}
    bool Connect(const ConnectSettings&) override { return false; }
    void Disconnect() override {}
    void Release() override
    {
        Note("connector released");
        delete this;
    }
    ConnectState CheckConnection() override { return CONNECT_STATE_UNKNOWN; }
    ConnectState GetStatus() override { return CONNECT_STATE_UNKNOWN; }
    IDownloader* CreateDownloader() override { return nullptr; }
    void ReleaseDownloader() override {}
    void StartMonitor(int32_t) override {}
    void StopMonitor() override {}
};

class FakeFreshet : public IFreshet
{
public:
    int32_t StartUpdate(const std::wstring&, IConnector*) override { return 0; }
    void SetTimeLimit(int32_t) override {}
    void AddListener(IUpdateEvent*) override {}
    void RemoveListener(IUpdateEvent*) override {}
    void Cancel() override {}
    void Release() override
    {
        Note("freshet released");
        delete this;
    }
    void Wait() override {}
};

CApplicationModel::EngineFactories Fakes()
{
    CApplicationModel::EngineFactories factories;
    factories.createMapEngine = []() -> Cartela::Map::IMapEngine*
    {
        Note("engine created");
        return new FakeEngine;
    };
    factories.createConnector = []() -> IConnector* { return new FakeConnector; };
    factories.createFreshet = []() -> IFreshet* { return new FakeFreshet; };
    return factories;
}

// Opens the gate when the dispatcher runs it, which turns "the command was executed" into
// something a test can wait for.
class OpenGate : public IFCommand
{
public:
    explicit OpenGate(Gate* gate) : gate_(gate) {}
    int Execute() override
    {
        gate_->Open();
        return 0;
    }

private:
    Gate* gate_;
};

class ApplicationModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        journal.clear();
        // The journal and this flag are globals, so without the reset one test's state would leak
        // into the next.
        refuseManagers = false;
    }
    void TearDown() override
    {
        // Also runs after tests that have destroyed the model themselves, so DestroyInstance must
        // accept that there is none.
        CApplicationModel::DestroyInstance();
        // Empty factories take the fakes out again, so a later test gets the real engines.
        CApplicationModel::SetEngineFactories({});
    }

    static void ExpectCommandsRun(CApplicationModel* model)
    {
        // Covers both values of Post's second argument. The gate lives on the stack, which works
        // because Wait holds this scope until the command has opened it; a command that was
        // accepted but not run would hang the test here.
        for (bool toPool : {false, true})
        {
            Gate ran;
            ASSERT_TRUE(model->GetEventHandler()->Post(new OpenGate(&ran), toPool));
            ran.Wait();
        }
    }
};

TEST_F(ApplicationModelTest, OneModelPerProcessUntilItIsDestroyed)
{
    CApplicationModel* model = CApplicationModel::GetInstance();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(model, CApplicationModel::GetInstance());
    ExpectCommandsRun(model);

    model->Shutdown();
    // A local object with a null gate: it would crash if it were executed, and it must not be
    // deleted by Post, so a refused command stays with its caller.
    OpenGate refused(nullptr);
    EXPECT_FALSE(model->GetEventHandler()->Post(&refused, true));
    CApplicationModel::DestroyInstance();

    CApplicationModel* again = CApplicationModel::GetInstance();
    ASSERT_NE(nullptr, again);
    // The new model may sit at the old one's address, so running commands are the proof that it is
    // fresh and not the one shut down.
    ExpectCommandsRun(again);
}

TEST_F(ApplicationModelTest, EnginesAreMadeOnFirstRequestAndGivenBackInOrder)
{
    CApplicationModel::SetEngineFactories(Fakes());
    CApplicationModel* model = CApplicationModel::GetInstance();
    ASSERT_NE(nullptr, model);
    EXPECT_NE(nullptr, model->GetMarkerManager());
    EXPECT_NE(nullptr, model->GetMarkerManager());
    // Two requests leave one "manager 1" entry, so the second was answered from the kept pointer.
    EXPECT_EQ("engine created, manager 1", journal);

    // A refused manager is not kept, whatever the engine wrote, and is asked for again.
    refuseManagers = true;
    EXPECT_EQ(nullptr, model->GetLogTrackManager());
    EXPECT_EQ(nullptr, model->GetLogTrackManager());
    refuseManagers = false;
    EXPECT_NE(nullptr, model->GetMapManager());
    EXPECT_EQ("engine created, manager 1, manager 2, manager 2, manager 0", journal);

    ASSERT_NE(nullptr, model->GetFreshet());
    ASSERT_NE(nullptr, model->GetConnector());
    EXPECT_EQ(model->GetConnector(), model->GetConnector());
    // Emptied here so that the last comparison covers the teardown alone.
    journal.clear();
    model->Shutdown();
    CApplicationModel::DestroyInstance();
    // The engine is shut down first but released last; the freshet, which can be handed a
    // connector, goes before the connector.
    EXPECT_EQ("engine shut down, freshet released, connector released, engine released", journal);
}

TEST_F(ApplicationModelTest, ShutdownWithoutAnEngineOnlyStopsTheDispatcher)
{
    CApplicationModel::SetEngineFactories(Fakes());
    CApplicationModel* model = CApplicationModel::GetInstance();
    model->Shutdown();
    CApplicationModel::DestroyInstance();
    // With the fakes in place, creating the map engine or releasing an engine would have left an
    // entry.
    EXPECT_EQ("", journal);
}

// The model as the program runs it: the real map, network and update libraries, files
// added and matched, a pass asked for, then shutdown and destruction with nothing left.
TEST_F(ApplicationModelTest, AWholeRunWithTheRealLibrariesEndsClean)
{
    CApplicationModel* model = CApplicationModel::GetInstance();
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, model->GetConnector());
    ASSERT_NE(nullptr, model->GetFreshet());
    ASSERT_NE(nullptr, model->GetMapManager());
    model->GetLogManagerObject()->SetLogTrackManager(model->GetLogTrackManager());
    CContentManager* contents = model->GetContentManager();
    contents->SetMarkerManager(model->GetMarkerManager());
    contenttest::FakeContentFiles files;
    FakeFileSpec spec;
    spec.captureTime = Day(2008, 3, 5, 10, 0, 0);
    files.Add(L"/p/a.jpg", spec);
    // The maker refers to the local `files`, so the model has to be destroyed before this body
    // ends.
    contents->SetContentFileMaker([&](const XpString& path, int kind)
                                  { return files.Make(path, kind); });
    contents->AddFiles({L"/p/a.jpg"});
    ASSERT_EQ(1, contents->GetCount());
    contents->OnTimeFinetune(1, 1, 0);

    model->Shutdown();
    CApplicationModel::DestroyInstance();
    // Zero living fakes shows that the model gave back the files it was still listing at shutdown.
    EXPECT_EQ(0, files.Alive());
}

} // namespace
