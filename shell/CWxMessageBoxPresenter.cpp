#include "shell/CWxMessageBoxPresenter.h"

#include <algorithm>
#include <vector>

#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "shell/CWindowRegistry.h"
#include "shell/WxText.h"

namespace
{

long StyleOf(const MessageBoxRequest& request)
{
    long style = wxCENTRE;
    switch (request.buttons)
    {
    case MessageBoxButtons::Ok:
        style |= wxOK;
        break;
    case MessageBoxButtons::YesNo:
        style |= wxYES_NO;
        if (request.defaultButton == MessageBoxDefault::Second)
            style |= wxNO_DEFAULT;
        break;
    case MessageBoxButtons::OkCancel:
        style |= wxOK | wxCANCEL;
        if (request.defaultButton == MessageBoxDefault::Second)
            style |= wxCANCEL_DEFAULT;
        break;
    }
    switch (request.icon)
    {
    case MessageBoxIcon::Exclamation:
        style |= wxICON_WARNING;
        break;
    case MessageBoxIcon::Stop:
        style |= wxICON_ERROR;
        break;
    case MessageBoxIcon::Information:
        style |= wxICON_INFORMATION;
        break;
    }
    return style;
}

MessageBoxAnswer AnswerOf(int result)
{
    switch (result)
    {
    case wxID_YES:
        return MessageBoxAnswer::Yes;
    case wxID_NO:
        return MessageBoxAnswer::No;
    case wxID_OK:
        return MessageBoxAnswer::Ok;
    default:
        return MessageBoxAnswer::Cancel;
    }
}

// Where a line may be broken: after each space, and inside a path after each slash.
std::vector<wxString> Pieces(const wxString& line)
{
    std::vector<wxString> pieces;
    wxString piece;
    for (const wxUniChar ch : line)
    {
        piece += ch;
        if (ch == ' ' || ch == '/')
        {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// The generic box sets each line of its text on one line: a sentence that names a file
// would make it wider than the screen and cut it at the screen's edge. Lines are broken
// where they would pass `widthMax` in the font the box uses.
wxString WrapLines(const wxString& text, int widthMax)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    wxString wrapped;
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    for (size_t index = 0; index < lines.size(); ++index)
    {
        if (index > 0)
            wrapped += '\n';
        wxString line;
        for (const wxString& piece : Pieces(lines[index]))
        {
            const wxString longer = line + piece;
            if (!line.empty() && dc.GetTextExtent(wxString(longer).Trim()).x > widthMax)
            {
                wrapped += line.Trim() + '\n';
                line = piece;
            }
            else
            {
                line = longer;
            }
        }
        wrapped += line;
    }
    return wrapped;
}

} // namespace

wxString CWxMessageBoxPresenter::BoxText(const wxString& text)
{
    const int screen = wxDisplay(static_cast<unsigned>(0)).GetClientArea().width;
    return WrapLines(text, std::min(kTextWidth, screen / 2));
}

wxWindow* CWxMessageBoxPresenter::ResolveOwner(void* owner)
{
    // Owners are passed as the windows they are; one that has gone gives no parent.
    if (!CWindowRegistry::IsWindowAlive(owner))
        return nullptr;
    return static_cast<wxWindow*>(owner);
}

MessageBoxAnswer CWxMessageBoxPresenter::Present(const MessageBoxRequest& request)
{
    // GTK 3 message dialogs no longer show the icon of their kind; the generic dialog
    // draws it from the icon theme, so a warning looks like one.
    wxGenericMessageDialog dialog(ResolveOwner(request.owner), BoxText(WxText::ToWx(request.text)),
                                  WxText::ToWx(request.caption), StyleOf(request));
    // Escape and the close box answer a box without Cancel with its affirmative button
    // by default; a question is turned down by them, so nothing is lost by a slip.
    if (request.buttons == MessageBoxButtons::YesNo)
        dialog.SetEscapeId(wxID_NO);
    return AnswerOf(dialog.ShowModal());
}
