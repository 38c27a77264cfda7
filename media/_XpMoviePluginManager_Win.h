#pragma once
// The movie plug-ins of one folder: every "MP*.so" there (names matched without regard
// to case) that exports "IsSupportedType" and "GetMeritValue", ordered by merit, larger
// first, equal merits in file-name order. The main program only asks them which format
// ids they support; the thumbnail child also takes one property reader from each and
// opens movies through them. A manager is used by one thread at a time.
#include <cstdint>
#include <vector>

#include "foundation/XpString.h"
#include "media/MoviePluginEntry.h"

// Format id meaning "a movie of any kind": every plug-in is tried.
constexpr int32_t XP_MOVIE_TYPE_ANY = 0x1000000;

class _XpMoviePluginManager_Win
{
public:
    // Nothing is loaded yet. An empty folder holds no plug-ins.
    explicit _XpMoviePluginManager_Win(const XpString& folder);
    // Releases every reader, then unloads every library.
    virtual ~_XpMoviePluginManager_Win();
    _XpMoviePluginManager_Win(const _XpMoviePluginManager_Win&) = delete;
    _XpMoviePluginManager_Win& operator=(const _XpMoviePluginManager_Win&) = delete;

    // Searches the folder and loads the plug-ins; only the first call does anything.
    void LoadPlugins();
    // True when a plug-in, asked in merit order, supports the id.
    bool IsSupportedType(int formatId);

    // The thumbnail child's side: one reader per plug-in that offers one, made once.
    void CreatePropertyReaders();
    // Opens the movie with the first plug-in (in merit order) that supports typeCode
    // (every plug-in for XP_MOVIE_TYPE_ANY) and opens it. 0 with *reader set; otherwise
    // the last refusal other than XP_MOVIE_OPEN_NOT_SUPPORTED, or that code when every
    // plug-in declined, with *reader null.
    int32_t OpenWithType(const XpString& path, int32_t typeCode, IMoviePropertyReader** reader);
    // OpenWithType with the type, then, unless that opened the movie, with
    // XP_MOVIE_TYPE_ANY; makes the readers first.
    int32_t Open(const XpString& path, int32_t typeCode, IMoviePropertyReader** reader);

    const std::vector<MoviePluginEntry>& GetEntries() const { return entries_; }
    const XpString& GetFolder() const { return folder_; }

private:
    void TryLoad(const XpString& path);

    std::vector<MoviePluginEntry> entries_;
    bool loaded_ = false;
    bool readersCreated_ = false;
    XpString folder_;
};

// The folder of the movie plug-ins: the machine value "InstalledLocation" of
// "Software/Vemo Corporation/Lumenade", else the folder that holds the program's own
// folder, joined with "Shared4". Whether it exists is not looked at.
XpString GetSharedComponentFolder();
