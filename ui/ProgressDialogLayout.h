#pragma once
// The layout shared by the progress dialogs of saving and of removing contents: a
// caption line (1075), a right-aligned "done / total" counter (1076) and a bar (1077,
// 0 to 100). Built in code; the dialog has no system menu and no close box, so the
// user cannot end it while its worker runs.
#include "foundation/XpString.h"

class wxDialog;
class wxWindow;

constexpr int kProgressCaptionId = 1075;
constexpr int kProgressCounterId = 1076;
constexpr int kProgressBarId = 1077;

// Creates the window and its three controls; the title is the application's name.
bool CreateProgressDialog(wxDialog* dialog, wxWindow* parent, const XpString& caption);

// "StringFormat/NumPerNum" with (done, total) and the bar at done * 100 / total (0 for
// a total of 0 or less, at most 100).
void SetProgressCounter(wxDialog* dialog, int done, int total);
int ProgressPercent(int done, int total);

// Swallows Enter, Escape and the close command of a dialog that ends only by itself.
void MakeUncancellable(wxDialog* dialog);
