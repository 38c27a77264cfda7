#pragma once
// Holds the MP4 parser library loaded at run time. The library is looked for only at an
// absolute path in the program folder, so no search path or working folder can put
// another library in its place. A library that cannot be loaded leaves the handle null.
#include "foundation/XpString.h"

class MP4SDKWrapperLoader
{
public:
    explicit MP4SDKWrapperLoader(const XpString& libraryPath);
    // Frees the library.
    virtual ~MP4SDKWrapperLoader();
    MP4SDKWrapperLoader(const MP4SDKWrapperLoader&) = delete;
    MP4SDKWrapperLoader& operator=(const MP4SDKWrapperLoader&) = delete;

    bool IsLoaded() const { return module_ != nullptr; }

protected:
    // An export of the library, or null (also without the library).
    void* Symbol(const char* name) const;

private:
    void* module_ = nullptr;
};
