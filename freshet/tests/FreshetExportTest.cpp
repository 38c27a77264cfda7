/*
 * Checks the update engine from outside: that the factory's object works through IFreshet alone,
 * and that the factory is visible to the dynamic linker while a method of the engine class is not.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "freshet/FreshetMgr.h"
#include "freshet/IFreshet.h"
#include "freshet/UpdateCodes.h"
#include "support/UpdateFixture.h"
#include "wirelane/IConnector.h"
#include "wirelane/WirelaneMgr.h"

namespace
{

class FreshetExportTest : public TemplateStoreTest
{
};

TEST_F(FreshetExportTest, FactoryMakesAnEngineThatRunsThroughTheInterface)
{
    IFreshet* engine = FreshetMgr::CreateFreshet();
    IConnector* connector = WirelaneMgr::CreateConnector();
    ASSERT_NE(nullptr, engine);
    ASSERT_NE(nullptr, connector);
    EventRecorder recorder;
    engine->AddListener(&recorder);
    // An empty address still starts the run and returns 1; the failure arrives as events with code
    // 35.
    EXPECT_EQ(1, engine->StartUpdate(L"", connector));
    // The run has to be over before the events are compared and the objects released.
    engine->Wait();
    EXPECT_EQ((std::vector<std::string>{"start", "error 35", "end 35"}), recorder.Events());
    engine->Release();
    connector->Release();
}

TEST_F(FreshetExportTest, OnlyTheFactoryIsExported)
{
    void* self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(nullptr, self);
    EXPECT_NE(nullptr, dlsym(self, "_ZN10FreshetMgr13CreateFreshetEv"));
    // This mangled name has to follow the signature of StartUpdate, as a name that matches nothing
    // gives null too.
    EXPECT_EQ(nullptr, dlsym(self, "_ZN8CFreshet11StartUpdateERKNSt7__cxx1112basic_"
                                   "stringIwSt11char_traitsIwESaIwEEEP10IConnector"));
    dlclose(self);
}

} // namespace
