#include "shell/CResourceLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "foundation/XpPath.h"
#include "foundation/XpSpecialFolder.h"

namespace {

const wchar_t kFolderName[] = L"TrailmarkRes";

wxString TemplateName(int templateId)
{
    return wxString::Format("%d", templateId);
}

std::vector<std::filesystem::path> XrcFiles(const XpString& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    const std::filesystem::path root(XpStringA(folder).GetString());
    for (const auto& item : std::filesystem::directory_iterator(root, error)) {
        if (item.is_regular_file(error) && item.path().extension() == ".xrc")
            files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

wxXmlResource& Resources()
{
    static bool handlersReady = false;
    if (!handlersReady) {
        wxXmlResource::Get()->InitAllHandlers();
        handlersReady = true;
    }
    return *wxXmlResource::Get();
}

} // namespace

XpString CResourceLibrary::GetDefaultFolder()
{
    return XpPathCombine(XpGetSpecialFolderPath(false, XP_FOLDER_PROGRAM_FOLDER), XpString(kFolderName));
}

int CResourceLibrary::Load(const XpString& folder)
{
    wxXmlResource& resources = Resources();
    int loaded = 0;
    for (const std::filesystem::path& file : XrcFiles(folder)) {
        if (resources.LoadFile(wxFileName(wxString::FromUTF8(file.string()))))
            ++loaded;
    }
    return loaded;
}

bool CResourceLibrary::CreateDialog(wxDialog* dialog, wxWindow* parent, int templateId)
{
    return dialog != nullptr && Resources().LoadDialog(dialog, parent, TemplateName(templateId));
}

bool CResourceLibrary::CreatePanel(wxPanel* panel, wxWindow* parent, int templateId)
{
    return panel != nullptr && Resources().LoadPanel(panel, parent, TemplateName(templateId));
}

bool CResourceLibrary::HasTemplate(int templateId)
{
    return Resources().GetResourceNode(TemplateName(templateId)) != nullptr;
}
