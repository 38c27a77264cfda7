#pragma once
// The image reader for movies. The program never decodes a movie itself: frames, sizes and
// properties come from the thumbnail child ("vignetto" in the program folder), which
// opens movies through the movie plug-ins. Each reader owns at most one child, started on
// its first request and kept for the following ones; it is replaced when it has ended or
// after a protocol error (XP_E_THUMB_CHILD_REPLY), and quit when the reader is destroyed.
// A reader whose child could not be started never tries again (XP_E_IMAGE_FAILED).
//
// A reader and its child serve one thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/XpSharedPtr.h"
#include "media/XpImageIo.h"

class IXpMovieFrameObserver;
class XpImageIoMovieInternal;
class XpMovieProperties;

class XpImageIoMovie : public XpImageIo
{
public:
    explicit XpImageIoMovie(bool lowPriority = false);
    ~XpImageIoMovie() override;

    // A frame at position 0 in the child's default size (keeping the aspect), typed by
    // the file's path.
    XpPixmap24NoHandle* LoadImageFromFile(XpAbstractFile& file, int64_t offset, int denominator,
                                          XpImageIoProgress* progress, bool convertColour,
                                          bool rotate, int* rotation) override;
    // The same, fitted into the box by the child.
    XpPixmap24NoHandle* LoadImageFitFromFile(XpAbstractFile& file, int64_t offset, int maxWidth,
                                             int maxHeight, XpImageIoProgress* progress,
                                             bool convertColour, bool rotate,
                                             int* rotation) override;
    // Movies carry no embedded thumbnail here: XP_E_IMAGE_NOT_READY, null.
    XpPixmap24NoHandle* LoadThumbnailFromFile(XpAbstractFile& file, int64_t offset,
                                              int* rotation) override;
    // The frame size from the child's properties.
    XpError ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored) override;

    // A new frame owned by the caller, or null with the last error. A size of 0 x 0 asks
    // for the child's default size; `aspect` (may be null) receives the display aspect.
    virtual XpPixmap24NoHandle* LoadFrame(XpString path, int formatId, int64_t position,
                                          XpSize size, bool keepAspect, int32_t* aspect);
    // The same, asking the plug-in for its fast seek (the key frame before the position).
    virtual XpPixmap24NoHandle* LoadFrameWithOption(XpString path, int formatId, int64_t position,
                                                    XpSize size, bool keepAspect, int32_t* aspect);
    // One frame per position (100-ns units), each kept in aspect inside width x height.
    virtual XpError LoadFrames(XpString path, int formatId, int width, int height,
                               const std::vector<int64_t>& positions,
                               std::vector<XpSharedPtr<XpPixmap24NoHandle>>* frames,
                               IXpMovieFrameObserver* observer);
    // Empty on failure.
    virtual XpSharedPtr<XpMovieProperties> GetProperties(XpString path);

    // Makes sure a running child exists.
    bool EnsureChild();

    // Where the child comes from and what it is told; tests point these elsewhere.
    // The program defaults to "vignetto" in the program folder; an empty plug-in folder
    // (the default) lets the child use its own.
    void SetChildProgram(const XpString& program) { childProgram_ = program; }
    void SetPluginFolder(const XpString& folder) { pluginFolder_ = folder; }
    void SetReplyTimeout(int milliseconds);

private:
    XpPixmap24NoHandle* Frame(const XpString& path, int formatId, int64_t position, XpSize size,
                              bool keepAspect, int32_t* aspect, uint8_t readerOption);
    // Takes over the child's result: a protocol error drops the child.
    XpError TakeResult(XpError result);

    std::unique_ptr<XpImageIoMovieInternal> child_;
    bool lowPriority_ = false;
    bool startFailed_ = false;
    XpString pluginFolder_;
    XpString childProgram_;
    int replyTimeoutMs_;
};
