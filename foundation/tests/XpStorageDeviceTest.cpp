/*
 * Checks that XpGetVenIdAndProdId reports a missing drive path and a library that cannot be loaded
 * as different errors, and leaves the bus, vendor and manufacturer arguments as they were.
 */
#include "foundation/XpStorageDevice.h"

#include <gtest/gtest.h>

#include "support/XpTestFolder.h"

namespace
{

// The loader's own failures; the library's answers are tested beside the library.
TEST(XpStorageDeviceTest, MissingDriveOrLibrary)
{
    XpTestFolder folder;
    int bus = -7;
    int vendor = -7;
    int product = -7;
    XpString manufacturer = L"untouched";
    EXPECT_EQ(XpGetVenIdAndProdId(folder.Path("gone"), true, &bus, &vendor, &product, &manufacturer,
                                  nullptr),
              XP_E_FILE_NOT_FOUND);

    XpSetStorageDeviceLibraryPath(folder.Path("libdevprobe.so"));
    // The library file does not exist yet; below it exists but holds plain text. Both give the
    // same error.
    EXPECT_EQ(
        XpGetVenIdAndProdId(folder.Path(), true, &bus, &vendor, &product, &manufacturer, nullptr),
        XP_E_GENERIC);
    folder.Write("libdevprobe.so", "not a library");
    EXPECT_EQ(
        XpGetVenIdAndProdId(folder.Path(), false, &bus, &vendor, &product, &manufacturer, nullptr),
        XP_E_GENERIC);
    EXPECT_EQ(bus, -7);
    EXPECT_EQ(vendor, -7);
    EXPECT_EQ(manufacturer, XpString(L"untouched"));

    // An empty path brings back a default that ends in the library's file name.
    XpSetStorageDeviceLibraryPath(XpString());
    EXPECT_TRUE(XpGetStorageDeviceLibraryPath().View().ends_with(L"/libdevprobe.so"));
}

} // namespace
