#pragma once
// Makes the content file for a path: detects its kind from its format id, gives it its
// companion path and one shared parser per kind. Content files borrow the parsers, so
// they must be destroyed before the factory.

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/XpString.h"

class IContentFile;
class CStillContentParser;
class CVideoContentParser;
class CRawContentParser;

class ContentFileFactory
{
public:
    enum Kind : int
    {
        kDetect = 0,
        kStill = 1,
        kMovie = 2,
        kRaw = 3,
    };

    // Asks the format checker which ids are supported (with the shared plug-in folder).
    ContentFileFactory();
    // With a given list of supported ids.
    explicit ContentFileFactory(std::vector<int> supportedFormatIds);
    ~ContentFileFactory();
    ContentFileFactory(const ContentFileFactory&) = delete;
    ContentFileFactory& operator=(const ContentFileFactory&) = delete;

    // A new content file, or null for a kind that cannot be made.
    std::unique_ptr<IContentFile> CreateContentFile(const XpString& path, int kind);
    // The kind of the path (0: not a content), leaving the format id and, for stills,
    // the companion path behind.
    int DetectKind(const XpString& path);

    // The ".THM" beside a movie, looked up without regard to case; empty when none.
    static XpString FindThumbnailCompanion(const XpString& moviePath);
    // Folder + file title + extension, with the spelling found on disk when a file of
    // that name exists in another case.
    static XpString MakeCompanionPath(const XpString& path, const wchar_t* extension);

    // Appends the first file of every entry marked selected in the contents list at the
    // path (or given as text). False when the document cannot be walked whole; paths
    // appended before stay.
    static bool ReadSelectedFromContentInfoXml(const XpString& path, std::vector<XpString>* files);
    static bool ReadSelectedFromContentInfoXmlText(const XpString& text,
                                                   std::vector<XpString>* files);

    const XpString& GetCompanionPath() const { return companionPath_; }
    int GetLastFormatId() const { return lastFormatId_; }
    const std::vector<int>& GetSupportedFormatIds() const { return supportedFormatIds_; }

private:
    CStillContentParser* EnsureStillParser();
    CVideoContentParser* EnsureVideoParser();
    CRawContentParser* EnsureRawParser();
    void SetMovieCompanion(const XpString& path);
    void SetRawCompanion(const XpString& path);
    bool IsSupported(int formatId) const;

    // Content files are made on the adding worker, but the per-call companion path and
    // format id must not be mixed up should two threads ever make files at once.
    std::recursive_mutex mutex_;
    std::unique_ptr<CStillContentParser> stillParser_;
    std::unique_ptr<CVideoContentParser> videoParser_;
    std::unique_ptr<CRawContentParser> rawParser_;
    XpString companionPath_;
    int lastFormatId_ = 0;
    std::vector<int> supportedFormatIds_;
};
