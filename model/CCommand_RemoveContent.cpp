/*
 * Defers a removal by position. The position is used as it stands when the command runs: after two
 * removals queued for position 2, the former item 3 is gone too.
 */
#include "model/CCommand_RemoveContent.h"

#include <new>

#include "model/IContentProvider.h"

CCommand_RemoveContent* CCommand_RemoveContent::Create(IContentProvider* provider, int position)
{
    return new (std::nothrow) CCommand_RemoveContent(provider, position);
}

CCommand_RemoveContent::CCommand_RemoveContent(IContentProvider* provider, int position)
    : provider_(provider), position_(position)
{
}

int CCommand_RemoveContent::Execute()
{
    if (provider_ != nullptr)
    {
        provider_->RemoveContent(position_);
    }
    return 0;
}
