/*
 * Wraps dlopen, dlsym and dlclose so that the null from a failed load can be passed on to the
 * other calls.
 */
#include "foundation/XpLibrary.h"

#include <dlfcn.h>

#include "foundation/XpFileSys.h"

namespace XpLibrary
{

void* Load(const XpString& absolutePath, bool keepMapped)
{
    if (absolutePath.IsEmpty() || absolutePath.GetString()[0] != L'/')
        return nullptr;
    int flags = RTLD_NOW | RTLD_LOCAL;
    if (keepMapped)
        flags |= RTLD_NODELETE;
    return ::dlopen(XpFileSys::Native(absolutePath).c_str(), flags);
}

void* Symbol(void* library, const char* name)
{
    // With glibc a null handle means RTLD_DEFAULT, so dlsym would search the program's global
    // symbols instead.
    return library ? ::dlsym(library, name) : nullptr;
}

void Free(void* library)
{
    if (library)
        ::dlclose(library);
}

} // namespace XpLibrary
