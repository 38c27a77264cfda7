/*
 * Defers the template update; Execute calls the window directly on the thread running the command,
 * with no hand-over to the UI thread.
 */
#include "model/CCommand_UpdateTemplate.h"

#include <new>

#include "model/ITemplateUpdate.h"

CCommand_UpdateTemplate* CCommand_UpdateTemplate::Create(ITemplateUpdate* mainWindow)
{
    return new (std::nothrow) CCommand_UpdateTemplate(mainWindow);
}

CCommand_UpdateTemplate::CCommand_UpdateTemplate(ITemplateUpdate* mainWindow)
    : mainWindow_(mainWindow)
{
}

int CCommand_UpdateTemplate::Execute()
{
    if (mainWindow_ != nullptr)
    {
        mainWindow_->StartTemplateUpdate();
    }
    return 0;
}
