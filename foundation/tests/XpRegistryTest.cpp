/*
 * Tests a registry kept in text files, one hive for the user and one for the machine, at two
 * levels. XpRegistry objects open keys by path and access bits and read or write typed values;
 * XpRegistryHive is used directly for parsing, serializing and saving. The fixture points both
 * hives into a temporary folder through environment variables, which must be set before a key is
 * opened. Many tests read the hive file back from disk, since a change counts only once it is
 * saved, and they inject file faults to see what survives a failed one.
 */
#include "foundation/XpRegistry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "foundation/XpFileFault.h"
#include "foundation/XpRegistryHive.h"
#include "foundation/XpSystemInfo.h"
#include "foundation/XpTemporaryFile.h"
#include "foundation/tests/support/XpTestFolder.h"

namespace fs = std::filesystem;

namespace
{

// Reads in binary so that comparisons are byte for byte; a file that cannot be opened gives an
// empty text.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class XpRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = folder_.Native();
        userHive_ = dir_ / "user.reg";
        machineHive_ = dir_ / "machine.reg";
        // The final 1 replaces a value left by an earlier test; without it every later test would
        // go on using the first test's folder. The hive files themselves are not created here.
        setenv("TRAILMARK_REG_USER", userHive_.c_str(), 1);
        setenv("TRAILMARK_REG_MACHINE", machineHive_.c_str(), 1);
    }

    // The default access of 3 allows writing and creates a missing key, while 1 only reads. The
    // result can be null, and a key that was opened goes back through XpRegistry::Release.
    static XpRegistry* OpenUser(const wchar_t* path, int access = 3)
    {
        return XpRegistry::OpenKey(XpString(path), XP_REG_ROOT_USER, access);
    }

    XpTestFolder folder_;
    fs::path dir_, userHive_, machineHive_;
};

TEST_F(XpRegistryTest, OpenWithoutAccessBitsFailsAndLeavesNoKeyOpen)
{
    XpRegistry reg;
    ASSERT_EQ(reg.Open(XpString(L"Software/A"), XP_REG_ROOT_USER, 3), XP_S_OK);
    EXPECT_TRUE(reg.IsOpen());
    // A failed open also drops the key the object held before, so the Close below has nothing left
    // to close and fails too.
    EXPECT_EQ(reg.Open(XpString(L"Software/A"), XP_REG_ROOT_USER, 0), XP_E_GENERIC);
    EXPECT_FALSE(reg.IsOpen());
    EXPECT_EQ(reg.Close(), XP_E_GENERIC);
}

TEST_F(XpRegistryTest, ReadOnlyOpenNeedsAnExistingKeyWhileWriteOpenCreatesIt)
{
    XpRegistry reg;
    EXPECT_EQ(reg.Open(XpString(L"Software/Missing"), XP_REG_ROOT_USER, 1), XP_E_GENERIC);
    EXPECT_EQ(reg.Open(XpString(L"Software/Missing"), XP_REG_ROOT_USER, 3), XP_S_OK);
    // The path was given with a slash, but the file stores it with a backslash. Finding it here
    // shows that opening for writing saves the new key at once, before any value is set.
    EXPECT_NE(ReadText(userHive_).find("[Software\\Missing]"), std::string::npos);
    EXPECT_EQ(reg.Open(XpString(L"Software/Missing"), XP_REG_ROOT_USER, 1), XP_S_OK);
}

TEST_F(XpRegistryTest, SlashAndBackslashNameTheSameKeyAndCaseIsIgnored)
{
    XpRegistry* a = OpenUser(L"Software/Vemo/Settings");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->SetDword(XpString(L"MaxImageCount"), 20), XP_S_OK);
    XpRegistry* b = OpenUser(L"SOFTWARE\\vemo\\settings", 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetDword(XpString(L"maximagecount"), 0), 20u);
    // Lookup ignores case and the kind of separator, yet the object reports its path as it was
    // given.
    EXPECT_EQ(a->GetPath(), XpString(L"Software/Vemo/Settings"));
    XpRegistry::Release(a);
    XpRegistry::Release(b);
}

