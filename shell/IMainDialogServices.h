#pragma once
// What the main window's panes need of the main dialog, so that a pane does not depend on
// the dialog's class. The dialog implements it and hands it to each pane at construction;
// every call comes on the UI thread.
//
// The dialog creates the panes as children of itself:
//   CMapFormView(dialog, 1142, services, connector)     view 0
//   CContentFormView(dialog, 1139, services)            view 1
//   CLogFormView(dialog, 1141, services)                view 2
// and then wires them: CMapFormView::SetProviders, CContentFormView::SetContentProvider,
// CLogFormView::SetLogManager / SetMainLoadFromGPS, and registers the map and log panes'
// IMapViewEvent with the map manager (the map pane does that itself in SetProviders).
class wxWindow;

class IMainDialogServices
{
public:
    virtual ~IMainDialogServices() = default;
    // The application's main window (the dialog); owner of message boxes.
    virtual wxWindow* GetMainWindow() = 0;
    // Hands the keyboard focus on from view `view` (0 map, 1 content, 2 log), forward or
    // backward (DlgMurexMain::MoveFocus).
    virtual void MoveFocus(int view, bool backward) = 0;
    // WM_APP+51: false disables the whole main window for a long operation, true enables
    // it again.
    virtual void EnableMainWindow(bool enable) = 0;
    // WM_APP+45: an import from the logger runs (true) or is over (false).
    virtual void SetImportRunning(bool running) = 0;
    // Whether the main window's save button (1009) is enabled.
    virtual bool IsSaveEnabled() = 0;
};
