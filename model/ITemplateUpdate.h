#pragma once

// The main window's template update, as the model's command reaches it. The shell's main
// dialog implements it; the model only runs it on a pool handler and ignores its outcome.
class ITemplateUpdate
{
public:
    virtual ~ITemplateUpdate() = default;
    // Reads the update address setting and runs the update through the model's update
    // engine and connector; returns when the run has ended.
    virtual void StartTemplateUpdate() = 0;
};