TEST_F(XpRegistryTest, ValuesKeepTheirTypes)
{
    XpRegistry* reg = OpenUser(L"Software/T");
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg->SetString(XpString(L"Text"), XpString(L"Grüße \"quoted\" \\ end")), XP_S_OK);
    ASSERT_EQ(reg->SetDword(XpString(L"Number"), 0xFFFFFFC4u), XP_S_OK);
    const uint8_t blob[5] = {0, 1, 0xAB, 0xFF, 7};
    ASSERT_EQ(reg->SetBinary(XpString(L"Blob"), blob, sizeof blob), XP_S_OK);
    ASSERT_EQ(reg->SetString(XpString(L"Empty"), XpString(L"")), XP_S_OK);

    EXPECT_EQ(reg->GetString(XpString(L"Text"), XpString(L"x")),
              XpString(L"Grüße \"quoted\" \\ end"));
    EXPECT_EQ(reg->GetDword(XpString(L"Number"), 0), 0xFFFFFFC4u);
    uint8_t out[8] = {};
    // The size goes in as the capacity of the buffer and comes back as the length of the value: 8
    // in, 5 out. With a capacity of 4 the call below fails, as 5 bytes do not fit.
    uint32_t size = sizeof out;
    ASSERT_TRUE(reg->GetBinary(XpString(L"Blob"), out, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(0, memcmp(out, blob, 5));
    size = 4;
    EXPECT_FALSE(reg->GetBinary(XpString(L"Blob"), out, &size)) << "too small a buffer";

    // The wrong type, or a missing value, gives the caller's default.
    EXPECT_EQ(reg->GetString(XpString(L"Number"), XpString(L"def")), XpString(L"def"));
    EXPECT_EQ(reg->GetDword(XpString(L"Text"), 99), 99u);
    EXPECT_EQ(reg->GetDword(XpString(L"Nothing"), 98), 98u);
    EXPECT_FALSE(reg->GetBinary(XpString(L"Text"), out, &size));
    // An empty text still has its terminator, so the value exists.
    EXPECT_TRUE(reg->HasValue(XpString(L"Empty")));
    EXPECT_FALSE(reg->HasValue(XpString(L"Nothing")));
    XpRegistry::Release(reg);
}

TEST_F(XpRegistryTest, ExpandableTextReadsAsTheDefault)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // key is opened. The value written as hex(2) exists for HasValue, but GetString does not take
    // it as plain text and returns the caller's default.
    std::ofstream(machineHive_)
        << "TRAILMARK REGISTRY 1\n[Software\\M]\n\"Path\"=hex(2):25,00,00,00\n"
           "\"Plain\"=\"yes\"\n";
    XpRegistry* reg = XpRegistry::OpenKey(XpString(L"Software/M"), XP_REG_ROOT_MACHINE, 1);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->GetString(XpString(L"Path"), XpString(L"default")), XpString(L"default"));
    EXPECT_TRUE(reg->HasValue(XpString(L"Path")));
    EXPECT_EQ(reg->GetString(XpString(L"Plain"), XpString(L"")), XpString(L"yes"));
    XpRegistry::Release(reg);
}

TEST_F(XpRegistryTest, AccessRightsOfEachObjectHold)
{
    XpRegistry* parent = OpenUser(L"Software/P");
    ASSERT_NE(parent, nullptr);
    // Access 0 means "as the parent" for a sub-key, whereas Open on a root path refuses it.
    XpRegistry* child = parent->OpenSubKey(XpString(L"Child"), 0);
    ASSERT_NE(child, nullptr) << "a sub-key opened without access bits takes the parent's";
    EXPECT_EQ(child->GetAccess(), 3);
    EXPECT_EQ(child->SetDword(XpString(L"v"), 1), XP_S_OK);

    XpRegistry* reader = parent->OpenSubKey(XpString(L"Child"), 1);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->SetDword(XpString(L"v"), 2), XP_E_GENERIC);
    EXPECT_EQ(reader->GetDword(XpString(L"v"), 0), 1u);
    EXPECT_EQ(parent->OpenSubKey(XpString(L"Absent"), 1), nullptr);

    // Opening "Absent" for reading created nothing, so "Child" is the only name.
    std::vector<XpString> names = parent->EnumSubKeys();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], XpString(L"Child"));
    XpRegistry::Release(reader);
    XpRegistry::Release(child);
    XpRegistry::Release(parent);
}

