// The program trailmark: sets the locale once, then hands over to the application object.
#include <clocale>

#include <wx/app.h>
#include <wx/init.h>

#include "app/CMurexWinApp.h"

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "");
    wxApp::SetInstance(new CMurexWinApp());
    return wxEntry(argc, argv);
}
