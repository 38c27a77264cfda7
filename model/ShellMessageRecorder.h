#pragma once
// The stand-in for the shell's message boxes while no shell is installed: it records
// what the model asked for, so headless runs lose nothing and tests can read it back.

#include <mutex>
#include <vector>

#include "model/IShellMessages.h"

class ShellMessageRecorder : public IShellMessages
{
public:
    struct ErrorMessage
    {
        int errorCode = 0;
        XpString argument;
        void* owner = nullptr;
    };

    void SetMessageQueueBusy(bool busy) override;
    void ShowErrorMessage(int errorCode, const XpString& argument, void* owner) override;
    void ShowQueuedMessages() override;

    std::vector<ErrorMessage> GetErrorMessages() const;
    bool IsMessageQueueBusy() const;
    int GetQueuedShowCount() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<ErrorMessage> errors_;
    bool busy_ = false;
    int queuedShows_ = 0;
};