TEST_F(XpRegistryTest, SubKeysEnumerateInCaseInsensitiveOrder)
{
    XpRegistry* root = OpenUser(L"Software/E");
    // Each key object is released at once; the keys remain in the hive. An order by character code
    // would give Alpha, Delta, beta, gamma, so this set of names tells the two orders apart.
    for (const wchar_t* name : {L"beta", L"Alpha", L"gamma", L"Delta"})
        XpRegistry::Release(root->OpenSubKey(XpString(name), 3));
    std::vector<XpString> names = root->EnumSubKeys();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], XpString(L"Alpha"));
    EXPECT_EQ(names[1], XpString(L"beta"));
    EXPECT_EQ(names[2], XpString(L"Delta"));
    EXPECT_EQ(names[3], XpString(L"gamma"));
    XpRegistry::Release(root);
}

TEST_F(XpRegistryTest, AFailedSaveLeavesTheFileAndReportsTheFailure)
{
    XpRegistry* reg = OpenUser(L"Software/S");
    ASSERT_EQ(reg->SetDword(XpString(L"Kept"), 7), XP_S_OK);
    const std::string before = ReadText(userHive_);
    // Each pass breaks one step of a save: writing the new content, syncing it, or renaming it
    // into place. The fault ends with its pass, so the steps are tested one at a time.
    for (XpFileCall call : {XpFileCall::Write, XpFileCall::Sync, XpFileCall::Rename})
    {
        XpFileFault fault(call, ENOSPC);
        EXPECT_EQ(reg->SetDword(XpString(L"Lost"), 8), XP_E_GENERIC);
        // Without a hit the failure would have come from somewhere else and the pass would prove
        // nothing about this step.
        EXPECT_GT(fault.Hits(), 0);
    }
    EXPECT_EQ(ReadText(userHive_), before);
    EXPECT_EQ(reg->GetDword(XpString(L"Lost"), 0), 0u) << "memory must not keep an unsaved value";
    // Counts temporary files by their prefix; a failed save must remove the one it began.
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
        leftovers += entry.path().filename().string().starts_with(kXpTemporaryPrefix);
    EXPECT_EQ(leftovers, 0);
    XpRegistry::Release(reg);
}

// Builds the four bytes of a number with the lowest first, and fills only that one, so the
// argument must stay below 256: 300 would be stored as 44.
XpRegistryValue Dword(uint32_t number)
{
    return {XP_REG_DWORD, {uint8_t(number), 0, 0, 0}};
}

