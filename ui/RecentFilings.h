#pragma once
// The toolkit's file dialog files every chosen file in the user's recently-used list, each
// on its own: a look at the file on a worker, then, back on the UI thread, the filing,
// with the whole list written out after every 250 of them and read in again. For tens of
// thousands of chosen pictures that work held the UI thread for many seconds while the
// add of those pictures ran, and the window did not paint (the list keeps only its last
// thousand entries anyway). For a selection that large, the dialog's own filings are set
// aside before they reach the UI thread and dropped there; the first of the chosen files
// are filed directly instead, in one write. Smaller selections are filed by the dialog as
// usual, and the list stays the user's for every other program. UI thread only.

class RecentFilings
{
public:
    // `dialog` is the toolkit's file chooser dialog (a GtkFileChooserDialog*), shown
    // modally while this object lives.
    explicit RecentFilings(void* dialog);
    ~RecentFilings();
    RecentFilings(const RecentFilings&) = delete;
    RecentFilings& operator=(const RecentFilings&) = delete;

    // Above this many chosen files the dialog's filings are set aside.
    static constexpr unsigned kLargeSelection = 250;
    // How many of a large selection are filed directly.
    static constexpr unsigned kFiledDirectly = 100;

private:
    void* dialog_;
    unsigned long hook_ = 0;
    unsigned long handler_ = 0;
};
