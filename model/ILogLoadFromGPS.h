#pragma once

// Loading the logs of a connected GPS logger, offered by the main dialog and the log
// pane. Never deleted through this interface.
class ILogLoadFromGPS
{
public:
    virtual bool LoadFromGPS() = 0;
    virtual bool IsGPSConnected() = 0;

protected:
    ~ILogLoadFromGPS() = default;
};
