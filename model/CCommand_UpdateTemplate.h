#pragma once

#include "model/IFCommand.h"

class ITemplateUpdate;

// Runs the main window's template update on a pool handler. The window is not owned; it
// stops the dispatcher before it goes.
class CCommand_UpdateTemplate final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CCommand_UpdateTemplate* Create(ITemplateUpdate* mainWindow);

    int Execute() override;

private:
    explicit CCommand_UpdateTemplate(ITemplateUpdate* mainWindow);

    ITemplateUpdate* mainWindow_;
};
