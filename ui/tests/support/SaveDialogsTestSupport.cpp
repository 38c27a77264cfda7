#include "ui/tests/support/SaveDialogsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/CMessageQueue.h"

namespace uitest
{

std::string ProgramStringsText()
{
    // The source folder comes from the build, not from __FILE__: a compiler cache may
    // hand the compiler relative source paths.
    const std::filesystem::path file =
        std::filesystem::path(TRAILMARK_SOURCE_DIR) / "resources" / "Strings.xml";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

RecordingPresenter::RecordingPresenter()
{
    CMessageQueue::SetPresenter(this);
}

RecordingPresenter::~RecordingPresenter()
{
    CMessageQueue::SetPresenter(nullptr);
}

MessageBoxAnswer RecordingPresenter::Present(const MessageBoxRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.push_back(request.text);
    return MessageBoxAnswer::Ok;
}

std::vector<XpString> RecordingPresenter::Texts()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

} // namespace uitest
