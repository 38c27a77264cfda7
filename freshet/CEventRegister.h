#pragma once
// The engine's listeners, and the engine's face towards the network library: what the
// library reports about a download is relayed to the listeners as update events.
// Every delivery happens under one lock, so listener calls never overlap and a removed
// listener is not called once RemoveListener has returned.

#include <cstdint>
#include <vector>

#include "foundation/XpCriticalSection.h"
#include "wirelane/IDownloadEvent.h"

class IUpdateEvent;

class CEventRegister : public IDownloadEvent
{
public:
    void AddListener(IUpdateEvent* listener);
    void RemoveListener(IUpdateEvent* listener);

    void FireUpdateStart(bool* cancelFlag);
    void FireUpdateEnd(int32_t result);
    void FireProgress(int32_t phase, int32_t value, bool* cancelFlag);
    void FireDownloadComplete();
    // Reports an engine result code or a network error code by its category.
    void FireError(int32_t code);
    // The category of a code in the phase last reported.
    int32_t CategoryOf(int32_t code);

    void OnProgress(int32_t value, int32_t reserved, bool* cancel) override;
    void OnNotify(int32_t) override {}
    void QueryCancel(int32_t reserved, bool* cancel) override;
    void OnComplete() override { FireDownloadComplete(); }
    void OnError(int32_t code) override { FireError(code); }

private:
    template <typename Call> void Deliver(Call call);

    XpCriticalSection lock_;
    std::vector<IUpdateEvent*> listeners_;
    // The answer to the library's cancel questions: cancelling is the engine's business.
    const bool cancelAnswer_ = false;
    int32_t phase_ = 0;
};
