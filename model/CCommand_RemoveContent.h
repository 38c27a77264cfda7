#pragma once

#include "model/IFCommand.h"

class IContentProvider;

// Removes the content at a list position on a handler thread. The provider is not owned;
// the model stops the dispatcher before it destroys the content manager.
class CCommand_RemoveContent final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CCommand_RemoveContent* Create(IContentProvider* provider, int position);

    int Execute() override;

private:
    CCommand_RemoveContent(IContentProvider* provider, int position);

    IContentProvider* provider_;
    int position_;
};
