#pragma once
// Fills LayoutMetrics 0-22 from the main window as its template laid it out: the client
// size, then the margins of the header, footer, placeholders and splitter that the
// resize handlers keep. A missing control leaves its entries as they were.
class wxWindow;

void CaptureMainDialogLayout(wxWindow* dialog);
