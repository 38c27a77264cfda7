#pragma once
// Typing of MP4 movies by their video coding, through the MP4 parser library's export
// "GetFormatType". The library is bound once per process, on the first ".mp4" that format
// detection types, under a process-wide lock; a library or export that is missing is not
// looked for again, and every MP4 is then a movie of any kind. The export itself is
// called without the lock (the parser keeps no state).
#include "foundation/XpString.h"
#include "media/MP4SDKWrapperLoader.h"

class GetMp4Type : public MP4SDKWrapperLoader
{
public:
    // The export's answers that mean something here: 1 MPEG-4 Visual, 2 AVC.
    using FormatTypeFunction = int (*)(const wchar_t* path);

    explicit GetMp4Type(const XpString& libraryPath);

    // Null when the library or its export is missing.
    FormatTypeFunction GetFunction() const { return function_; }

private:
    FormatTypeFunction function_ = nullptr;
};

// Builds the process-wide binding when it has not been built; the binding (never null).
const GetMp4Type& XpMp4LoadParser();
// XP_FORMAT_MP4_VISUAL, XP_FORMAT_MP4_AVC, or XP_FORMAT_ANY_MOVIE.
int XpMp4GetType(const XpString& path);

// For tests: the library to bind instead of "libatomline.so" in the program folder. A
// binding made before is dropped, so the next ".mp4" binds again; no other thread may be
// typing movies meanwhile.
void XpMp4SetParserLibraryPath(const XpString& libraryPath);
