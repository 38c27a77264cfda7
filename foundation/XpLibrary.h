#pragma once
// Shared libraries loaded at run time: the movie plug-ins, the MP4 parser library, the
// storage-device library. Only absolute paths are loaded, so no search path or working
// folder can put another library in their place.

#include "foundation/XpString.h"

namespace XpLibrary
{

// The library at an absolute path, its symbols resolved now and kept to itself; null when
// the path is relative or the library cannot be loaded. `keepMapped` leaves the code in
// memory after Free, for libraries whose dependencies cannot be unloaded safely.
void* Load(const XpString& absolutePath, bool keepMapped = false);
// The address of an exported symbol, or null.
void* Symbol(void* library, const char* name);
// Releases a library from Load; null is ignored.
void Free(void* library);

} // namespace XpLibrary
