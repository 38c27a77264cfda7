/*
 * Runs two dependent steps, opening the database and then loading from it, and returns the result
 * of the last step reached.
 */
#include "model/CCommand_ReadFromDB.h"

#include <new>

#include "model/HResult.h"
#include "model/ILogDataProvider.h"

CCommand_ReadFromDB* CCommand_ReadFromDB::Create(ILogDataProvider* provider, const XpString& path)
{
    return new (std::nothrow) CCommand_ReadFromDB(provider, path);
}

CCommand_ReadFromDB::CCommand_ReadFromDB(ILogDataProvider* provider, const XpString& path)
    : provider_(provider), path_(path)
{
}

int CCommand_ReadFromDB::Execute()
{
    if (provider_ == nullptr)
    {
        return E_FAIL;
    }
    const HRESULT opened = provider_->OpenLogDB(path_.GetString());
    // Negative values alone are failures; S_FALSE, which is 1, would go on to the load.
    if (opened < 0)
    {
        return opened;
    }
    unsigned count = 0;
    return provider_->LoadLogDB(&count);
}
