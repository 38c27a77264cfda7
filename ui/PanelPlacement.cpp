/*
 * Stores a window's position in the registry and moves the window back there later. Save and Load
 * share one record layout, in which right and bottom lie one past the last pixel.
 */
#include "ui/PanelPlacement.h"

#include <array>
#include <cstdint>

#include <wx/display.h>
#include <wx/window.h>

#include "foundation/XpRegistry.h"

namespace
{

using Record = std::array<int32_t, 11>;
constexpr int kLeft = 7;
constexpr int kTop = 8;
constexpr int kRight = 9;
constexpr int kBottom = 10;

wxRect AllScreens()
{
    // Starts empty, so the first union simply takes over that display's rectangle.
    wxRect all;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        all.Union(wxDisplay(i).GetGeometry());
    return all;
}

} // namespace

bool PanelPlacement::Load(wxWindow* window, XpRegistry* key, const XpString& name)
{
    Record record{};
    uint32_t size = kSize;
    if (key == nullptr || !key->GetBinary(name, record.data(), &size) || size != kSize)
        return false;
    // The two-point constructor includes both corners, hence the minus 1: left 100 and right 400
    // give width 300.
    const wxRect stored(wxPoint(record[kLeft], record[kTop]),
                        wxPoint(record[kRight] - 1, record[kBottom] - 1));
    const wxRect current = window->GetRect();
    // A record of another size is still valid, so the result is true though the window stays put.
    if (stored.width != current.width || stored.height != current.height)
        return true;
    const wxRect screens = AllScreens();
    if (stored.GetLeft() < screens.GetRight() + 1 && stored.GetRight() + 1 > screens.GetLeft() &&
        stored.GetTop() < screens.GetBottom() + 1 && stored.GetBottom() + 1 > screens.GetTop())
        window->Move(stored.GetPosition());
    return true;
}

void PanelPlacement::Save(wxWindow* window, XpRegistry* key, const XpString& name)
{
    if (key == nullptr)
        return;
    const wxRect rect = window->GetRect();
    // Fields not set below stay zero.
    Record record{};
    record[0] = static_cast<int32_t>(kSize);
    record[kLeft] = rect.x;
    record[kTop] = rect.y;
    record[kRight] = rect.x + rect.width;
    record[kBottom] = rect.y + rect.height;
    key->SetBinary(name, record.data(), kSize);
}
