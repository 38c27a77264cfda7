/*
 * Loads XRC window templates into the toolkit's one shared resource object and builds dialogs and
 * panels from them by number. Each use goes through Resources(), which readies the handlers first.
 * Load has to run before a template can be found.
 */
#include "shell/CResourceLibrary.h"

#include <vector>

#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "foundation/XpDir.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "foundation/XpSpecialFolder.h"

namespace
{

const wchar_t kFolderName[] = L"TrailmarkRes";

wxString TemplateName(int templateId)
{
    // The decimal text must equal the XRC object's name: 101 looks for "101".
    return wxString::Format("%d", templateId);
}

std::vector<XpString> XrcFiles(const XpString& folder)
{
    std::vector<XpString> files;
    for (const XpString& item : XpListFolderPaths(folder))
    {
        if (XpPathGetExtension(item) == L".xrc" && XpGetPathStatus(item).IsFile())
            files.push_back(item);
    }
    return files;
}

wxXmlResource& Resources()
{
    static bool handlersReady = false;
    // InitAllHandlers adds a new set of handlers at every call, so it must run just once.
    if (!handlersReady)
    {
        wxXmlResource::Get()->InitAllHandlers();
        handlersReady = true;
    }
    return *wxXmlResource::Get();
}

} // namespace

XpString CResourceLibrary::GetDefaultFolder()
{
    return XpPathCombine(XpGetSpecialFolderPath(false, XP_FOLDER_PROGRAM_FOLDER),
                         XpString(kFolderName));
}

int CResourceLibrary::Load(const XpString& folder)
{
    wxXmlResource& resources = Resources();
    int loaded = 0;
    for (const XpString& file : XrcFiles(folder))
    {
        // A file that fails to load is left out of the count and the others still load.
        if (resources.LoadFile(wxFileName(wxString(file.GetString()))))
            ++loaded;
    }
    return loaded;
}

bool CResourceLibrary::CreateDialog(wxDialog* dialog, wxWindow* parent, int templateId)
{
    // The toolkit creates the window inside the given object, so the dialog must be constructed
    // but not yet created.
    return dialog != nullptr && Resources().LoadDialog(dialog, parent, TemplateName(templateId));
}

bool CResourceLibrary::CreatePanel(wxPanel* panel, wxWindow* parent, int templateId)
{
    return panel != nullptr && Resources().LoadPanel(panel, parent, TemplateName(templateId));
}

bool CResourceLibrary::HasTemplate(int templateId)
{
    // Finds the template without building a window; it does not tell a dialog from a panel.
    return Resources().GetResourceNode(TemplateName(templateId)) != nullptr;
}
