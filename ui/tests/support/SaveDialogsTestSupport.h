#pragma once
// What the save and file dialog tests share: the program's own strings file, and a
// message-box presenter that answers at once and keeps the texts it was shown.
#include <mutex>
#include <string>
#include <vector>

#include "shell/IMessageBoxPresenter.h"

namespace uitest
{

// The text of the program's strings file from the source tree (read only).
std::string ProgramStringsText();

class RecordingPresenter : public IMessageBoxPresenter
{
public:
    // Installs itself as the message queue's presenter for its life.
    RecordingPresenter();
    ~RecordingPresenter() override;
    MessageBoxAnswer Present(const MessageBoxRequest& request) override;
    std::vector<XpString> Texts();

private:
    std::mutex mutex_;
    std::vector<XpString> texts_;
};

} // namespace uitest
