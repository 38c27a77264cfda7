/*
 * Keeps the windows in a vector, whose order is the focus order, and a map from window pointer to
 * place, both guarded by one lock. The public methods take the lock and the private searches
 * expect it to be held, since a std::mutex cannot be locked twice by one thread. Moving the focus
 * is a search for a candidate place followed by SetCurrent, which alone changes current_.
 */
#include "app/CTabManager.h"

#include "shell/CWindowRegistry.h"

bool CTabManager::IsWindow(wxWindow* window)
{
    return window != nullptr && CWindowRegistry::IsWindowAlive(window);
}

int32_t CTabManager::AddWindow(wxWindow* window)
{
    if (!IsWindow(window))
        return -1;
    std::lock_guard<std::mutex> guard(lock_);
    const int position = static_cast<int>(windows_.size());
    windows_.emplace_back(window);
    // A window added twice keeps its first position.
    if (PositionOf(window) < 0)
        index_[window] = position;
    return position;
}

void CTabManager::FocusNext()
{
    std::lock_guard<std::mutex> guard(lock_);
    SetCurrent(FindNext(current_), true);
}

void CTabManager::FocusPrevious()
{
    std::lock_guard<std::mutex> guard(lock_);
    SetCurrent(FindPrevious(current_), true);
}

void CTabManager::SetFocusWindow(wxWindow* window, bool focus)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (window == nullptr)
    {
        // A null window moves current_ on to the next candidate without giving it the keyboard
        // focus, whatever the focus argument says.
        SetCurrent(FindNext(current_), false);
        return;
    }
    const int position = PositionOf(window);
    if (position >= 0 && window->IsEnabled())
        SetCurrent(position, focus);
}

wxWindow* CTabManager::GetFocusWindow()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (current_ < 0 || current_ >= static_cast<int>(windows_.size()))
        return nullptr;
    return windows_[current_].get();
}

bool CTabManager::ReplaceWindow(wxWindow* oldWindow, wxWindow* newWindow)
{
    if (!IsWindow(newWindow))
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = index_.find(oldWindow);
    if (found == index_.end())
        return false;
    // The new window takes over the old one's place, so the focus order and current_ stay as they
    // were.
    const int position = found->second;
    index_.erase(found);
    windows_[position] = newWindow;
    index_[newWindow] = position;
    return true;
}

bool CTabManager::SetWindowAt(int32_t index, wxWindow* window)
{
    if (!IsWindow(window))
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int32_t>(windows_.size()))
        return false;
    const auto found = index_.find(window);
    if (found == index_.end())
        return false;
    windows_[index] = window;
    found->second = index;
    return true;
}

int CTabManager::PositionOf(wxWindow* window) const
{
    const auto found = index_.find(window);
    if (found == index_.end())
        return -1;
    // The same address may belong to a newer window after the registered one was
    // destroyed; only the registered one counts.
    return windows_[found->second].get() == window ? found->second : -1;
}

bool CTabManager::IsCandidate(int position) const
{
    wxWindow* window = windows_[position].get();
    // IsShownOnScreen also looks at the parents, so a window inside a hidden parent is passed
    // over.
    return window != nullptr && window->IsShownOnScreen() && window->IsEnabled();
}

// Looks behind from, then wraps to the start; from itself is not tried. With four places and from
// 2 the order is 3, 0, 1; with from -1 the first loop covers them all.
int CTabManager::FindNext(int from) const
{
    const int count = static_cast<int>(windows_.size());
    for (int i = from + 1; i < count; ++i)
        if (IsCandidate(i))
            return i;
    for (int i = 0; i < from && i < count; ++i)
        if (IsCandidate(i))
            return i;
    return -1;
}

int CTabManager::FindPrevious(int from) const
{
    const int count = static_cast<int>(windows_.size());
    // With nothing current, starting one past the end lets the first loop cover the whole ring
    // from the last place down.
    if (from < 0)
        from = count;
    for (int i = from - 1; i >= 0; --i)
        if (IsCandidate(i))
            return i;
    for (int i = count - 1; i > from; --i)
        if (IsCandidate(i))
            return i;
    return -1;
}

void CTabManager::SetCurrent(int position, bool focus)
{
    // A search that found nothing leaves the current place alone, and a place that is already
    // current gets no second SetFocus.
    if (position == -1 || position == current_)
        return;
    current_ = position;
    if (focus)
        windows_[position]->SetFocus();
}
