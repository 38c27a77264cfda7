#pragma once
// What the image list asks of the pane and the windows around it: the add-files progress,
// the detail dialog, the import question, the main window's enabling and focus, and the
// pane's own list-shown switch and removal command. All calls come on the UI thread.

#include <vector>

#include "foundation/XpString.h"

class IContentProvider;
class ThumbnailMonitorSet;

class IImageListHost
{
public:
    virtual ~IImageListHost() = default;
    // Adds the files with progress (returns when the add has been reported).
    virtual void AddFiles(IContentProvider* provider, const std::vector<XpString>& files) = 0;
    // The list is shown (true) or has become empty (false).
    virtual void OnListShown(bool shown) = 0;
    // Runs the detail dialog for the row modally; its result (20: remove the content).
    virtual int RunDetailDialog(int row, IContentProvider* provider,
                                ThumbnailMonitorSet* monitors) = 0;
    virtual void RemoveSelectedContents() = 0;
    // Disables (false) or enables (true) the panes of the main window.
    virtual void EnableMainWindow(bool enable) = 0;
    // Moves the keyboard focus on from the content pane.
    virtual void MoveFocusForward() = 0;
    // Opens the question whether to import logs for pictures without a position.
    virtual void AskImportLogs() = 0;
};
