#pragma once
// A focus ring over registered windows: moves the keyboard focus to the next or previous
// window that is shown and enabled, wrapping at the ends. Windows are only added,
// replaced or moved, never removed; a window that is destroyed stays in the ring as an
// empty place that the searches skip. UI thread only (focus changes happen on the
// calling thread); the lock keeps the ring whole against a stray call from elsewhere.
#include <map>
#include <mutex>
#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>

#include "cartela/ITabProvider.h"

class CTabManager : public Cartela::Map::ITabProvider
{
public:
    CTabManager() = default;

    int32_t AddWindow(wxWindow* window) override;
    void FocusNext() override;
    void FocusPrevious() override;
    void SetFocusWindow(wxWindow* window, bool focus) override;
    wxWindow* GetFocusWindow() override;
    bool ReplaceWindow(wxWindow* oldWindow, wxWindow* newWindow) override;
    bool SetWindowAt(int32_t index, wxWindow* window) override;

private:
    static bool IsWindow(wxWindow* window);
    bool IsCandidate(int position) const;
    int FindNext(int from) const;
    int FindPrevious(int from) const;
    void SetCurrent(int position, bool focus);
    // The registered position of a live window; -1 when it is not in the ring.
    int PositionOf(wxWindow* window) const;

    // Weak references: a destroyed window leaves an empty place instead of a dangling one.
    std::vector<wxWeakRef<wxWindow>> windows_;
    int current_ = -1;
    std::map<wxWindow*, int> index_;
    mutable std::mutex lock_;
};
