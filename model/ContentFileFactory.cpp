/*
 * Decides what kind of content a path is and builds the matching content file, with its companion
 * path and a parser shared by the files of that kind. CreateContentFile drives this: DetectKind
 * leaves the format id and perhaps a companion in members, the switch completes them, and the new
 * file receives both. Those members describe the latest call only, so the lock covers the whole
 * sequence. The contents-list readers are static and separate from this state.
 */
#include "model/ContentFileFactory.h"

#include <algorithm>

#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathNoCase.h"
#include "media/KfContentInfoXML.h"
#include "media/XpFormatChecker.h"
#include "media/_XpMoviePluginManager_Win.h"
#include "model/CRawContent.h"
#include "model/CRawContentParser.h"
#include "model/CStillContentFile.h"
#include "model/CStillContentParser.h"
#include "model/CVideoContentFile.h"
#include "model/CVideoContentParser.h"

namespace
{

// A range test: it relies on the JPEG ids lying together, and an id added between the two ends
// counts as JPEG too.
bool IsJpegStill(int id)
{
    return id >= XP_FORMAT_JPEG && id <= XP_FORMAT_JPEG_VARIANT4;
}

bool IsRawStill(int id)
{
    return id == XP_FORMAT_VRF || id == XP_FORMAT_VR2 || id == XP_FORMAT_QRW_0100 ||
           id == XP_FORMAT_QRW_0300 || id == XP_FORMAT_QRW_0301;
}

// Movies whose camera may leave a ".THM" picture beside them.
bool IsContentMovie(int id)
{
    switch (id)
    {
    case XP_FORMAT_AVI_DV:
    case XP_FORMAT_AVI_MJPEG:
    case XP_FORMAT_MPEG1_SYSTEM:
    case XP_FORMAT_MPEG2_PROGRAM:
    case XP_FORMAT_MPEG2_TS_TSHV:
    case XP_FORMAT_MPEG2_TS_HDMV:
    case XP_FORMAT_MP4_VISUAL:
    case XP_FORMAT_MP4_AVC:
        return true;
    default:
        return false;
    }
}

// Folder + file title + extension, in the spelling found on disk.
XpString CompanionOf(const XpString& path, const wchar_t* extension)
{
    return XpPathResolveNoCase(
        XpPathCombine(XpPathGetFolder(path), XpPathGetFileTitle(path) + extension));
}

// Walks groups and their entries in document order. A missing group or entry ends the walk with
// false, whereas a selected entry without a readable first file is just passed over.
bool WalkSelected(KfContentInfoXML& document, std::vector<XpString>* files)
{
    const int groups = document.GetGroupCount();
    for (int g = 0; g < groups; ++g)
    {
        XpIniElement* group = document.GetGroup(g);
        if (group == nullptr)
            return false;
        const int entries = KfContentInfoXML::GetContentsCount(group);
        for (int e = 0; e < entries; ++e)
        {
            XpIniElement* contents = KfContentInfoXML::GetContents(group, e);
            if (contents == nullptr)
                return false;
            if (!KfContentInfoXML::IsSelected(contents))
                continue;
            XpString path;
            if (KfContentInfoXML::GetFile(contents, 0, &path) == XP_S_OK && !path.IsEmpty())
                files->push_back(path);
        }
    }
    return true;
}

} // namespace

ContentFileFactory::ContentFileFactory()
{
    XpFormatChecker::GetSupportedTypes(&supportedFormatIds_, GetSharedComponentFolder());
}

ContentFileFactory::ContentFileFactory(std::vector<int> supportedFormatIds)
    : supportedFormatIds_(std::move(supportedFormatIds))
{
}

ContentFileFactory::~ContentFileFactory() = default;

