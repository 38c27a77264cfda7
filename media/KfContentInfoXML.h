#pragma once
// A contents list: picture files in named groups, exchanged with the family's photo
// browser (its selection comes in through the command line or a drop; the files this
// program changed go out to it). The document is an XML property list whose root says
// "XMLFileType" = "ContentInfoXML"; "ContentsGroupList" holds the groups, each group's
// "ContentsList" the entries, each entry's "Files" the full paths of one content.
//
// Lists from outside are read without trust: every lookup checks that the element is
// there and of the kind it needs, and missing structure gives -1, null or XP_E_VALUE_MISSING.

#include "foundation/XpError.h"
#include "foundation/XpIniDict.h"
#include "foundation/XpString.h"

class KfContentInfoXML : public XpIniDict
{
public:
    KfContentInfoXML() = default;
    ~KfContentInfoXML() override;

    // Adds "XMLFileType", "SourceApp" and the optional "ImportDirPath" and "DatabaseID"
    // (null: left out); stops at the first failure (XP_E_VALUE_EXISTS when a key exists).
    XpError SetHeader(const wchar_t* sourceApp, const wchar_t* importDirPath,
                      const wchar_t* databaseId);
    // A new group at the end of the list, or null; a failed group leaves nothing behind.
    XpIniElement* AddGroup(const wchar_t* groupName);
    // A new entry at the end of the group's list, or null.
    static XpIniElement* AddContents(XpIniElement* group);
    // Appends the path to the entry's "Files"; XP_E_VALUE_MISSING when it has none.
    static XpError AddFile(XpIniElement* contents, const wchar_t* path);

    // -1 when there is no group list.
    int GetGroupCount();
    XpIniElement* GetGroup(int index);
    // -1 for a null group or one without entries list.
    static int GetContentsCount(XpIniElement* group);
    static XpIniElement* GetContents(XpIniElement* group, int index);
    // XP_E_VALUE_MISSING when the entry has no "Files" or the index is outside it; an element that
    // is not a text leaves *path unchanged and still gives 0, so callers clear it first.
    static XpError GetFile(XpIniElement* contents, int index, XpString* path);
    // The same, under its other name.
    static XpError GetFiles(XpIniElement* contents, int index, XpString* path)
    {
        return GetFile(contents, index, path);
    }
    // Whether the entry's "Selected" is true (missing or not a flag: false).
    static bool IsSelected(XpIniElement* contents);
};
