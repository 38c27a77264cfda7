#pragma once
// Which storage device carries a volume: bus type (3 USB mass storage, 4 IEEE 1394,
// 5 PCMCIA), USB vendor and product ids, manufacturer and description. The answer comes
// from the storage-device library "libdevprobe.so" in the program folder, loaded for
// each query and freed again.

#include "foundation/XpError.h"
#include "foundation/XpString.h"

// Queries the device behind the mount point `root`. With checkExistence, a root that
// cannot be found gives XP_E_FILE_NOT_FOUND first. XP_E_GENERIC when the library or its
// export is missing (the outputs are then not written); otherwise the library's own
// result, with the outputs written on success. Every output is optional.
XpError XpGetVenIdAndProdId(const XpString& root, bool checkExistence, int* busType, int* vendorId,
                            int* productId, XpString* manufacturer, XpString* description);

// Where the library is loaded from; empty restores the program folder. For tests, whose
// programs live in another folder than the libraries.
void XpSetStorageDeviceLibraryPath(const XpString& path);
XpString XpGetStorageDeviceLibraryPath();
