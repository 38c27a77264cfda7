/*
 * Carries a reason and a generation to the manager's RunMatching, or gives the generation back
 * through AbandonMatching when the command is deleted without having run.
 */
#include "model/CEvent_ContentReCalculate.h"

#include <new>

#include "model/CContentManager.h"

CEvent_ContentReCalculate* CEvent_ContentReCalculate::Create(CContentManager* manager, int reason,
                                                             int generation)
{
    return new (std::nothrow) CEvent_ContentReCalculate(manager, reason, generation);
}

CEvent_ContentReCalculate::CEvent_ContentReCalculate(CContentManager* manager, int reason,
                                                     int generation)
    : manager_(manager), reason_(reason), generation_(generation)
{
}

CEvent_ContentReCalculate::~CEvent_ContentReCalculate()
{
    // This also covers a command that Post refused and its caller then deletes.
    if (!ran_ && manager_ != nullptr)
    {
        manager_->AbandonMatching(generation_);
    }
}

int CEvent_ContentReCalculate::Execute()
{
    // Set before the call, so a pass that throws is not reported as abandoned too.
    ran_ = true;
    if (manager_ != nullptr)
    {
        manager_->RunMatching(reason_, generation_);
    }
    return 0;
}
