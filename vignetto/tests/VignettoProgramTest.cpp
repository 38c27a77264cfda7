// The child program as the main program starts it: the "/extract" gate, the plug-in
// folder it ends up using, and the lowered priority.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/XpRegistry.h"
#include "vignetto/tests/support/TestFolder.h"
#include "vignetto/tests/support/VignettoChild.h"

namespace fs = std::filesystem;

namespace
{

using namespace vignetto_test;

// The niceness of a running process, field 19 of its stat line.
int NiceOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 19 && fields >> field; ++index)
    {
        if (index == 19)
            return std::stoi(field);
    }
    return -100;
}

class VignettoProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(TestPluginFolder() + "/MPfake.so"))
            GTEST_SKIP() << "test plug-ins not built";
        // No machine values unless a test writes them.
        setenv("TRAILMARK_REG_MACHINE", (folder_ / "machine.reg").c_str(), 1);
        // A copy of the program two levels down, with a default plug-in folder beside
        // its folder: <root>/A/B/vignetto and <root>/A/Shared4.
        const std::string programFolder = folder_.MakeFolder("A/B");
        program_ = programFolder + "/vignetto";
        fs::copy_file(ProgramPath(), program_);
        fs::permissions(program_, fs::perms::owner_all);
        AddSizedPlugin(folder_.MakeFolder("A/Shared4"), 10, 4);
        given_ = folder_.MakeFolder("given");
        AddSizedPlugin(given_, 8, 6);
    }
    void TearDown() override { unsetenv("TRAILMARK_REG_MACHINE"); }

    // A plug-in whose frames have a size of their own, so a frame tells its folder.
    static void AddSizedPlugin(const std::string& folder, int width, int height)
    {
        TestFolder::AddFakePlugin(folder, "MPfake.so",
                                  "frame_w=" + std::to_string(width) +
                                      "\nframe_h=" + std::to_string(height));
    }

    // The size of the frame the child delivers, or 0 x 0 with its failure tag.
    static std::string FrameFrom(VignettoChild& child)
    {
        child.Send(Join(
            {OpenRequest(0x20031102, std::string("/movie.mp4")), FrameRequest(0, 0, 0, 0, 0)}));
        const FrameReply reply = ReadFrameReply(child);
        if (reply.tag != "<L>")
            return reply.tag;
        return std::to_string(reply.width) + "x" + std::to_string(reply.height);
    }

    TestFolder folder_;
    std::string program_;
    std::string given_;
};

TEST_F(VignettoProgramTest, WithoutTheExactFirstSwitchNothingIsRead)
{
    const std::vector<std::vector<std::string>> commandLines = {
        {}, {"/EXTRACT", given_}, {"extract"}, {"/lowpri"}};
    for (const auto& arguments : commandLines)
    {
        VignettoChild child(program_, arguments);
        ASSERT_TRUE(child.Started());
        // Left unread, a request would keep the child waiting; it must end on its own.
        child.Send(FrameRequest(0, 0, 0, 1, 0));
        EXPECT_TRUE(child.ReadToEnd().empty());
        EXPECT_EQ(child.Wait(), 0);
    }
}

TEST_F(VignettoProgramTest, PluginFolderComesFromItsPlaceOnTheCommandLine)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string workingFolder;
        std::string frame;
    } cases[] = {
        {{"/extract", given_}, "", "8x6"},
        {{"/extract", "/lowpri", given_}, "", "8x6"},
        {{"/extract"}, "", "10x4"},
        {{"/extract", "/lowpri"}, "", "10x4"},
        {{"/extract", given_, "/lowpri"}, "", "10x4"},
        // A relative folder is taken from where the child was started.
        {{"/extract", "given"}, folder_.Path(), "8x6"},
        // A folder that does not exist means no plug-ins at all, not the working folder.
        {{"/extract", "MPfake.so"}, given_, "<E>"},
        {{"/extract", folder_ / "missing"}, given_, "<E>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.back() + " in " + c.workingFolder);
        VignettoChild child(program_, c.arguments, c.workingFolder);
        EXPECT_EQ(FrameFrom(child), c.frame);
        child.Send(Tag('Q'));
        EXPECT_EQ(child.Wait(), 0);
    }
}

TEST_F(VignettoProgramTest, InstalledLocationNamesTheFamilyFolder)
{
    const std::string family = folder_.MakeFolder("family");
    AddSizedPlugin(folder_.MakeFolder("family/Shared4"), 12, 2);
    XpRegistry* key =
        XpRegistry::OpenKey(XpString(L"Software/Vemo Corporation/Lumenade"), XP_REG_ROOT_MACHINE,
                            XP_REG_ACCESS_READ | XP_REG_ACCESS_WRITE);
    ASSERT_NE(key, nullptr);
    const std::wstring wide(family.begin(), family.end());
    ASSERT_EQ(key->SetString(XpString(L"InstalledLocation"), XpString(wide.c_str())), XP_S_OK);
    XpRegistry::Release(key);

    VignettoChild child(program_, {"/extract"});
    EXPECT_EQ(FrameFrom(child), "12x2");
    child.Send(Tag('Q'));
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(VignettoProgramTest, LowPrioritySwitchLowersOnlyWhereItBelongs)
{
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, 0);
    const struct
    {
        std::vector<std::string> arguments;
        int nice;
    } cases[] = {
        {{"/extract", "/lowpri", given_}, std::max(own, 10)},
        {{"/extract", given_, "/lowpri"}, own},
        {{"/extract", given_}, own},
    };
    for (const auto& c : cases)
    {
        VignettoChild child(program_, c.arguments);
        // Once a reply has arrived the child has finished setting itself up.
        ASSERT_NE(FrameFrom(child), "");
        EXPECT_EQ(NiceOf(child.Pid()), c.nice);
        child.Send(Tag('Q'));
        EXPECT_EQ(child.Wait(), 0);
    }
}

} // namespace
