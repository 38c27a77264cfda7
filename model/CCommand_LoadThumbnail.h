#pragma once

#include "model/IContentFile.h"
#include "model/IFCommand.h"

class IContentProvider;
class ThumbnailMonitorSet;

// Loads one content's thumbnail on a handler thread and tells the thumbnail monitors,
// also when nothing could be loaded. The set and the provider are not owned; the model
// stops the dispatcher before it destroys them.
class CCommand_LoadThumbnail final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CCommand_LoadThumbnail* Create(ThumbnailMonitorSet* monitors, IContentProvider* provider,
                                          int contentId, const ThumbnailRequest& request);

    int Execute() override;

    // Movies read through the thumbnail child go to the serial handler, one at a time,
    // since the reader's child serves one request at a time; everything else to the pool.
    static bool GoesToPool(int formatId);

private:
    CCommand_LoadThumbnail(ThumbnailMonitorSet* monitors, IContentProvider* provider, int contentId,
                           const ThumbnailRequest& request);

    ThumbnailMonitorSet* monitors_;
    IContentProvider* provider_;
    int contentId_;
    ThumbnailRequest request_;
};
