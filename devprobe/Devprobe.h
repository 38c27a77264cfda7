#pragma once
// Devprobe: the storage-device library. It tells which device carries a mounted volume:
// the bus it hangs on and, for USB mass storage, the vendor and product ids with the
// device's own manufacturer and product texts. It reads the kernel's device tree (sysfs)
// and the mount table, nothing else, and keeps no state between calls.
//
// The program loads it by absolute path from its own folder ("libdevprobe.so") and looks
// up the one export below by name.
//
// Test overrides: TRAILMARK_MOUNTINFO (the mount table file, else /proc/self/mountinfo)
// and TRAILMARK_SYSFS_ROOT (the folder standing for /sys).

#include <wchar.h>

// Bus types.
#define DEVPROBE_BUS_USB 3
#define DEVPROBE_BUS_SBP2 4
#define DEVPROBE_BUS_PCMCIA 5

// Characters in each text output, the terminating zero included.
#define DEVPROBE_TEXT_CHARS 256

// Results besides 0 (success).
#define DEVPROBE_E_INVALID_ARG 0x8102
#define DEVPROBE_E_NO_MOUNT 0x8105
#define DEVPROBE_E_NOT_SUPPORTED 0x8116

#ifdef __cplusplus
extern "C"
{
#endif

    // Identifies the device behind the mount point `root` (zero-terminated). Every output is
    // optional; the text buffers hold DEVPROBE_TEXT_CHARS characters and always come back
    // zero-terminated. Outputs are written only on success. Vendor and product ids are 0 for
    // a device on a bus other than USB.
    int XpStgDevGetVenIdAndProdId(const wchar_t* root, int* busType, int* vendorId, int* productId,
                                  wchar_t* manufacturer, wchar_t* description);

    typedef int (*XpStgDevGetVenIdAndProdIdFunction)(const wchar_t*, int*, int*, int*, wchar_t*,
                                                     wchar_t*);

#ifdef __cplusplus
}
#endif
