#pragma once

// A piece of work that carries its own arguments and runs on a handler thread. Once
// posted, it belongs to the handler side, which deletes it whether it ran or not.
class IFCommand
{
public:
    virtual ~IFCommand() = default;
    // The result is not looked at.
    virtual int Execute() = 0;
};
