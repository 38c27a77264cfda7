#pragma once
// Small questions about the system and the running program.

#include <cstdint>

#include "foundation/XpError.h"
#include "foundation/XpString.h"

// The platform family (2: the current family, whose branches every caller takes) and the
// version numbers. All outputs are set to 0 first; optional outputs may be null.
XpError XpGetOSVersion(int* platformId, int* majorVersion = nullptr, int* minorVersion = nullptr);

// Seconds since 1970-01-01 00:00 UTC.
int64_t XpGetTime64();

// A new random GUID in the registry form: braces and upper-case hexadecimal, 38 characters.
XpString XpCreateGuidString();

// The full path of the running program file; empty when it cannot be found.
XpString XpGetModulePath();
// The folder of the running program file, with a trailing '/': the program folder, where
// the libraries, the child program and the resources are found.
XpString XpGetModuleFolder();

// The file version that a program or library built here carries ("2.1.0.0"); empty when
// the file carries none or cannot be read.
XpString XpGetFileVersionString(const XpString& path);
// The file version of the given path, or of the running program when path is null.
XpString XpGetModuleFileVersion(const XpString* path);
