/*
 * Exports one C function that turns a mount point into the bus, ids and texts of the device behind
 * it. Identify finds the block device in the mount table and hands its numbers to the device tree
 * search. The export copies the answer out only once both steps have worked.
 */
#include "devprobe/Devprobe.h"

#include <exception>

#include "devprobe/DeviceTree.h"
#include "devprobe/MountPoint.h"
#include "devprobe/Text.h"

namespace
{

// Returned when a standard exception, such as a failed allocation, ends the call.
constexpr int kGenericFailure = 0x8000;

int Identify(const wchar_t* root, devprobe::DeviceIdentity* identity)
{
    if (root == nullptr || *root == L'\0')
        return DEVPROBE_E_INVALID_ARG;
    unsigned major = 0;
    unsigned minor = 0;
    if (!devprobe::FindMountedDevice(devprobe::PathFromWide(root), &major, &minor))
        return DEVPROBE_E_NO_MOUNT;
    if (!devprobe::IdentifyBlockDevice(major, minor, identity))
        return DEVPROBE_E_NOT_SUPPORTED;
    return 0;
}

} // namespace

// The C linkage keeps the name unmangled and the visibility attribute keeps it exported, so a
// lookup by name finds it.
extern "C" __attribute__((visibility("default"))) int
XpStgDevGetVenIdAndProdId(const wchar_t* root, int* busType, int* vendorId, int* productId,
                          wchar_t* manufacturer, wchar_t* description)
{
    // Nothing may leave a library by exception.
    try
    {
        // Filled locally first, so a failed query leaves the caller's outputs untouched.
        devprobe::DeviceIdentity identity;
        const int result = Identify(root, &identity);
        if (result != 0)
            return result;
        if (busType != nullptr)
            *busType = identity.busType;
        if (vendorId != nullptr)
            *vendorId = identity.vendorId;
        if (productId != nullptr)
            *productId = identity.productId;
        // CopyToWide ignores a null buffer, so the texts need no check here.
        devprobe::CopyToWide(identity.manufacturer, manufacturer, DEVPROBE_TEXT_CHARS);
        devprobe::CopyToWide(identity.description, description, DEVPROBE_TEXT_CHARS);
        return 0;
    }
    catch (const std::exception&)
    {
        return kGenericFailure;
    }
}
