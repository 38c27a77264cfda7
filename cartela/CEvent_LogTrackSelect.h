#pragma once

#include <new>
#include <utility>

#include "cartela/CLogTrack.h"
#include "cartela/CRefPtr.h"
#include "cartela/IFCommand.h"
#include "cartela/ILogTrackEvent.h"

namespace Cartela::Map::LogTrack
{

// A log track was selected or deselected.
class CEvent_LogTrackSelect : public IFCommand
{
public:
    // Null when it cannot be allocated; the event then is not posted.
    static CEvent_LogTrackSelect* Create(CRefPtr<CLogTrack> owner, const void* sender,
                                         const LogTrackSelectEvent& payload)
    {
        return new (std::nothrow) CEvent_LogTrackSelect(std::move(owner), sender, payload);
    }

    int32_t Execute() override
    {
        m_owner->Listeners().Fire([this](ILogTrackEvent* listener)
                                  { listener->OnSelected(m_sender, &m_payload); });
        return 0;
    }

private:
    CEvent_LogTrackSelect(CRefPtr<CLogTrack> owner, const void* sender,
                          const LogTrackSelectEvent& payload)
        : m_owner(std::move(owner)), m_sender(sender), m_payload(payload)
    {
    }

    // Keeps the object, and with it its listener set, alive until the event has run.
    CRefPtr<CLogTrack> m_owner;
    const void* m_sender;
    LogTrackSelectEvent m_payload;
};

} // namespace Cartela::Map::LogTrack
