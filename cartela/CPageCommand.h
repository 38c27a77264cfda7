#pragma once

#include <cstdint>
#include <new>
#include <tuple>
#include <type_traits>

#include "cartela/ICommandImp.h"
#include "cartela/PageScript.h"

namespace Cartela::Map::MapView
{

// A page command that makes one page-script call with the values it was created with.
// The values are copied: the command runs later, on the view thread, after the caller's
// own copies may have gone.
template <auto Call> class CPageCommand;

template <class... Params, int32_t (PageScript::*Call)(Params...)>
class CPageCommand<Call> : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CPageCommand* Create(PageScript& script, Params... values)
    {
        return new (std::nothrow) CPageCommand(script, values...);
    }

    int32_t Execute() override
    {
        return std::apply([this](const auto&... values) { return (script_.*Call)(values...); },
                          values_);
    }

private:
    explicit CPageCommand(PageScript& script, Params... values)
        : script_(script), values_(values...)
    {
    }

    PageScript& script_;
    const std::tuple<std::decay_t<Params>...> values_;
};

} // namespace Cartela::Map::MapView
