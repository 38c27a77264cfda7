#pragma once

#include "model/IFCommand.h"

class CContentManager;

// Runs one matching pass of the content manager on a pool handler. A pass that the
// dispatcher drops unrun (it was stopping) tells the manager so, which otherwise would
// wait for a pass that never comes. The manager is not owned and outlives the command,
// since the model stops the dispatcher before it destroys the manager.
class CEvent_ContentReCalculate final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CEvent_ContentReCalculate* Create(CContentManager* manager, int reason, int generation);

    ~CEvent_ContentReCalculate() override;
    int Execute() override;

private:
    CEvent_ContentReCalculate(CContentManager* manager, int reason, int generation);

    CContentManager* manager_;
    int reason_;
    int generation_;
    bool ran_ = false;
};
