/*
 * Runs the system's file dialog until the user cancels or makes an acceptable choice, and hands
 * the result out path by path. DoModal gets the chosen paths from RunNative, checks the first with
 * CheckChosenName and lets Accept pack them into buffer_. Callers then walk that buffer with
 * GetNextPathName, starting at its first character, until their position becomes null. The
 * position points into buffer_, so a further DoModal makes an old one stale.
 */
#include "ui/DlgFileOpenSave.h"

#include <wx/arrstr.h>
#include <wx/filedlg.h>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "shell/CMessageQueue.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/RecentFilings.h"

namespace
{

bool EndsWithSeparator(const XpString& folder)
{
    const int length = folder.GetLength();
    const wchar_t last = length > 0 ? folder.GetString()[length - 1] : L'\0';
    return last == L'/' || last == L'\\';
}

// Adds a slash only where the folder has no separator at its end, so "/" and "a.jpg" give
// "/a.jpg". An empty folder also gives "/a.jpg".
XpString Join(const XpString& folder, const XpString& name)
{
    XpString path = folder;
    if (!EndsWithSeparator(path))
        path += L"/";
    path += name;
    return path;
}

} // namespace

DlgFileOpenSave::DlgFileOpenSave(bool open, const XpString& defaultExtension,
                                 const XpString& fileName, int flags, const XpString& filter,
                                 wxWindow* parent)
    : open_(open), defaultExtension_(defaultExtension), fileName_(fileName), flags_(flags),
      filter_(filter), parent_(parent), buffer_(2, L'\0')
{
}

// Cuts the closing bars, as in "JPEG|*.jpg||", which becomes "JPEG|*.jpg"; wxFileDialog expects
// plain pairs of description and pattern.
XpString DlgFileOpenSave::ToDialogFilter(const XpString& filter)
{
    XpString result = filter;
    while (result.GetLength() > 0 && result.GetString()[result.GetLength() - 1] == L'|')
        result = result.Left(result.GetLength() - 1);
    return result;
}

// One name is stored as a full path, several as the folder followed by the bare names; an extra
// terminator ends the list. "/p" with "a.jpg" and "b.jpg" becomes "/p", "a.jpg", "b.jpg" and an
// empty string, each closed by a null character.
std::vector<wchar_t> DlgFileOpenSave::MakeBuffer(const XpString& folder,
                                                 const std::vector<XpString>& names)
{
    std::vector<wchar_t> buffer;
    auto append = [&buffer](const XpString& text)
    {
        buffer.insert(buffer.end(), text.GetString(), text.GetString() + text.GetLength());
        buffer.push_back(L'\0');
    };
    if (names.size() == 1)
    {
        append(Join(folder, names.front()));
    }
    else
    {
        append(folder);
        for (const XpString& name : names)
            append(name);
    }
    buffer.push_back(L'\0');
    return buffer;
}

XpString DlgFileOpenSave::NextPathName(const wchar_t* buffer, bool multiSelect,
                                       const wchar_t*& position)
{
    if (position == nullptr || buffer == nullptr)
        return XpString();
    const XpString folder(buffer);
    if (position == buffer)
    {
        // For "/p", "a.jpg", "b.jpg" the first name starts at offset 3. An empty string here means
        // the first entry is already the full path, even with multiple selection allowed.
        const wchar_t* next = buffer + folder.GetLength() + 1;
        if (!multiSelect || *next == L'\0')
        {
            position = nullptr;
            return folder;
        }
        position = next;
    }
    const XpString name(position);
    // Steps over the name and its terminator: from offset 3 to 9 for "a.jpg", then to 15 after
    // "b.jpg", where the closing null ends the walk.
    position += name.GetLength() + 1;
    if (*position == L'\0')
        position = nullptr;
    return Join(folder, name);
}

XpString DlgFileOpenSave::GetNextPathName(const wchar_t*& position) const
{
    return NextPathName(buffer_.data(), (flags_ & kFileAllowMultiSelect) != 0, position);
}

