#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "model/ContentAddJob.h"
#include "model/ContentData.h"
#include "model/IContentAddMonitor.h"
#include "model/tests/support/Gate.h"
#include "model/tests/support/ScriptedContentList.h"

namespace
{

// Only ends a test whose worker never gets on.
constexpr int kHangLimitMs = 120000;

// Lists each file and reports it to the monitor, as the model does; a test may act on
// the job after a given file and is told when the add reports its end.
class ReportingList : public contenttest::ScriptedContentList
{
public:
    void AddFilesWithMonitor(const std::vector<XpString>& paths,
                             IContentAddMonitor* monitor) override
    {
        const int total = static_cast<int>(paths.size());
        for (int i = 0; i < total; ++i)
        {
            Add(paths[static_cast<size_t>(i)], ContentData::kExactPoint);
            if (afterFile)
                afterFile(i + 1);
            if (!monitor->OnContentFileDone(i + 1, total))
                break;
        }
        events.push_back("end");
    }
    std::function<void(int)> afterFile;
    // What the worker did, in order (written on the worker, read after the join).
    std::vector<std::string> events;
};

std::vector<XpString> Files(int count)
{
    std::vector<XpString> files;
    for (int i = 0; i < count; ++i)
        files.push_back(XpString(L"/p/") + XpString(std::to_wstring(i).c_str()) +
                        XpString(L".jpg"));
    return files;
}

TEST(ContentAddJob, AddsEveryFileAndTellsOfTheLastOneBeforeTheEnd)
{
    ReportingList list;
    ContentAddJob job(&list, Files(5));
    ASSERT_TRUE(job.SetLastFileHandler([&] { list.events.push_back("last"); }));
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(job.WaitFor(kHangLimitMs));
    job.Join();

    EXPECT_TRUE(job.IsFinished());
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(job.GetDone(), 5);
    EXPECT_EQ(job.GetTotal(), 5);
    EXPECT_EQ(list.events, (std::vector<std::string>{"last", "end"}));
    // The moment has passed: a handler set now is never run.
    EXPECT_FALSE(job.SetLastFileHandler([] {}));
}

TEST(ContentAddJob, CancelStopsAfterTheFileInHandAndKeepsWhatWasListed)
{
    ReportingList list;
    ContentAddJob job(&list, Files(100));
    list.afterFile = [&](int done)
    {
        if (done == 7)
            job.Cancel();
    };
    int lastReports = 0;
    job.SetLastFileHandler([&] { ++lastReports; });
    ASSERT_TRUE(job.Start());
    job.Join();

    EXPECT_TRUE(job.IsCancelled());
    EXPECT_EQ(list.GetCount(), 7);
    EXPECT_EQ(job.GetDone(), 7);
    EXPECT_EQ(lastReports, 1);
}

// The worker holds the end of the add until the window that showed the progress is gone,
// so the add's reports never come over it.
TEST(ContentAddJob, TheEndWaitsUntilTheProgressWindowIsClosed)
{
    ReportingList list;
    ContentAddJob job(&list, Files(3));
    Gate holding;
    job.SetLastFileHandler(
        [&]
        {
            holding.Open();
            job.WaitForDialogClosed(kHangLimitMs);
        });
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(holding.WaitFor(std::chrono::milliseconds(kHangLimitMs)));
    EXPECT_FALSE(job.IsFinished());
    job.SetDialogClosed();
    job.Join();

    EXPECT_TRUE(job.IsFinished());
    EXPECT_EQ(list.events, (std::vector<std::string>{"end"}));
}

} // namespace
