#include "model/CCommand_LoadThumbnail.h"

#include <new>

#include "model/CContentManager.h"
#include "model/IContentProvider.h"
#include "model/ThumbnailMonitorSet.h"

CCommand_LoadThumbnail* CCommand_LoadThumbnail::Create(ThumbnailMonitorSet* monitors,
                                                       IContentProvider* provider, int contentId,
                                                       const ThumbnailRequest& request)
{
    return new (std::nothrow) CCommand_LoadThumbnail(monitors, provider, contentId, request);
}

CCommand_LoadThumbnail::CCommand_LoadThumbnail(ThumbnailMonitorSet* monitors,
                                               IContentProvider* provider, int contentId,
                                               const ThumbnailRequest& request)
    : monitors_(monitors), provider_(provider), contentId_(contentId), request_(request)
{
}

int CCommand_LoadThumbnail::Execute()
{
    // The content list's own load keeps the file alive should the user remove it while
    // it loads; a plain lookup would leave the load running on a deleted file.
    if (auto* manager = dynamic_cast<CContentManager*>(provider_))
    {
        manager->LoadThumbnail(contentId_, &request_);
    }
    else if (provider_ != nullptr)
    {
        if (IContentFile* content = provider_->GetContent(contentId_))
        {
            content->LoadThumbnail(&request_);
        }
    }
    if (monitors_ != nullptr)
    {
        monitors_->FireThumbnailLoaded(contentId_);
    }
    return 0;
}

bool CCommand_LoadThumbnail::GoesToPool(int formatId)
{
    return formatId != 0x20021104 && formatId != 0x20031102;
}
