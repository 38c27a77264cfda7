#pragma once
// The model's content files in a plain list, owned by it; removal of one content as the
// model does it, the rest of the provider idle. Header only, so the save benchmark can
// walk the same list as the save tests.
#include <vector>

#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/tests/support/IdleContentProvider.h"

namespace contenttest
{

class ContentFileList : public IdleContentProvider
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

private:
    std::vector<IContentFile*> contents_;
};

} // namespace contenttest
