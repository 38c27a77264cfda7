/*
 * Keeps an ordered list of owned contents and tells registered listeners about additions and
 * removals synchronously. Lookups by id go through GetIndex to a position and then to the content,
 * with -1 or nullptr for a miss. One recursive mutex guards the lists and the recorded calls, but
 * notifications run outside it on a snapshot from Listeners().
 */
#include "ui/tests/support/FakeContentProvider.h"

#include <algorithm>

#include "model/ContentFileFactory.h"

namespace uitest
{

FakeContent::FakeContent(int id, const wchar_t* path, double captureTime, int formatId)
    : id_(id), fileTime_(captureTime), formatId_(formatId)
{
    // The record and fileTime_ start with the same time; SetCaptureTime later changes only the
    // record, while GetCaptureTime keeps returning this first value.
    data_.SetPath(XpString(path));
    data_.captureTime = captureTime;
}

FakeContent* FakeContentProvider::Add(int id, const wchar_t* path, int formatId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    contents_.push_back(std::make_unique<FakeContent>(id, path, 45000.5, formatId));
    return contents_.back().get();
}

// Stores nothing: the contents must already be in the list through Add, or GetIndex reports -1 to
// the listeners. The snapshot is taken anew for each content, so a listener registered during a
// callback is called from the next content on.
void FakeContentProvider::FireAdd(const std::vector<FakeContent*>& added, int resultBits)
{
    for (IContentEvent* listener : Listeners())
        listener->OnContentAddBegin();
    for (FakeContent* content : added)
        for (IContentEvent* listener : Listeners())
            listener->OnContentAdded(GetIndex(content->Id()), content->Id());
    for (IContentEvent* listener : Listeners())
        listener->OnContentAddEnd(resultBits);
}

void FakeContentProvider::AddContentEvent(IContentEvent* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (listener != nullptr)
        listeners_.push_back(listener);
}

void FakeContentProvider::RemoveContentEvent(IContentEvent* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Drops every registration of the listener, also when it was added twice.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::vector<IContentEvent*> FakeContentProvider::Listeners()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return listeners_;
}

int FakeContentProvider::GetCount()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(contents_.size());
}

IContentFile* FakeContentProvider::GetContentAt(int position)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return position >= 0 && position < static_cast<int>(contents_.size())
               ? contents_[position].get()
               : nullptr;
}

IContentFile* FakeContentProvider::GetContent(int id)
{
    return GetContentAt(GetIndex(id));
}

int FakeContentProvider::GetIndex(int id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (size_t i = 0; i < contents_.size(); ++i)
        if (contents_[i]->Id() == id)
            return static_cast<int>(i);
    return -1;
}

int FakeContentProvider::GetId(int position)
{
    // The downcast holds because contents_ has only FakeContent elements.
    FakeContent* content = static_cast<FakeContent*>(GetContentAt(position));
    return content != nullptr ? content->Id() : -1;
}

void FakeContentProvider::SelectContent(int position, bool scroll)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    selectContentCalls_.emplace_back(position, scroll);
}

void FakeContentProvider::SelectMarker(int position, bool show)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    selectMarkerCalls_.emplace_back(position, show);
}

bool FakeContentProvider::ReadSelectedFromContentInfoXml(const XpString& xml,
                                                         std::vector<XpString>* files)
{
    return ContentFileFactory::ReadSelectedFromContentInfoXmlText(xml, files);
}

void FakeContentProvider::RemoveContents(int kind, int position)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        removeCalls_.emplace_back(kind, position);
    }
    for (IContentEvent* listener : Listeners())
        listener->OnContentRemoveBegin(kind);
    auto removeAt = [this](int at)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            // A position out of range sends no OnContentRemoved, yet the begin and end calls still
            // go out.
            if (at < 0 || at >= static_cast<int>(contents_.size()))
                return false;
            // Erasing destroys the content, so a pointer from Add or GetContentAt dangles before
            // the listeners hear of it; they get only the old position.
            contents_.erase(contents_.begin() + at);
        }
        for (IContentEvent* listener : Listeners())
            listener->OnContentRemoved(at);
        return true;
    };
    if (kind == 3)
    {
        // Removes from the front until nothing is left, so three contents are reported as
        // positions 0, 0, 0.
        while (removeAt(0))
        {
        }
    }
    else
    {
        removeAt(position);
    }
    for (IContentEvent* listener : Listeners())
        listener->OnContentRemoveEnd(kind);
    // Depends only on the final count, so removing from an already empty list also reports empty.
    if (GetCount() == 0)
        for (IContentEvent* listener : Listeners())
            listener->OnContentSetEmpty();
}

ContentData* FakeContentProvider::GetContentDataAt(int position)
{
    IContentFile* content = GetContentAt(position);
    return content != nullptr ? content->GetData() : nullptr;
}

} // namespace uitest
