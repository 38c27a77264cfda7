#pragma once

#include <vector>

#include "foundation/XpString.h"

class IContentAddMonitor;
class IContentEvent;
class IContentFile;
struct ContentData;

namespace Cartela::Map::Marker
{
class IMarkerManager;
}

// The content list as the shell, the dialogs and the commands reach it. Positions and
// ids are those of the list; -1 means none.
class IContentProvider
{
public:
    virtual ~IContentProvider() = default;

    // A null listener is ignored.
    virtual void AddContentEvent(IContentEvent* listener) = 0;
    virtual void RemoveContentEvent(IContentEvent* listener) = 0;
    virtual int GetCount() = 0;
    // The out says whether another content follows (precedes).
    virtual IContentFile* SelectNext(bool* anotherFollows) = 0;
    virtual IContentFile* SelectPrevious(bool* anotherPrecedes) = 0;
    virtual IContentFile* GetSelectedContent() = 0;
    // The outcome goes to IContentEvent::OnContentAddEnd.
    virtual void AddFiles(const std::vector<XpString>& paths) = 0;
    virtual void RemoveContent(int position) = 0;
    virtual IContentFile* GetContentAt(int position) = 0;
    virtual IContentFile* GetContent(int id) = 0;
    virtual int GetIndex(int id) = 0;
    virtual int GetId(int position) = 0;
    virtual void SelectContent(int position, bool scroll) = 0;
    // Null unregisters from the manager held so far.
    virtual void SetMarkerManager(Cartela::Map::Marker::IMarkerManager* manager) = 0;
    virtual void SelectMarker(int position, bool show) = 0;
    virtual int GetFinetuneMode() = 0;
    virtual void RefreshMarkers() = 0;
    // Appends to files the path of every entry marked selected in a contents list, given
    // as the document's text as the photo browser drops it. False when the document
    // cannot be read whole; paths appended before stay.
    virtual bool ReadSelectedFromContentInfoXml(const XpString& contentsListXml,
                                                std::vector<XpString>* files) = 0;
    // kind 0 one content (at the position), 1 those without position, 2 those whose file
    // already had GPS tags, 3 all.
    virtual void RemoveContents(int kind, int position) = 0;
    virtual ContentData* GetContentDataAt(int position) = 0;
    virtual void ShowPendingMessages() = 0;

    // AddFiles that reports each file to the monitor, which may stop the add. A list
    // without its own progress reports nothing and adds everything.
    virtual void AddFilesWithMonitor(const std::vector<XpString>& paths,
                                     IContentAddMonitor* /*monitor*/)
    {
        AddFiles(paths);
    }
};
