#pragma once
// The program's help: an HTML page in the folder "help" beside the program, opened in the
// user's web browser. The opening goes through one replaceable function, so tests see the
// request instead of a browser.
#include <functional>

#include "foundation/XpString.h"

class CApplicationHelp
{
public:
    using Opener = std::function<bool(const XpString& path)>;

    // The program folder's "help/950_00.html".
    static XpString DefaultPath();
    // The page the help command opens (the default until set at start-up).
    static XpString GetPath();
    static void SetPath(const XpString& path);
    // Opens the help page; false when the page is missing or could not be opened.
    static bool Show();
    // Replaces the opener (null restores the browser). Stays process-wide: the help is one
    // per program, reached from the main window's command with no object to carry it.
    static void SetOpener(Opener opener);
};
