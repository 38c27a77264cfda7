#pragma once

#include "model/IFCommand.h"

class CLogContent;

// Loads a log's points and hands them to its map track on a handler thread. The log is
// not owned; the model stops the dispatcher before the log manager destroys its logs.
class CCommand_AddLogPoint final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CCommand_AddLogPoint* Create(CLogContent* log);

    int Execute() override;

private:
    explicit CCommand_AddLogPoint(CLogContent* log);

    CLogContent* log_;
};
