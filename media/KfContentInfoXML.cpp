/*
 * Builds and reads a tree of groups, entries and file paths on top of the property list kept by
 * the base class. Writing goes from the top down: the node AddGroup returns is what AddContents
 * needs, and the node from AddContents is what AddFile needs. Reading takes the same path through
 * GetGroup, GetContents and GetFile. Both directions reach an inner array through ArrayOf, which
 * accepts a null parent, so a failed step can be passed on and the next one fails in turn.
 */
#include "media/KfContentInfoXML.h"

namespace
{

const wchar_t kGroupListKey[] = L"ContentsGroupList";
const wchar_t kContentsListKey[] = L"ContentsList";
const wchar_t kFilesKey[] = L"Files";

// The array under the key of a dictionary, or null when there is none of that kind.
XpIniElement* ArrayOf(XpIniElement* dict, const wchar_t* key)
{
    if (!dict || dict->GetKind() != XP_INI_DICT)
        return nullptr;
    XpIniElement* node = dict->GetElement(key);
    return node && node->GetKind() == XP_INI_ARRAY ? node : nullptr;
}

// The index-th item of an array when it is a dictionary.
XpIniElement* DictAt(XpIniElement* array, int index)
{
    if (!array || index < 0 || index >= array->GetCount())
        return nullptr;
    // An item of another kind gives null, but the count methods still include it. A loop from 0 to
    // the count must therefore expect null in the middle and go on.
    XpIniElement* item = array->GetAt(index);
    return item && item->GetKind() == XP_INI_DICT ? item : nullptr;
}

// Appends an empty node of the kind to the array; the new node or null.
XpIniElement* Append(XpIniElement* array, int kind, XpIniInit init = {})
{
    if (array->InsertAt(-1, kind, init) != XP_S_OK)
        return nullptr;
    // Index -1 appended the node, so it is the last one: an array that held 3 items now counts 4,
    // and the new node is at 3.
    return array->GetAt(array->GetCount() - 1);
}

} // namespace

KfContentInfoXML::~KfContentInfoXML() = default;

XpError KfContentInfoXML::SetHeader(const wchar_t* sourceApp, const wchar_t* importDirPath,
                                    const wchar_t* databaseId)
{
    XpError err = AddElement(L"XMLFileType", XP_INI_STRING, {0, L"ContentInfoXML"});
    if (err == XP_S_OK)
        err = AddElement(L"SourceApp", XP_INI_STRING, {0, sourceApp});
    if (err == XP_S_OK && importDirPath)
        err = AddElement(L"ImportDirPath", XP_INI_STRING, {0, importDirPath});
    if (err == XP_S_OK && databaseId)
        err = AddElement(L"DatabaseID", XP_INI_STRING, {0, databaseId});
    return err;
}

XpIniElement* KfContentInfoXML::AddGroup(const wchar_t* groupName)
{
    // The group list is made together with the first group. Until then GetGroupCount gives -1, not
    // 0.
    if (!GetElement(kGroupListKey) && AddElement(kGroupListKey, XP_INI_ARRAY) != XP_S_OK)
        return nullptr;
    XpIniElement* list = ArrayOf(this, kGroupListKey);
    if (!list)
        return nullptr;
    XpIniElement* group = Append(list, XP_INI_DICT);
    if (!group)
        return nullptr;
    if (group->AddElement(L"GroupName", XP_INI_STRING, {0, groupName}) != XP_S_OK ||
        group->AddElement(kContentsListKey, XP_INI_ARRAY) != XP_S_OK)
    {
        // The half-made group is still the last item, so removing count - 1 takes out exactly this
        // one and leaves the earlier groups in place.
        list->RemoveAt(list->GetCount() - 1);
        return nullptr;
    }
    return group;
}

XpIniElement* KfContentInfoXML::AddContents(XpIniElement* group)
{
    XpIniElement* list = ArrayOf(group, kContentsListKey);
    if (!list)
        return nullptr;
    XpIniElement* contents = Append(list, XP_INI_DICT);
    // An entry whose "Files" could not be added is still handed out; AddFile tells.
    if (contents)
        contents->AddElement(kFilesKey, XP_INI_ARRAY);
    return contents;
}

XpError KfContentInfoXML::AddFile(XpIniElement* contents, const wchar_t* path)
{
    XpIniElement* files = ArrayOf(contents, kFilesKey);
    if (!files)
        return XP_E_VALUE_MISSING;
    return files->InsertAt(-1, XP_INI_STRING, {0, path});
}

int KfContentInfoXML::GetGroupCount()
{
    XpIniElement* list = ArrayOf(this, kGroupListKey);
    return list ? list->GetCount() : -1;
}

XpIniElement* KfContentInfoXML::GetGroup(int index)
{
    return DictAt(ArrayOf(this, kGroupListKey), index);
}

int KfContentInfoXML::GetContentsCount(XpIniElement* group)
{
    XpIniElement* list = ArrayOf(group, kContentsListKey);
    return list ? list->GetCount() : -1;
}

XpIniElement* KfContentInfoXML::GetContents(XpIniElement* group, int index)
{
    return DictAt(ArrayOf(group, kContentsListKey), index);
}

XpError KfContentInfoXML::GetFile(XpIniElement* contents, int index, XpString* path)
{
    XpIniElement* files = ArrayOf(contents, kFilesKey);
    // The index is checked against the count before GetAt, so an empty "Files" refuses index 0 as
    // well.
    if (!files || !path || index < 0 || index >= files->GetCount())
        return XP_E_VALUE_MISSING;
    XpIniElement* item = files->GetAt(index);
    if (!item)
        return XP_E_VALUE_MISSING;
    item->GetString(path);
    return XP_S_OK;
}

bool KfContentInfoXML::IsSelected(XpIniElement* contents)
{
    if (!contents || contents->GetKind() != XP_INI_DICT)
        return false;
    XpIniElement* flag = contents->GetElement(L"Selected");
    // GetBool must succeed and also deliver true; a flag that cannot be read counts as not
    // selected.
    bool selected = false;
    return flag && flag->GetBool(&selected) == XP_S_OK && selected;
}
