#pragma once
// The system's special folders by kind number, and files that lie beside the running
// program. The user's folders are the XDG ones: the user-dirs file under
// $XDG_CONFIG_HOME (else ~/.config) names pictures, videos, music, documents and the
// desktop; where it does not, they are $HOME/Pictures, $HOME/Videos, $HOME/Music,
// $HOME/Documents and $HOME/Desktop. The environment is read on every call, so tests
// can point HOME and XDG_* at temporary folders. Every failure gives an empty text.

#include "foundation/XpString.h"

enum XpSpecialFolderKind
{
    XP_FOLDER_TEMP = 0, // $TMPDIR or /tmp, ending with '/'
    XP_FOLDER_PICTURES = 1,
    XP_FOLDER_VIDEOS = 2,
    XP_FOLDER_MUSIC = 3,
    XP_FOLDER_DOCUMENTS = 4,
    XP_FOLDER_DESKTOP = 5,
    XP_FOLDER_COMMON_PICTURES = 6, // no shared equivalents here: empty
    XP_FOLDER_COMMON_VIDEOS = 7,
    XP_FOLDER_COMMON_MUSIC = 8,
    XP_FOLDER_COMMON_DOCUMENTS = 9,
    XP_FOLDER_APPDATA = 10,        // $XDG_DATA_HOME, else ~/.local/share
    XP_FOLDER_PROGRAM_FOLDER = 11, // the running program's folder, ending with '/'
    XP_FOLDER_PROGRAM_PATH = 12,   // the running program file
    XP_FOLDER_PROFILE = 13,        // $HOME
    XP_FOLDER_COMMON_APPDATA = 14, // $TRAILMARK_COMMON_DATA, else /var/lib/trailmark
};

// The folder of the kind (without a trailing '/' unless said above); with create set,
// a missing folder is created with all its levels (not for kinds 11 and 12), and the
// result is empty when that fails.
XpString XpGetSpecialFolder(int kind, bool create);
XpString XpGetSpecialFolderPath(bool create, int kind);
// The path of `name` beside the running program when that is an existing file.
XpString XpFindFileBesideModule(const XpString& name);
