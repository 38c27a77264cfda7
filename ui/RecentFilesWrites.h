#pragma once
// The toolkit's file dialog files every chosen file in the user's recently-used list
// (shared with the user's other programs). Each file is filed on its own, and the list
// is written out whole after every 250 of them: an add of tens of thousands of pictures
// rewrote the growing list hundreds of times on the UI thread and kept the window from
// painting for many seconds. While this program runs, the list's writes are held back
// until the filings have stopped for a moment and then made once; nothing filed is
// dropped. UI thread only.

// Takes over the list's writes for the rest of the process (idempotent).
void HoldRecentFilesWrites();
// Makes a write that is being held back now (at the end of the program).
void FlushRecentFilesWrites();
// Whether a write is being held back.
bool IsRecentFilesWritePending();
