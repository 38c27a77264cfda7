/*
 * Tests the library's export against simulated volumes, first by direct calls and at the end
 * through the foundation's own query. Each test adds volumes with the fixture's Add, which returns
 * the root to ask for, and Ask collects every output of one call in an Answer. The cases cover the
 * supported buses, the error results, optional outputs and hostile or overlong device texts.
 */
#include "devprobe/Devprobe.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/XpStorageDevice.h"
#include "foundation/tests/support/XpFakeVolumes.h"

namespace
{

// The numbers start at -1, a value no successful call is expected to give, so a test can tell an
// output that was left alone from one set to 0.
struct Answer
{
    int result = -1;
    int bus = -1;
    int vendor = -1;
    int product = -1;
    std::wstring manufacturer;
    std::wstring description;
};

Answer Ask(const std::string& root)
{
    Answer answer;
    wchar_t manufacturer[DEVPROBE_TEXT_CHARS];
    wchar_t description[DEVPROBE_TEXT_CHARS];
    // A failed call writes no text, so the buffers must already be terminated before they are
    // turned into strings below.
    manufacturer[0] = description[0] = L'\0';
    // Widens byte by byte, which is right for ASCII roots only.
    const std::wstring wide(root.begin(), root.end());
    answer.result = XpStgDevGetVenIdAndProdId(wide.c_str(), &answer.bus, &answer.vendor,
                                              &answer.product, manufacturer, description);
    answer.manufacturer = manufacturer;
    answer.description = description;
    return answer;
}

// Owns the simulated machine that the volumes of one test are added to.
class DevprobeTest : public testing::Test
{
protected:
    std::string Add(XpFakeVolumeSpec spec, const std::string& name)
    {
        spec.name = name;
        // Gives each volume its own device number: 16 for the first, 32 for the second. The spec
        // is a copy, so the caller's stays unchanged.
        spec.minor = 16 * ++count_;
        return machine_.Add(spec);
    }
    XpFakeVolumes machine_;
    int count_ = 0;
};

TEST_F(DevprobeTest, UsbMassStorageGivesItsIdsAndTexts)
{
    // The ids are hexadecimal text in both letter cases. The name holds a space, which the
    // kernel's mount table escapes, and the question adds a trailing slash, which the lookup has
    // to strip.
    const std::string root =
        Add(XpFakeVolumeSpec().Usb("0a12", "FFFF", "Vemo Corp.", "Trail Logger"), "MY LOGGER");
    const Answer answer = Ask(root + "/");
    ASSERT_EQ(answer.result, 0);
    EXPECT_EQ(answer.bus, DEVPROBE_BUS_USB);
    EXPECT_EQ(answer.vendor, 0x0a12);
    EXPECT_EQ(answer.product, 0xffff);
    EXPECT_EQ(answer.manufacturer, L"Vemo Corp.");
    EXPECT_EQ(answer.description, L"Trail Logger");
}

// A bus of -1 in the failing cases checks that the outputs are left untouched. The two error
// results separate the steps: the share has no block device to find, while the internal disk has
// one that hangs on no supported bus.
TEST_F(DevprobeTest, BusOfOtherDevices)
{
    struct Case
    {
        const char* what;
        XpFakeVolumeSpec spec;
        int result;
        int bus;
    } cases[] = {
        {"IEEE 1394", XpFakeVolumeSpec().Bus("firewire"), 0, DEVPROBE_BUS_SBP2},
        {"PCMCIA", XpFakeVolumeSpec().Bus("pcmcia"), 0, DEVPROBE_BUS_PCMCIA},
        {"internal disk", XpFakeVolumeSpec().Fixed(), DEVPROBE_E_NOT_SUPPORTED, -1},
        {"network share", XpFakeVolumeSpec().Fs("cifs").Device("", 0, 0), DEVPROBE_E_NO_MOUNT, -1},
        {"broken USB ids", XpFakeVolumeSpec().Usb("vendor", "12345", "", ""),
         DEVPROBE_E_NOT_SUPPORTED, -1},
    };
    int index = 0;
    for (Case& c : cases)
    {
        // The running index gives each case its own mount point, V0, V1 and so on, so that no case
        // hides an earlier one.
        const Answer answer = Ask(Add(c.spec, "V" + std::to_string(index++)));
        EXPECT_EQ(answer.result, c.result) << c.what;
        EXPECT_EQ(answer.bus, c.bus) << c.what;
    }
}

TEST_F(DevprobeTest, BadArgumentsAndUnknownMounts)
{
    EXPECT_EQ(XpStgDevGetVenIdAndProdId(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              DEVPROBE_E_INVALID_ARG);
    EXPECT_EQ(XpStgDevGetVenIdAndProdId(L"", nullptr, nullptr, nullptr, nullptr, nullptr),
              DEVPROBE_E_INVALID_ARG);
    EXPECT_EQ(Ask("/not/mounted").result, DEVPROBE_E_NO_MOUNT);
    // Every output is optional.
    const std::string root = Add(XpFakeVolumeSpec().Usb("0001", "0002", "M", "P"), "CARD");
    const std::wstring wide(root.begin(), root.end());
    EXPECT_EQ(XpStgDevGetVenIdAndProdId(wide.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
}

// The device's texts are outside input: cut to the buffer, zero-terminated, and bytes
// that are not UTF-8 are replaced.
TEST_F(DevprobeTest, DeviceTextsAreBoundedAndDecoded)
{
    // The maker's text of 1000 characters must come back as 255 and the zero. In the product text
    // C3 A9 is a valid pair, while FF can start no sequence and is replaced.
    const std::string root = Add(
        XpFakeVolumeSpec().Usb("0001", "0002", std::string(1000, 'M'), "Caf\xc3\xa9 \xff"), "CARD");
    const Answer answer = Ask(root);
    ASSERT_EQ(answer.result, 0);
    EXPECT_EQ(answer.manufacturer, std::wstring(DEVPROBE_TEXT_CHARS - 1, L'M'));
    EXPECT_EQ(answer.description, L"Caf\u00e9 \ufffd");
}

// The foundation's query loads this library from where the build put it.
TEST_F(DevprobeTest, FoundationQueryLoadsTheLibrary)
{
    XpSetStorageDeviceLibraryPath(XpStringA(TRAILMARK_DEVPROBE_LIBRARY).ToWide());
    const std::string root =
        Add(XpFakeVolumeSpec().Usb("1d6b", "0104", "Vemo", "GPS Logger"), "LOGGER");
    int bus = 0;
    int vendor = 0;
    int product = 0;
    XpString manufacturer;
    XpString description;
    ASSERT_EQ(XpGetVenIdAndProdId(XpStringA(root.c_str()).ToWide(), true, &bus, &vendor, &product,
                                  &manufacturer, &description),
              XP_S_OK);
    // The literal 3 pins the number that callers of the foundation see, apart from the library's
    // own constant.
    EXPECT_EQ(bus, 3);
    EXPECT_EQ(vendor, 0x1d6b);
    EXPECT_EQ(product, 0x0104);
    EXPECT_EQ(manufacturer, XpString(L"Vemo"));
    EXPECT_EQ(description, XpString(L"GPS Logger"));

    // A failure has to arrive as the foundation's error code, here with both text outputs left
    // out.
    const std::string internal = Add(XpFakeVolumeSpec().Fixed(), "DISK");
    EXPECT_EQ(XpGetVenIdAndProdId(XpStringA(internal.c_str()).ToWide(), true, &bus, &vendor,
                                  &product, nullptr, nullptr),
              XP_E_NOT_SUPPORTED);
}

} // namespace
