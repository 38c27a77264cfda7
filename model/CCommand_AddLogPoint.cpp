/*
 * Defers LoadAndShowPoints until the command runs; with a null log, Execute does nothing and still
 * returns 0.
 */
#include "model/CCommand_AddLogPoint.h"

#include <new>

#include "model/CLogContent.h"

CCommand_AddLogPoint* CCommand_AddLogPoint::Create(CLogContent* log)
{
    return new (std::nothrow) CCommand_AddLogPoint(log);
}

CCommand_AddLogPoint::CCommand_AddLogPoint(CLogContent* log) : log_(log) {}

int CCommand_AddLogPoint::Execute()
{
    if (log_ != nullptr)
    {
        log_->LoadAndShowPoints(nullptr);
    }
    return 0;
}
