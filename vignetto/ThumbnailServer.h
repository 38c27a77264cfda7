#pragma once
// The thumbnail child's server: reads tagged requests from the main program, opens
// movies through the plug-ins and answers with frames and property blocks, one request
// at a time, each answered before the next is read.
//
// Every message starts with a 6-byte tag, three UTF-16LE units '<', a capital letter,
// '>'. Requests: "<O>" open (type id, path length in UTF-16 units, at most 259, then the
// path), "<L>" frame (24 bytes), "<P>" properties, "<C>" close, "<Q>" quit. Replies:
// "<L>" + 20-byte header + pixel rows, "<P>" + 168-byte block, "<B>" (the plug-in
// refused the movie) or "<E>" (any other failure). Integers are little-endian.
//
// Plug-in failures are answered and the server goes on; a broken channel (a closed
// pipe, a short or oversized request, a bad tag, a failed reply) ends it without reply.
#include <cstdint>
#include <memory>

#include "foundation/XpString.h"
#include "vignetto/ThumbnailPipe.h"

class _XpMoviePluginManager_Win;
class IMoviePropertyReader;

class ThumbnailServer
{
public:
    static constexpr uint32_t kMaxPathUnits = 259;
    static constexpr size_t kFrameRequestBytes = 24;
    static constexpr size_t kFrameHeaderBytes = 20;
    static constexpr size_t kInfoBlockBytes = 168;

    // Owns both descriptors from here on.
    ThumbnailServer(const XpString& pluginFolder, int input, int output);
    // Closes the open movie, unloads the plug-ins and closes both descriptors.
    ~ThumbnailServer();
    ThumbnailServer(const ThumbnailServer&) = delete;
    ThumbnailServer& operator=(const ThumbnailServer&) = delete;

    // Serves until "<Q>" (true) or until the channel breaks (false).
    bool Run();

private:
    struct FrameRequest
    {
        int64_t position = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool keepAspect = false;
        bool readerOption = false;
    };

    bool HandleOpen();
    bool HandleFrame();
    bool HandleProperties();
    void CloseReader();

    bool WriteTag(wchar_t letter);
    // "<B>" after an open the plug-in refused, else "<E>".
    bool WriteFailure();
    // False only when the reply could not be written.
    bool WriteThumbnail(const FrameRequest& request);
    bool WriteProperties();

    ThumbnailPipe pipe_;
    std::unique_ptr<_XpMoviePluginManager_Win> plugins_;
    IMoviePropertyReader* reader_ = nullptr;
    int32_t lastOpenResult_ = 0;
};
