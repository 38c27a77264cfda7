#include "shell/CWxMessageBoxPresenter.h"

#include <wx/msgdlg.h>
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

} // namespace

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
    wxGenericMessageDialog dialog(ResolveOwner(request.owner), WxText::ToWx(request.text),
                                  WxText::ToWx(request.caption), StyleOf(request));
    return AnswerOf(dialog.ShowModal());
}
