#pragma once

#include "model/CEventHandlerImp.h"

// A worker handler: runs each command it is handed, one at a time, in posting order.
class CEventHandler final : public CEventHandlerImp
{
public:
    CEventHandler();
    // A worker left running would run on into freed memory, so it is stopped here when
    // its owner has not done so.
    ~CEventHandler() override;

protected:
    void OnThreadStart() override;
    void OnMessage(const XpMsg& msg) override;
    void OnThreadEnd() override;
};
