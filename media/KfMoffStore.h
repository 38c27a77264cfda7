#pragma once
// A movie's group file (".moff"): opened for reading, checked against the movie beside
// it, and asked for groups whose pictures can be decoded. The movie's thumbnail is the
// picture at position 0 of the group of kind 3. The store can write its tree back, but
// only a tree changed in memory would need it, and nothing in this system changes one.
//
// A store and its group handles are used by one thread. The group file stays open for
// reading while the store is open.

#include <cstdint>
#include <vector>

#include "foundation/XpError.h"
#include "foundation/XpFile.h"
#include "foundation/XpSharedPtr.h"
#include "foundation/XpString.h"
#include "media/KfMoffGroup.h"
#include "media/MoffTag.h"
#include "media/XpPixmap.h"

class KfMoffStore
{
public:
    enum State
    {
        kClosed = 0,
        kOpen = 1,
        kChanged = 2
    };

    KfMoffStore();
    ~KfMoffStore();
    KfMoffStore(const KfMoffStore&) = delete;
    KfMoffStore& operator=(const KfMoffStore&) = delete;

    // Opens and checks a group file: the file's open error; XP_E_BAD_FILE_FORM or XP_E_END_OF_DATA
    // for a damaged header tree; XP_E_FILE_NOT_FOUND when the movie beside it (the group file's
    // title with the extension of the movie name it stores) is missing or has another size.
    XpError Open(const XpString& groupFilePath);
    // The first group of that kind, or an empty pointer.
    XpSharedPtr<KfMoffGroup> GetGroup(int kind);
    XpError Close();
    // Saves a changed tree when asked to (its result is returned), else drops the
    // changes; in every case the store ends closed and empty.
    XpError CloseFile(bool save);
    // Writes the tree to a temporary file beside the group file and renames it over the
    // group file: XP_E_CANNOT_READ when no temporary name can be made, else the first failure.
    XpError Save();
    // "<folder>/<title>.mofb", else "<title>.mof0", ".mof1", ... : the first that could
    // be created new and empty; empty when creation fails otherwise or the path is empty.
    static XpString MakeTempPath(const XpString& groupFilePath);

    int GetState() const { return state_; }
    const XpString& GetMoviePath() const { return moviePath_; }
    const XpString& GetGroupFilePath() const { return groupFilePath_; }

private:
    friend class KfMoffGroup;
    // The picture of a group handle: the last group of the kind, then the entry.
    XpPixmap24NoHandle* LoadPicture(uint32_t kind, int which);
    XpPixmap24NoHandle* DecodeFromFile(const KfMoff::IndexList& list,
                                       const KfMoff::IndexNode& entry);
    static XpPixmap24NoHandle* DecodeFromMemory(const KfMoff::IndexNode& entry);
    XpError ReadTree(XpFile& file);
    XpError WriteTree(const XpString& path);

    std::vector<XpWeakPtr<KfMoffGroup>> groups_;
    int state_ = kClosed;
    XpString moviePath_;
    XpString groupFilePath_;
    XpSharedPtr<XpFile> file_;
    XpSharedPtr<KfMoff::FileHeaderNode> tree_;
};
