#include "foundation/XpPathNoCase.h"

#include <gtest/gtest.h>

#include "support/XpTestFolder.h"

namespace
{

TEST(XpPathNoCaseTest, FallsBackToANameThatDiffersOnlyInCase)
{
    XpTestFolder folder;
    folder.MakeFolder("data");
    folder.Write("data/SysRef", "Flash");
    folder.Write("MODELCFG.IND", "x");
    folder.Write("modelcfg.ind", "y");

    // An exact name wins over a case variant.
    EXPECT_EQ(XpPathCombineNoCase(folder.Path(), L"MODELCFG.IND"), folder.Path("MODELCFG.IND"));
    EXPECT_EQ(XpPathCombineNoCase(folder.Path(), L"DATA/sysref"), folder.Path("data/SysRef"));
    EXPECT_EQ(XpPathResolveNoCase(folder.Path("DATA")), folder.Path("data"));
    // Nothing matches: the path as given, so opening it fails as it should.
    EXPECT_EQ(XpPathCombineNoCase(folder.Path(), L"DATA/other"), folder.Path("data/other"));
    EXPECT_EQ(XpPathResolveNoCase(folder.Path("missing/x")), folder.Path("missing/x"));
}

} // namespace
