#pragma once
// The system's file dialog with two additions: the paths of a multi-selection are handed
// out one by one from a result buffer (the folder, then each name, NUL-separated), and a
// save given a path to avoid refuses a chosen name that is too long, equal to that path,
// or already present: the message is shown and the dialog opens again at that name.
#include <functional>
#include <vector>

#include "foundation/XpString.h"

class wxWindow;

// The flags the callers pass, bits of one word: ask before replacing a file, leave out
// the read-only choice, let several files be chosen.
constexpr int kFileOverwritePrompt = 0x00000002;
constexpr int kFileHideReadOnly = 0x00000004;
constexpr int kFileAllowMultiSelect = 0x00000200;

constexpr int kFileDialogOk = 1;
constexpr int kFileDialogCancel = 2;

class DlgFileOpenSave
{
public:
    // filter: "description|patterns|description|patterns" as the strings file holds it.
    DlgFileOpenSave(bool open, const XpString& defaultExtension, const XpString& fileName,
                    int flags, const XpString& filter, wxWindow* parent);

    void SetInitialFolder(const XpString& folder) { initialFolder_ = folder; }
    void SetCaption(const XpString& caption) { caption_ = caption; }
    void SetExcludedPath(const XpString& path) { excludedPath_ = path; }

    // kFileDialogOk with the result in the buffer, else kFileDialogCancel.
    int DoModal();

    // The start of the result: the folder, then (multi-selection) each name, each ended
    // by NUL, the list ended by a second NUL; a single choice is its full path.
    const wchar_t* GetFileBuffer() const { return buffer_.data(); }
    // From the buffer's start, the next chosen path; position becomes null after the last.
    XpString GetNextPathName(const wchar_t*& position) const;
    static XpString NextPathName(const wchar_t* buffer, bool multiSelect, const wchar_t*& position);

    // The refusal of a chosen save name: the message text, empty when the name is taken.
    static XpString CheckChosenName(const XpString& path, const XpString& excludedPath);
    // The filter text as the file dialog takes it (a trailing "||" dropped).
    static XpString ToDialogFilter(const XpString& filter);
    // The result buffer for a folder and the names chosen in it.
    static std::vector<wchar_t> MakeBuffer(const XpString& folder,
                                           const std::vector<XpString>& names);

    // Tests stand in for the native dialog: the chosen paths (empty: cancelled).
    using Chooser =
        std::function<std::vector<XpString>(const XpString& folder, const XpString& name)>;
    void SetChooserForTest(Chooser chooser) { chooser_ = std::move(chooser); }
    // Journey tests stand in for every file dialog the program opens; empty: the native
    // dialog again. UI thread only. A process-wide hook that stays: those dialogs are
    // opened deep inside the running program, where no chooser could be passed.
    static void SetProgramChooserForTest(Chooser chooser);

private:
    std::vector<XpString> RunNative(const XpString& folder, const XpString& name);
    bool Accept(const std::vector<XpString>& chosen);

    bool open_;
    XpString defaultExtension_;
    XpString fileName_;
    int flags_;
    XpString filter_;
    wxWindow* parent_;
    XpString initialFolder_;
    XpString caption_;
    XpString excludedPath_;
    std::vector<wchar_t> buffer_;
    Chooser chooser_;
};