// A settings file kept as a link into a folder that is gone (a dotfiles folder not
// mounted, moved away) cannot be saved: each change fails and the diagnostic output
// names the link's target, and the missing folder is not made up.
TEST_F(XpRegistryTest, AHiveLinkedIntoAMissingFolderFailsVisibly)
{
    struct Case
    {
        const char* why;
        std::vector<std::pair<fs::path, fs::path>> links; // link, what it names
    };
    const fs::path missing = dir_ / "dotfiles" / "trailmark" / "user.reg";
    const Case cases[] = {
        {"one link", {{userHive_, missing}}},
        {"a chain of two links",
         {{userHive_, dir_ / "middle.reg"}, {dir_ / "middle.reg", missing}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        for (const auto& [link, named] : c.links)
        {
            // Removes the link itself and not what it names, and does nothing if there is none.
            // The second case needs this because the first one leaves its link behind.
            fs::remove(link);
            fs::create_symlink(named, link);
        }
        XpRegistryHive hive(userHive_.string());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(hive.CreateKey(L"Software\\S"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("a setting was not saved"), std::string::npos) << said;
        // In the chain the message must name the last target, not middle.reg, since the missing
        // folder belongs to that last path.
        EXPECT_NE(said.find("link to " + missing.string() + ", whose folder does not exist"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(hive.KeyExists(L"Software\\S")) << "memory must not keep an unsaved key";
        EXPECT_FALSE(fs::exists(dir_ / "dotfiles"));
        // The link must survive: a save that renamed a new file over it would cut the settings off
        // from the place the user chose.
        EXPECT_TRUE(fs::is_symlink(userHive_));
    }
}

// Counts from a fresh parse of the file, so no hive object's memory can influence the result. A
// key that is not there counts as 0.
size_t ValueCount(const fs::path& hive, const wchar_t* key)
{
    XpRegistryHive::Key root;
    XpRegistryHive::Parse(ReadText(hive), root);
    const XpRegistryHive::Key* found = root.Find(XpRegistryHive::SplitPath(key));
    return found != nullptr ? found->values.size() : 0;
}

// A hive that is there but cannot be read (no right to it, no descriptor left, a disk
// error) is never written over: a change fails and says why, whether this process never
// read the file or another process changed it since. Once it reads again, changes are
// saved beside everything it holds.
TEST_F(XpRegistryTest, AHiveThatCannotBeReadIsNeverWrittenOver)
{
    struct Case
    {
        const char* name;
        XpFileCall call;
        int error;
    };
    const Case cases[] = {
        {"no descriptor left", XpFileCall::Open, EMFILE},
        {"a disk error", XpFileCall::Read, EIO},
        {"no right to look", XpFileCall::Stat, EACCES},
    };
    const std::string path = userHive_.string();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(userHive_);
        XpRegistryHive first(path);
        ASSERT_TRUE(first.CreateKey(L"Software\\S"));
        for (uint32_t i = 0; i < 20; ++i)
            ASSERT_TRUE(first.SetValue(L"Software\\S", L"V" + std::to_wstring(i), Dword(i)));
        XpRegistryHive second(path); // another process, which has read the file
        XpRegistryValue seen;
        // This read makes the second hive load the file, and the write below then makes its copy
        // out of date. Its next change therefore has to read the file again, which is where the
        // fault strikes.
        ASSERT_TRUE(second.GetValue(L"Software\\S", L"V0", seen));
        ASSERT_TRUE(first.SetValue(L"Software\\S", L"FromFirst", Dword(1)));
        const std::string stored = ReadText(userHive_);
        {
            XpFileFault unreadable(c.call, c.error, L"user.reg");
            testing::internal::CaptureStderr();
            XpRegistryHive fresh(path); // a process started while the file cannot be read
            EXPECT_FALSE(fresh.SetValue(L"Software\\S", L"New", Dword(2)));
            EXPECT_FALSE(fresh.CreateKey(L"Software\\Other"));
            EXPECT_FALSE(second.SetValue(L"Software\\S", L"FromSecond", Dword(3)));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(path + " could not be read"), std::string::npos) << said;
        }
        EXPECT_EQ(ReadText(userHive_), stored);
        // Setting a copy aside is for text that was read but not understood; a file that could not
        // be read is left alone.
        EXPECT_FALSE(fs::exists(path + ".bad"));

        ASSERT_TRUE(second.SetValue(L"Software\\S", L"FromSecond", Dword(3)));
        // 20 numbered values, FromFirst and the FromSecond saved just now make 22; the attempts
        // made under the fault added nothing.
        EXPECT_EQ(ValueCount(userHive_, L"Software\\S"), 22u);
    }
}

// A hand-edited or damaged hive: the lines that read still count, a value cut short is
// not taken, and the next save neither drops the settings nor the unreadable lines.
TEST_F(XpRegistryTest, UnreadableLinesCostOnlyThemselves)
{
    const std::string head = "TRAILMARK REGISTRY 1\n[Software\\S]\n\"A\"=dword:00000001\n";
    struct Case
    {
        const char* name;
        std::string text;
        uint32_t b;     // what "B" reads as; 99 when it must not be taken
        bool keptAside; // the original text is saved beside the hive before the rewrite
    };
    // In the first row the broken line is lost but the one after it still reads. A byte-order mark
    // is accepted and costs nothing, so no copy is kept. In the last row the number has one digit
    // where eight are written, and it is refused and not read as 0.
    const Case cases[] = {
        {"a typing error", head + "\"oops\n\"B\"=dword:00000002\n", 2, true},
        {"a byte-order mark", "\xEF\xBB\xBF" + head + "\"B\"=dword:00000002\n", 2, false},
        {"garbage appended", head + "\"B\"=dword:00000002\n\x01\x02garbage", 2, true},
        {"a value cut short", head + "\"B\"=dword:0", 99, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The position in the table gives each case its own file, hive-0.reg to hive-3.reg, so no
        // case meets another's hive or its .bad copy.
        const fs::path hive = dir_ / (std::string("hive-") + std::to_string(&c - cases) + ".reg");
        setenv("TRAILMARK_REG_USER", hive.c_str(), 1);
        std::ofstream(hive, std::ios::binary) << c.text;
        XpRegistry* reg = OpenUser(L"Software/S");
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(reg->GetDword(XpString(L"A"), 99), 1u);
        EXPECT_EQ(reg->GetDword(XpString(L"B"), 99), c.b);
        ASSERT_EQ(reg->SetDword(XpString(L"New"), 3), XP_S_OK);
        XpRegistry::Release(reg);

        XpRegistryHive::Key saved;
        // The rewritten file must parse without complaint: the unreadable lines are now only in
        // the copy set aside.
        EXPECT_TRUE(XpRegistryHive::Parse(ReadText(hive), saved));
        XpRegistryHive::Key* key = saved.Find({L"Software", L"S"});
        ASSERT_NE(key, nullptr);
        // A and New are always there; B is the third value where it could be read.
        EXPECT_EQ(key->values.size(), c.b == 99 ? 2u : 3u);
        const fs::path aside = hive.string() + ".bad";
        EXPECT_EQ(fs::exists(aside), c.keptAside);
        if (c.keptAside)
        {
            EXPECT_EQ(ReadText(aside), c.text);
        }
    }
}

// Several processes share the hive: each sees the others' writes and none loses them.
TEST_F(XpRegistryTest, WritesOfOtherProcessesAreSeenAndKept)
{
    XpRegistry* reg = OpenUser(L"Software/Shared");
    ASSERT_EQ(reg->SetDword(XpString(L"Before"), 1), XP_S_OK);
    // Reads before the children start, so that this object has already looked at the file. An
    // answer later served from that old state would miss their values and fail the checks at the
    // end.
    ASSERT_EQ(reg->GetDword(XpString(L"Writer0-0"), 0), 0u);

    // The four writers save 15 values each to one key, 60 in all, and every save rewrites a file
    // the others are changing too. The number w * 100 + i differs for each value: writer 3 ends
    // with 314.
    constexpr int kWriters = 4, kValues = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w)
    {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            XpRegistry* mine = OpenUser(L"Software/Shared");
            bool ok = mine != nullptr;
            for (int i = 0; ok && i < kValues; ++i)
            {
                XpString name;
                name.Format(L"Writer%d-%d", w, i);
                ok = mine->SetDword(name, static_cast<uint32_t>(w * 100 + i)) == XP_S_OK;
            }
            // Leaves without running the exit handlers or flushing the output buffers inherited
            // from the parent, and without returning into the test runner. The exit code is how
            // the child reports a failed write.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
        {
            XpString name;
            name.Format(L"Writer%d-%d", w, i);
            // The default 9999 is above every number written, so a lost value cannot pass for a
            // stored one.
            EXPECT_EQ(reg->GetDword(name, 9999), static_cast<uint32_t>(w * 100 + i));
        }
    EXPECT_EQ(reg->GetDword(XpString(L"Before"), 0), 1u);
    XpRegistry::Release(reg);
}

TEST(XpRegistryHiveText, RoundTripsEveryKindOfValue)
{
    const std::string text = "TRAILMARK REGISTRY 1\n"
                             "[Software\\A b]\n"
                             "@=\"default\"\n"
                             "\"Esc\"=\"a\\\"b\\\\c\\nd\"\n"
                             "\"D\"=dword:0000001e\n"
                             "\"Bin\"=hex:00,ff,10\n"
                             "\"NoTerm\"=hex(1):41,00\n"
                             "\"Odd\"=hex(7):01\n";
    XpRegistryHive::Key root;
    ASSERT_TRUE(XpRegistryHive::Parse(text, root));
    XpRegistryHive::Key again;
    ASSERT_TRUE(XpRegistryHive::Parse(XpRegistryHive::Serialize(root), again));
    // Compares two serialized forms and not the original text, so the writer may choose its own
    // layout as long as parsing and writing again changes nothing.
    EXPECT_EQ(XpRegistryHive::Serialize(again), XpRegistryHive::Serialize(root));

    XpRegistryHive::Key* key = again.Find({L"SOFTWARE", L"a B"});
    ASSERT_NE(key, nullptr);
    // The six include the key's unnamed value, written as @.
    EXPECT_EQ(key->values.size(), 6u);
    // The map is indexed by folded names, so a lookup has to fold its name first. The two bytes
    // come back as they were, with no terminator added.
    EXPECT_EQ(key->values[XpRegistryHive::Fold(L"NoTerm")].value.data,
              (std::vector<uint8_t>{0x41, 0}));
    EXPECT_EQ(key->values[XpRegistryHive::Fold(L"Odd")].value.type, 7u);
    // Hexadecimal 1e is 30, and the lowest byte is stored first.
    EXPECT_EQ(key->values[XpRegistryHive::Fold(L"D")].value.data,
              (std::vector<uint8_t>{30, 0, 0, 0}));
}

TEST(XpRegistryHiveText, RejectsTextThatIsNotAHive)
{
    // The rows are a missing header, a value before any key, a digit that is not hexadecimal, a
    // number of nine digits, and a name without its closing quote. One bad line is enough for
    // false, even though Parse still fills the root with the lines it could read.
    for (const char* bad : {"hello\n", "TRAILMARK REGISTRY 1\n\"v\"=\"no key\"\n",
                            "TRAILMARK REGISTRY 1\n[K]\n\"v\"=hex:0g\n",
                            "TRAILMARK REGISTRY 1\n[K]\n\"v\"=dword:123456789\n",
                            "TRAILMARK REGISTRY 1\n[K]\n\"unterminated=1\n"})
    {
        XpRegistryHive::Key root;
        EXPECT_FALSE(XpRegistryHive::Parse(bad, root)) << bad;
    }
}

TEST(XpSystemInfo, AnswersAboutTheRunningProgram)
{
    std::string guid;
    // The cast is lossless because the expected text holds only braces, hyphens and hexadecimal
    // digits.
    for (wchar_t ch : std::wstring(XpCreateGuidString().GetString()))
        guid += static_cast<char>(ch);
    EXPECT_TRUE(
        std::regex_match(guid, std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")))
        << guid;
    EXPECT_NE(XpCreateGuidString(), XpCreateGuidString());

    const XpString self = XpGetModulePath();
    EXPECT_FALSE(self.IsEmpty());
    // The module folder comes with its closing separator, so a file name can be appended directly.
    EXPECT_EQ(XpGetModuleFolder().Right(1), XpString(L"/"));
    EXPECT_EQ(XpGetModuleFileVersion(nullptr), XpString(L"2.1.0.0"));
    EXPECT_TRUE(XpGetFileVersionString(XpString(L"/nonexistent/file")).IsEmpty());

    // Starts from -1 so that a call which reports success without filling the platform in fails
    // the check below.
    int platform = -1, major = -1;
    EXPECT_EQ(XpGetOSVersion(&platform, &major), XP_S_OK);
    EXPECT_EQ(platform, 2);
    EXPECT_GT(XpGetTime64(), 1600000000);
}

} // namespace
