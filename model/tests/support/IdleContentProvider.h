#pragma once
// A content provider that answers every call as an empty, idle list: nothing selected,
// nothing found, no listeners kept. The tests' lists derive from it and override only the
// calls they take part in.
#include <vector>

#include "model/IContentProvider.h"

namespace contenttest
{

class IdleContentProvider : public IContentProvider
{
public:
    void AddContentEvent(IContentEvent*) override {}
    void RemoveContentEvent(IContentEvent*) override {}
    int GetCount() override { return 0; }
    IContentFile* SelectNext(bool*) override { return nullptr; }
    IContentFile* SelectPrevious(bool*) override { return nullptr; }
    IContentFile* GetSelectedContent() override { return nullptr; }
    void AddFiles(const std::vector<XpString>&) override {}
    // As the model: removing one content is a removal of kind 0.
    void RemoveContent(int position) override { RemoveContents(0, position); }
    IContentFile* GetContentAt(int) override { return nullptr; }
    IContentFile* GetContent(int) override { return nullptr; }
    int GetIndex(int) override { return -1; }
    int GetId(int) override { return -1; }
    void SelectContent(int, bool) override {}
    void SetMarkerManager(Cartela::Map::Marker::IMarkerManager*) override {}
    void SelectMarker(int, bool) override {}
    int GetFinetuneMode() override { return 0; }
    void RefreshMarkers() override {}
    bool ReadSelectedFromContentInfoXml(const XpString&, std::vector<XpString>*) override
    {
        return false;
    }
    void RemoveContents(int, int) override {}
    ContentData* GetContentDataAt(int) override { return nullptr; }
    void ShowPendingMessages() override {}
};

} // namespace contenttest
