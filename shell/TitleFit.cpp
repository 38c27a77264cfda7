#include "shell/TitleFit.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

namespace
{

// The title bar's own icon, its buttons (close, maximise, minimise) and margins, which
// window managers draw at about this width; the title is measured in bold, as most
// of them show it.
constexpr int kTitleBarAllowance = 140;

} // namespace

void TitleFit::Widen(wxTopLevelWindow* window)
{
    if (window == nullptr || window->GetTitle().empty())
        return;
    wxClientDC dc(window);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.MakeBold();
    dc.SetFont(font);
    const int needed =
        dc.GetTextExtent(window->GetTitle()).GetWidth() + window->FromDIP(kTitleBarAllowance);
    wxSizer* sizer = window->GetSizer();
    if (sizer == nullptr || window->GetSize().GetWidth() >= needed)
        return;
    // Through the sizer, so that the window keeps the size hints it would have had.
    sizer->SetMinSize(wxSize(needed, -1));
    sizer->SetSizeHints(window);
}