std::unique_ptr<IContentFile> ContentFileFactory::CreateContentFile(const XpString& path, int kind)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Cleared before detection, because DetectKind reports through these members; with a kind
    // given by the caller the format id stays 0.
    companionPath_.Empty();
    lastFormatId_ = 0;
    if (kind == kDetect)
        kind = DetectKind(path);
    std::unique_ptr<IContentFileImp> file;
    switch (kind)
    {
    case kStill:
        // A still named by kind reads its own EXIF data.
        if (companionPath_.IsEmpty())
            companionPath_ = path;
        file = std::make_unique<CStillContentFile>(EnsureStillParser(), EnsureStillParser());
        break;
    case kMovie:
        SetMovieCompanion(path);
        // The parser is passed twice because it is both the reader and the writer.
        file = std::make_unique<CVideoContentFile>(EnsureVideoParser(), EnsureVideoParser());
        break;
    case kRaw:
        SetRawCompanion(path);
        file = std::make_unique<CRawContent>(EnsureRawParser(), EnsureRawParser());
        break;
    default:
        // Reached for kDetect too, which is what detection returns for a path that is no content.
        return nullptr;
    }
    // An id of 0 means that no format was detected; a movie then checks its format itself when it
    // loads a frame.
    file->SetFormatId(lastFormatId_);
    file->SetFilePath(path);
    file->SetCompanionPath(companionPath_);
    return file;
}

int ContentFileFactory::DetectKind(const XpString& path)
{
    // CreateContentFile already holds this mutex when it calls here, so the mutex has to be
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int id = XpFormatChecker::Check(path);
    lastFormatId_ = id;
    // The generic movie id is turned away even when the supported list contains it.
    if (id == XP_FORMAT_ANY_MOVIE || !IsSupported(id))
        return kDetect;
    if (IsJpegStill(id))
    {
        companionPath_ = path;
        return kStill;
    }
    if (IsRawStill(id))
        return kRaw;
    if (IsContentMovie(id))
    {
        // A movie with a picture beside it is handled as a still: clip.avi next to clip.THM gives
        // kStill with clip.THM as companion, while the file path remains the movie. Without the
        // picture it is kMovie, and CreateContentFile sets the ".modd" as companion.
        const XpString thumbnail = FindThumbnailCompanion(path);
        if (thumbnail.IsEmpty())
            return kMovie;
        companionPath_ = thumbnail;
        return kStill;
    }
    return kDetect;
}

XpString ContentFileFactory::FindThumbnailCompanion(const XpString& moviePath)
{
    const XpString thumbnail = CompanionOf(moviePath, L".THM");
    return XpFileOperation::FileExists(thumbnail) ? thumbnail : XpString();
}

XpString ContentFileFactory::MakeCompanionPath(const XpString& path, const wchar_t* extension)
{
    return CompanionOf(path, extension);
}

void ContentFileFactory::SetMovieCompanion(const XpString& path)
{
    companionPath_ = CompanionOf(path, L".modd");
}

void ContentFileFactory::SetRawCompanion(const XpString& path)
{
    companionPath_ = CRawContentParser::MakeRoddPath(path);
}

bool ContentFileFactory::IsSupported(int formatId) const
{
    return std::find(supportedFormatIds_.begin(), supportedFormatIds_.end(), formatId) !=
           supportedFormatIds_.end();
}

// Made on first use and kept as long as the factory; the three Ensure methods take no lock and
// rely on the one CreateContentFile holds.
CStillContentParser* ContentFileFactory::EnsureStillParser()
{
    if (!stillParser_)
        stillParser_ = std::make_unique<CStillContentParser>();
    return stillParser_.get();
}

CVideoContentParser* ContentFileFactory::EnsureVideoParser()
{
    if (!videoParser_)
        videoParser_ = std::make_unique<CVideoContentParser>();
    return videoParser_.get();
}

CRawContentParser* ContentFileFactory::EnsureRawParser()
{
    if (!rawParser_)
        rawParser_ = std::make_unique<CRawContentParser>();
    return rawParser_.get();
}

bool ContentFileFactory::ReadSelectedFromContentInfoXml(const XpString& path,
                                                        std::vector<XpString>* files)
{
    KfContentInfoXML document;
    if (document.LoadFile(path) != XP_S_OK)
        return false;
    return WalkSelected(document, files);
}

bool ContentFileFactory::ReadSelectedFromContentInfoXmlText(const XpString& text,
                                                            std::vector<XpString>* files)
{
    KfContentInfoXML document;
    if (document.LoadText(text) != XP_S_OK)
        return false;
    return WalkSelected(document, files);
}
