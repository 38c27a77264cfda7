#pragma once

#include "cartela/CHtmlView.h"

namespace Cartela::Map::MapView
{

// The guide page the main program puts in front when the map cannot be used. It keeps
// the browser's defaults and its page sends no notifications.
class CGuideView : public CHtmlView
{
public:
    CGuideView() : CHtmlView(IWebPane::Kind::GuidePage) {}
};

} // namespace Cartela::Map::MapView
