// A library that looks like a movie plug-in by name and offers "IsSupportedType" but not
// "GetMeritValue": the host must unload it without ever asking it.
#include <cstdint>
#include <string>

#include "plugins/fake/FakePluginConfig.h"

namespace
{
__attribute__((constructor)) void OnLoad()
{
    fake_plugin::Log("Load");
}
} // namespace

extern "C" __attribute__((visibility("default"))) bool IsSupportedType(int32_t formatId)
{
    fake_plugin::Log("IsSupportedType " + std::to_string(formatId));
    return true;
}
