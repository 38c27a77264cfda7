/*
 * Sorts movies into MPEG-4 Visual, AVC or any other by asking a parser library loaded at run time.
 * XpMp4GetType gets the library's function from one process-wide loader, which XpMp4LoadParser
 * builds on first use under a lock. Setting another library path drops that loader, and the next
 * call builds a new one.
 */
#include "media/GetMp4Type.h"

#include <memory>
#include <mutex>

#include "foundation/XpSystemInfo.h"
#include "media/XpFormatChecker.h"

namespace
{

constexpr wchar_t kParserLibrary[] = L"libatomline.so";

struct ParserBinding
{
    std::mutex lock;
    XpString libraryPath;
    // Kept apart from the path's content, so that whatever path a caller sets replaces the
    // default.
    bool pathSet = false;
    // Lives until the process ends: pool threads may still be typing movies while the
    // program exits, so the library is never unloaded under them.
    std::unique_ptr<GetMp4Type> loader;
};

ParserBinding& Binding()
{
    static ParserBinding* binding = new ParserBinding;
    return *binding;
}

} // namespace

GetMp4Type::GetMp4Type(const XpString& libraryPath)
    : MP4SDKWrapperLoader(libraryPath),
      function_(reinterpret_cast<FormatTypeFunction>(Symbol("GetFormatType")))
{
}

const GetMp4Type& XpMp4LoadParser()
{
    ParserBinding& binding = Binding();
    std::lock_guard<std::mutex> guard(binding.lock);
    // A loader whose function is missing is kept as well, so loading is not tried again on each
    // call.
    if (!binding.loader)
    {
        const XpString path =
            binding.pathSet ? binding.libraryPath : XpGetModuleFolder() + kParserLibrary;
        binding.loader = std::make_unique<GetMp4Type>(path);
    }
    return *binding.loader;
}

int XpMp4GetType(const XpString& path)
{
    const GetMp4Type::FormatTypeFunction formatType = XpMp4LoadParser().GetFunction();
    // Without the library's function a movie still gets a usable, if general, type.
    if (formatType == nullptr)
        return XP_FORMAT_ANY_MOVIE;
    switch (formatType(path.GetString()))
    {
    case 1:
        return XP_FORMAT_MP4_VISUAL;
    case 2:
        return XP_FORMAT_MP4_AVC;
    default:
        return XP_FORMAT_ANY_MOVIE;
    }
}

void XpMp4SetParserLibraryPath(const XpString& libraryPath)
{
    ParserBinding& binding = Binding();
    std::lock_guard<std::mutex> guard(binding.lock);
    binding.libraryPath = libraryPath;
    binding.pathSet = true;
    // Without this reset a path set after first use would have no effect. References returned
    // earlier end here.
    binding.loader.reset();
}
