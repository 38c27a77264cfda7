// The program trailmark: sets the locale once, then hands over to the application object.
#include <clocale>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "app/CMurexWinApp.h"
#include "shell/CMurCmdLineInfo.h"

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "");
    CMurexWinApp::PrepareEnvironment();
    // The toolkit drops (with a warning) every parameter that is not text, but a file
    // name may be any bytes: the program takes its parameters from the kept copy and
    // hands the toolkit only the text ones, for its own options.
    CMurCmdLineInfo::KeepSystemArguments(argc, argv);
    std::vector<char*> toolkit;
    for (int i = 0; i < argc; ++i)
        if (i == 0 || CMurCmdLineInfo::IsText(argv[i]))
            toolkit.push_back(argv[i]);
    int toolkitCount = static_cast<int>(toolkit.size());
    toolkit.push_back(nullptr);
    wxApp::SetInstance(new CMurexWinApp());
    return wxEntry(toolkitCount, toolkit.data());
}