XpString DlgFileOpenSave::CheckChosenName(const XpString& path, const XpString& excludedPath)
{
    // Without a path to avoid none of the checks below apply, not even the one on length.
    if (excludedPath.IsEmpty())
        return XpString();
    // Nothing stores a copy's path: the system's own limits on a path and on each name
    // in it decide.
    const XpPathStatus status = XpGetPathStatus(path);
    if (status.failure == XpPathStatus::Failure::NameTooLong)
        return XfGetString(L"Errors/File/TooLongFileName");
    // Tested before the existence check, since a file that is there would otherwise get the more
    // general message. Below, any status but "not found" counts as taken.
    if (path == excludedPath)
        return XfGetString(L"Errors/Normal/005SpecifySameFile");
    if (status.failure != XpPathStatus::Failure::NotFound)
        return XfFormatString(L"Errors/Normal/015FileAlreadyExists", path);
    return XpString();
}

namespace
{

DlgFileOpenSave::Chooser& ProgramChooser()
{
    // One chooser shared by all dialogs, empty until a test sets it.
    static DlgFileOpenSave::Chooser chooser;
    return chooser;
}

} // namespace

void DlgFileOpenSave::SetProgramChooserForTest(Chooser chooser)
{
    ProgramChooser() = std::move(chooser);
}

std::vector<XpString> DlgFileOpenSave::RunNative(const XpString& folder, const XpString& name)
{
    // The dialog's own chooser goes before the program-wide one. Either result is returned as it
    // is, without the default extension; an empty list means cancelled.
    if (chooser_)
        return chooser_(folder, name);
    if (ProgramChooser())
        return ProgramChooser()(folder, name);
    long style = open_ ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE;
    if (open_ && (flags_ & kFileAllowMultiSelect) != 0)
        style |= wxFD_MULTIPLE;
    // A save with a path to avoid refuses existing names itself.
    if (!open_ && (flags_ & kFileOverwritePrompt) != 0 && excludedPath_.IsEmpty())
        style |= wxFD_OVERWRITE_PROMPT;
    wxFileDialog dialog(parent_, WxText::ToWx(caption_), WxText::ToWx(folder), WxText::ToWx(name),
                        WxText::ToWx(ToDialogFilter(filter_)), style);
    // Thousands of chosen pictures must not be filed one by one in the recently-used list
    // on the UI thread while they are being added.
    const RecentFilings filings(dialog.GetHandle());
    if (dialog.ShowModal() != wxID_OK)
        return {};
    wxArrayString paths;
    dialog.GetPaths(paths);
    std::vector<XpString> chosen;
    for (const wxString& path : paths)
    {
        XpString text = WxText::FromWx(path);
        // Only a save gets the extension, and only when the name has none: "trip" with "kml"
        // becomes "trip.kml".
        if (!open_ && !defaultExtension_.IsEmpty() && XpPathGetExtension(text).IsEmpty())
        {
            text += L".";
            text += defaultExtension_;
        }
        chosen.push_back(text);
    }
    return chosen;
}

bool DlgFileOpenSave::Accept(const std::vector<XpString>& chosen)
{
    std::vector<XpString> names;
    // The first path supplies the folder for all names, so the paths must share one folder and the
    // list must not be empty.
    XpString folder = XpPathGetFolder(chosen.front());
    for (const XpString& path : chosen)
        names.push_back(XpPathGetFileName(path));
    if (folder.IsEmpty())
        folder = L"/";
    buffer_ = MakeBuffer(XpPathNormalizeFolder(folder), names);
    return true;
}

int DlgFileOpenSave::DoModal()
{
    XpString folder = initialFolder_;
    XpString name = fileName_;
    for (;;)
    {
        const std::vector<XpString> chosen = RunNative(folder, name);
        if (chosen.empty())
            return kFileDialogCancel;
        const XpString refusal = CheckChosenName(chosen.front(), excludedPath_);
        if (refusal.IsEmpty() && Accept(chosen))
            return kFileDialogOk;
        CMessageQueue::ShowBox(parent_, refusal, MessageBoxButtons::Ok,
                               MessageBoxIcon::Exclamation);
        // After a refusal the dialog opens again at the refused folder and name, so the user can
        // correct the entry instead of starting over.
        folder = XpPathGetFolder(chosen.front());
        name = XpPathGetFileName(chosen.front());
    }
}
