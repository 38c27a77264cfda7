/*
 * Checks the table that maps path prefixes to tokens which do not depend on where a volume is
 * mounted. The converter fills it at construction from the machine's volumes and the documents
 * folder, and arrivals, removals and direct calls change it later. The fake volumes and HOME must
 * therefore be in place before a converter is made.
 */
#include "foundation/XpFilePathConverter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/XpFakeVolumes.h"

namespace
{

XpString Wide(const std::string& text)
{
    return XpStringA(text.c_str()).ToWide();
}

class XpFilePathConverterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The home folder is moved into the test folder, and XDG_CONFIG_HOME is cleared so that
        // the user's own settings cannot redirect Documents.
        machine_.Folder().MakeFolder("home");
        ::setenv("HOME", machine_.Folder().NativePath("home").c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // The token of a prefix, or "(none)".
    static std::string TokenOf(const XpFilePathConverter& converter, const XpString& prefix)
    {
        std::string token = "(none)";
        int count = 0;
        for (const auto& [mappedPrefix, mappedToken] : converter.GetMappings())
            if (mappedPrefix == prefix)
            {
                token = mappedToken.ToNarrow().GetString();
                ++count;
            }
        // A prefix listed twice would make its token ambiguous, so each lookup also checks that
        // there is at most one.
        EXPECT_LE(count, 1);
        return token;
    }
    XpFakeVolumes machine_;
};

TEST_F(XpFilePathConverterTest, FixedVolumesWithSerialsAndDocumentsAreMapped)
{
    XpFakeVolumeSpec fixed = XpFakeVolumeSpec().Fixed().Uuid("1234-ABCD");
    fixed.name = "DATA";
    XpFakeVolumeSpec card = XpFakeVolumeSpec().Uuid("5555-6666");
    card.minor = 33;
    XpFakeVolumeSpec noSerial = XpFakeVolumeSpec().Fixed().Fs("ext4");
    noSerial.name = "HOMEDISK";
    noSerial.minor = 49;
    const XpString fixedRoot = machine_.AddWide(fixed);
    const XpString cardRoot = machine_.AddWide(card);
    const XpString noSerialRoot = machine_.AddWide(noSerial);

    XpFilePathConverter converter;
    // The token is the serial without its dash followed by a second number, each as eight hex
    // digits.
    EXPECT_EQ(TokenOf(converter, fixedRoot), "<1234ABCD00000001>");
    // The card has a serial but is not fixed, and the next volume is fixed but has no serial. Both
    // conditions are needed for a mapping.
    EXPECT_EQ(TokenOf(converter, cardRoot), "(none)");
    EXPECT_EQ(TokenOf(converter, noSerialRoot), "(none)");
    EXPECT_EQ(TokenOf(converter, Wide(machine_.Folder().NativePath("home/Documents"))),
              "<MYDOCUMENTS>");
}

TEST_F(XpFilePathConverterTest, MappingsKeepOnePairPerPrefix)
{
    XpFilePathConverter converter;
    converter.AddMapping(L"/a", L"<1>");
    // The same prefix again replaces the token. With a trailing slash it counts as a different
    // prefix, so /a and /a/ live side by side.
    converter.AddMapping(L"/a", L"<2>");
    converter.AddMapping(L"/a/", L"<3>");
    EXPECT_EQ(TokenOf(converter, L"/a"), "<2>");
    EXPECT_EQ(TokenOf(converter, L"/a/"), "<3>");
    converter.RemoveMapping(L"/a");
    EXPECT_EQ(TokenOf(converter, L"/a"), "(none)");
    EXPECT_EQ(TokenOf(converter, L"/a/"), "<3>");
    EXPECT_EQ(converter.FormatToken(0x1234ABCD, 1), XpString(L"<1234ABCD00000001>"));
}

TEST_F(XpFilePathConverterTest, ArrivalsAndRemovalsChangeTheTable)
{
    XpFilePathConverter converter;
    XpFakeVolumeSpec disk = XpFakeVolumeSpec().Fixed().Uuid("0000-00FF").Device("sdc", 3, 8);
    disk.minor = 35;
    const XpString root = machine_.AddWide(disk);
    // The volume was added after the converter was built, so it is unknown until its arrival is
    // announced.
    EXPECT_EQ(TokenOf(converter, root), "(none)");
    converter.OnVolumeArrival(root);
    // Serial 000000FF is followed by 00000003, the 3 passed to Device above.
    EXPECT_EQ(TokenOf(converter, root), "<000000FF00000003>");
    // A path that was never mapped must not disturb the removal that follows.
    converter.OnVolumeRemoval(L"relative");
    converter.OnVolumeRemoval(root);
    EXPECT_EQ(TokenOf(converter, root), "(none)");
}

// Destroying a converter whose worker runs stops the worker before anything it uses goes.
TEST_F(XpFilePathConverterTest, DestroyedWhileRunning)
{
    auto* converter = new XpFilePathConverter;
    // A short interval makes it likely that the worker is busy when the converter is deleted.
    converter->SetInterval(10);
    ASSERT_EQ(converter->Start(), XP_S_OK);
    machine_.Add(XpFakeVolumeSpec().Fixed().Uuid("0000-0001"));
    delete converter;
}

} // namespace
