/*
 * Checks that shell messages go to a recorder until a shell is installed, and to that shell alone
 * afterwards.
 */
#include <gtest/gtest.h>

#include "model/ShellMessages.h"

namespace
{

class CountingShell : public IShellMessages
{
public:
    void SetMessageQueueBusy(bool) override { ++calls; }
    void ShowErrorMessage(int, const XpString&, void*) override { ++calls; }
    void ShowQueuedMessages() override { ++calls; }
    int calls = 0;
};

TEST(ShellMessagesTest, RecorderAnswersUntilTheShellInstallsItsSide)
{
    ShellMessageRecorder& recorder = GetShellMessageRecorder();
    // The recorder is shared, so entries from earlier use must go before the counts below mean
    // anything.
    recorder.Clear();
    int owner = 0;
    SetMessageQueueBusy(true);
    ShowErrorMessage(IShellMessages::kErrorLogFileBroken, XpString(L"day.log"), &owner);
    ShowQueuedMessages();
    EXPECT_TRUE(recorder.IsMessageQueueBusy());
    ASSERT_EQ(recorder.GetErrorMessages().size(), 1u);
    EXPECT_EQ(recorder.GetErrorMessages()[0].errorCode, 29);
    EXPECT_TRUE(recorder.GetErrorMessages()[0].argument == L"day.log");
    EXPECT_EQ(recorder.GetErrorMessages()[0].owner, &owner);
    EXPECT_EQ(recorder.GetQueuedShowCount(), 1);

    CountingShell shell;
    EXPECT_EQ(InstallShellMessages(&shell), nullptr);
    ShowErrorMessage(IShellMessages::kErrorLogFileMissing, XpString(L"gone.log"), nullptr);
    SetMessageQueueBusy(false);
    EXPECT_EQ(shell.calls, 2);
    // Installing returns the previous side, and null puts the recorder back. This must happen
    // before the local shell goes out of scope.
    EXPECT_EQ(InstallShellMessages(nullptr), &shell);
    // The recorder still holds its one error and the busy state, so neither later call reached it.
    EXPECT_EQ(recorder.GetErrorMessages().size(), 1u);
    EXPECT_TRUE(recorder.IsMessageQueueBusy());
}

} // namespace
