/*
 * Defers a log's removal until the command runs. The position is stored as a plain number and is
 * not adjusted if the list changes while the command waits in the queue.
 */
#include "model/CCommand_RemoveLog.h"

#include <new>

#include "model/ILogDataProvider.h"

CCommand_RemoveLog* CCommand_RemoveLog::Create(ILogDataProvider* provider, int position,
                                               bool deleteFile)
{
    return new (std::nothrow) CCommand_RemoveLog(provider, position, deleteFile);
}

CCommand_RemoveLog::CCommand_RemoveLog(ILogDataProvider* provider, int position, bool deleteFile)
    : provider_(provider), position_(position), deleteFile_(deleteFile)
{
}

int CCommand_RemoveLog::Execute()
{
    if (provider_ != nullptr)
    {
        provider_->RemoveLogAt(position_, deleteFile_);
    }
    return 0;
}
