/*
 * Ties the library's lifetime to this object: the constructor loads it, lookups share its handle,
 * the destructor frees it.
 */
#include "media/MP4SDKWrapperLoader.h"

#include "foundation/XpLibrary.h"

MP4SDKWrapperLoader::MP4SDKWrapperLoader(const XpString& libraryPath)
    : module_(XpLibrary::Load(libraryPath))
{
}

MP4SDKWrapperLoader::~MP4SDKWrapperLoader()
{
    XpLibrary::Free(module_);
}

void* MP4SDKWrapperLoader::Symbol(const char* name) const
{
    return XpLibrary::Symbol(module_, name);
}
