#pragma once
// Tells which row of the log list is selected; asked from any thread.

class ILogSelector
{
public:
    virtual ~ILogSelector() = default;
    // The first selected row, -1 when none is selected or the list window is gone.
    virtual int GetSelectedIndex() = 0;
};
