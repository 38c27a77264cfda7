#pragma once
// The model's content files in a plain list, owned by it; removal of one content as the
// model does it, the rest of the provider idle. Header only, so the save benchmark can
// walk the same list as the save tests.
#include <vector>

#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"

namespace contenttest
{

class ContentFileList : public IContentProvider
{
public:
    ~ContentFileList() override
    {
        for (IContentFile* content : contents_)
            delete content;
    }
    void Append(IContentFile* content) { contents_.push_back(content); }
    int GetCount() override { return static_cast<int>(contents_.size()); }
    IContentFile* GetContentAt(int position) override
    {
        return position >= 0 && position < GetCount() ? contents_[static_cast<size_t>(position)]
                                                      : nullptr;
    }
    void RemoveContents(int kind, int position) override
    {
        if (kind != 0 || position < 0 || position >= GetCount())
            return;
        delete contents_[static_cast<size_t>(position)];
        contents_.erase(contents_.begin() + position);
    }
    ContentData* GetContentDataAt(int position) override
    {
        IContentFile* content = GetContentAt(position);
        return content != nullptr ? content->GetData() : nullptr;
    }
    void AddContentEvent(IContentEvent*) override {}
    void RemoveContentEvent(IContentEvent*) override {}
    IContentFile* SelectNext(bool*) override { return nullptr; }
    IContentFile* SelectPrevious(bool*) override { return nullptr; }
    IContentFile* GetSelectedContent() override { return nullptr; }
    void AddFiles(const std::vector<XpString>&) override {}
    void RemoveContent(int position) override { RemoveContents(0, position); }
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
    void ShowPendingMessages() override {}

private:
    std::vector<IContentFile*> contents_;
};

} // namespace contenttest
