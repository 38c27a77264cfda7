#pragma once
// The program's window templates: XRC files in the folder "TrailmarkRes" beside the
// program, loaded once at start-up. Each template is an XRC object named by its template
// id ("101"), and each control inside one by its control id, so XRCID("1009") == 1009 and
// windows find their controls by the ids their code knows.
//
// A missing folder or file is not detected at load time: creating a window from a
// template that did not load fails then.
//
// The main window (101) is an XRC template, since its layout is measured from fixed
// positions. The other windows build their templates in code with sizers, under the same
// template and control ids: a sizer layout follows its texts, so a longer text or another
// theme's font never cuts a label.

#include "foundation/XpString.h"

class wxDialog;
class wxPanel;
class wxWindow;

// Template ids of the program's windows.
enum ResourceTemplateId : int
{
    kTemplateAbout = 100,
    kTemplateMain = 101,
    kTemplateLogManage = 102,
    kTemplateLogEdit = 103,
    kTemplateDetail = 104,
    kTemplateImport = 105,
    kTemplateOverwrite = 106,
    kTemplateDuplicateSave = 107,
    kTemplateNoGuarantee = 108,
    kTemplateNoGuaranteeAlternative = 109,
    kTemplateProgress = 110,
    kTemplateTimeZoneSetting = 111,
    kTemplateProgressImportLog = 112,
    kTemplateLogDeleteConfirm = 113,
    kTemplateTimeFinetune = 1098,
    kTemplateTimeZoneFinetune = 1099,
    kTemplateNoLog = 1125,
    kTemplateImportContent = 1126,
    kTemplateContentView = 1139,
    kTemplateLogView = 1141,
    kTemplateMapView = 1142,
};

class CResourceLibrary
{
public:
    // The folder beside the running program.
    static XpString GetDefaultFolder();
    // Loads every "*.xrc" of the folder, in name order; the number of files loaded.
    static int Load(const XpString& folder);
    static int Load() { return Load(GetDefaultFolder()); }

    // Creates a dialog or panel from its template into the object given; false when the
    // template is missing.
    static bool CreateDialog(wxDialog* dialog, wxWindow* parent, int templateId);
    static bool CreatePanel(wxPanel* panel, wxWindow* parent, int templateId);
    // True when the template has been loaded.
    static bool HasTemplate(int templateId);
};
