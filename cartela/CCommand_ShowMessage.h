#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "cartela/GeoPosition.h"
#include "cartela/ICommandImp.h"
#include "cartela/LogTrackInfo.h"
#include "cartela/MarkerCreateInfo.h"
#include "cartela/PageScript.h"

namespace Cartela::Map::MapView
{

// Shows a text in the page's message area, or hides the area.
class CCommand_ShowMessage : public ICommandImp
{
public:
    // Null when it cannot be allocated; a null command is neither posted nor run.
    static CCommand_ShowMessage* Create(PageScript& script, const std::wstring& text, bool show)
    {
        return new (std::nothrow) CCommand_ShowMessage(script, text, show);
    }

    int32_t Execute() override
    {
        return show_ ? script_.ShowInformation(text_) : script_.HideInformation();
    }

private:
    CCommand_ShowMessage(PageScript& script, const std::wstring& text, bool show)
        : script_(script), text_(text), show_(show)
    {
    }

    PageScript& script_;
    const std::wstring text_;
    const bool show_;
};

} // namespace Cartela::Map::MapView
