/*
 * Turns the start parameters into flags, a file list, a drive and a window handle. A switch only
 * sets a flag; a later plain parameter is offered to the input list, the drive and the parent
 * window in turn, and becomes a file when none takes it. An input list is read during parsing,
 * while its removal waits for DeleteInputList. The global StartupFileFlags is marked as soon as a
 * file or "input" is named. ProgramArguments works beforehand, on raw arguments that
 * KeepSystemArguments must have stored.
 */
#include "shell/CMurCmdLineInfo.h"

#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpUtf8.h"
#include "media/KfContentInfoXML.h"
#include "shell/StartupFileFlags.h"

namespace
{

const wchar_t kInput[] = L"input";
const wchar_t kDrive[] = L"drive";
const wchar_t kAutoImport[] = L"autoimport";
const wchar_t kRemoveGps[] = L"RemoveGPS";
const wchar_t kParentWindow[] = L"parentwindow";

// Gives 12 for 'c' or 'C'; -1 marks a character that is no hexadecimal digit and makes
// ParseWindowHandle reject the whole text.
int HexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

// Loads the list; true only when the file is a contents list (it has a group list).
bool LoadContentsList(KfContentInfoXML& list, const XpString& path)
{
    // A count of 0 passes, so a list without groups still counts as a contents list.
    return list.LoadFile(path) == XP_S_OK && list.GetGroupCount() >= 0;
}

void AppendSelected(KfContentInfoXML& list, std::vector<XpString>& files)
{
    const int groups = list.GetGroupCount();
    for (int g = 0; g < groups; ++g)
    {
        XpIniElement* group = list.GetGroup(g);
        const int entries = KfContentInfoXML::GetContentsCount(group);
        for (int e = 0; e < entries; ++e)
        {
            XpIniElement* entry = KfContentInfoXML::GetContents(group, e);
            if (entry == nullptr || !KfContentInfoXML::IsSelected(entry))
                continue;
            XpString path;
            KfContentInfoXML::GetFiles(entry, 0, &path);
            files.push_back(path);
        }
    }
}

} // namespace

void CMurCmdLineInfo::ParseCommandLine(int argc, const char* const* argv)
{
    std::vector<XpString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(XpFileSys::FromNative(argv[i]));
    ParseCommandLine(arguments);
}

void CMurCmdLineInfo::ParseCommandLine(const std::vector<XpString>& arguments)
{
    bool switchesEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const XpString& argument = arguments[i];
        const bool isLast = i + 1 == arguments.size();
        // This test comes before the RemoveGPS one, so the first "--" is dropped even among the
        // files to clean; a second "--" is treated as a file there.
        if (!switchesEnded && argument == XpString(L"--"))
        {
            switchesEnded = true;
            continue;
        }
        // After "RemoveGPS" the rest is the files to clean, whatever they are called
        // (a shell pattern expands to names like "-input" too).
        if (removeGps_)
        {
            AddFile(argument);
            continue;
        }
        XpString name;
        bool isSwitch = !switchesEnded && SplitSwitch(argument, &name);
        // Known names win over files: "-input" stays a switch even if such a file exists, while
        // "-holiday.jpg" becomes a file if it is found, and keeps its dash.
        if (isSwitch && !IsKnownSwitch(name) && XpFileOperation::FindFile(argument))
            isSwitch = false;
        ParseParam(isSwitch ? name : argument, isSwitch, isLast);
    }
}

bool CMurCmdLineInfo::IsKnownSwitch(const XpString& name)
{
    for (const wchar_t* known : {kInput, kDrive, kAutoImport, kRemoveGps, kParentWindow})
        if (name.CompareNoCase(known) == 0)
            return true;
    return false;
}

std::vector<XpString> CMurCmdLineInfo::ProgramArguments(const std::vector<std::string>& system,
                                                        const std::vector<XpString>& toolkit)
{
    std::vector<XpString> arguments;
    size_t next = 0;
    for (const std::string& raw : system)
    {
        const XpString decoded = XpFileSys::FromNative(raw.c_str());
        if (next < toolkit.size() && toolkit[next] == decoded)
        {
            arguments.push_back(decoded);
            ++next;
        }
        else if (!IsText(raw))
        {
            arguments.push_back(decoded); // the toolkit drops what is not text
        }
        // else: an option the toolkit took for itself
    }
    return arguments;
}

namespace
{
// The list is created at the first call, so it is ready however early main() stores its arguments.
std::vector<std::string>& KeptArguments()
{
    static std::vector<std::string> kept;
    return kept;
}
} // namespace

void CMurCmdLineInfo::KeepSystemArguments(int argc, const char* const* argv)
{
    // Skips the program name; with argc 0 both ends are argv and the list becomes empty.
    KeptArguments().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::vector<std::string>& CMurCmdLineInfo::SystemArguments()
{
    return KeptArguments();
}

bool CMurCmdLineInfo::IsText(const std::string& raw)
{
    for (size_t at = 0; at < raw.size();)
    {
        const size_t length = XpUtf8::ValidSequenceLength(raw.data() + at, raw.size() - at);
        // A length of 0 marks bytes that are not valid UTF-8; returning here also keeps the loop
        // from standing still. An empty string counts as text.
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

bool CMurCmdLineInfo::SplitSwitch(const XpString& argument, XpString* name)
{
    if (argument.IsEmpty() || argument[0] != L'-')
        return false;
    // Both "-drive" and "--drive" give "drive". A lone "-" is a switch with an empty name, which
    // OnSwitch ignores.
    const int skip = argument.GetLength() >= 2 && argument[1] == L'-' ? 2 : 1;
    *name = argument.Mid(skip);
    return true;
}

uintptr_t CMurCmdLineInfo::ParseWindowHandle(const XpString& text)
{
    int start = 0;
    if (text.GetLength() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        start = 2;
    // Two digits per byte is the most that fits, 16 for an 8-byte uintptr_t, so the sum below
    // cannot overflow. Empty text ends here too.
    if (start >= text.GetLength() || text.GetLength() - start > int(sizeof(uintptr_t) * 2))
        return 0;
    uintptr_t value = 0;
    for (int i = start; i < text.GetLength(); ++i)
    {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return 0;
        // "0x1F" gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + uintptr_t(digit);
    }
    return value;
}

void CMurCmdLineInfo::ParseParam(const XpString& param, bool isSwitch, bool isLast)
{
    (void)isLast;
    if (isSwitch)
    {
        OnSwitch(param);
        return;
    }
    // The order decides who gets what: after "-input -drive", the parameters "a b" make a the list
    // and b the drive, and a third one is a file.
    if (TakeInputList(param) || TakeDrive(param) || TakeParentWindow(param))
        return;
    AddFile(param);
}

void CMurCmdLineInfo::OnSwitch(const XpString& name)
{
    if (name.CompareNoCase(kInput) == 0)
    {
        input_ = true;
        StartupFileFlags |= kStartupFilesNamed;
    }
    else if (name.CompareNoCase(kDrive) == 0)
    {
        driveGiven_ = true;
    }
    else if (name.CompareNoCase(kAutoImport) == 0)
    {
        autoImport_ = true;
    }
    else if (name.CompareNoCase(kRemoveGps) == 0)
    {
        removeGps_ = true;
    }
    else if (name.CompareNoCase(kParentWindow) == 0)
    {
        parentWindowGiven_ = true;
    }
}

bool CMurCmdLineInfo::TakeInputList(const XpString& param)
{
    // The list is taken once; when the path is filled, later parameters pass on to the next taker.
    if (!input_ || !inputListPath_.IsEmpty())
        return false;
    inputListPath_ = param;
    ConsumeInputList();
    return true;
}

bool CMurCmdLineInfo::TakeDrive(const XpString& param)
{
    if (!driveGiven_ || !drive_.IsEmpty())
        return false;
    drive_ = param;
    return true;
}

bool CMurCmdLineInfo::TakeParentWindow(const XpString& param)
{
    // Text that reads as 0 is used up but leaves the handle unset, so the next plain parameter
    // that gets this far is tried as well.
    if (!parentWindowGiven_ || parentWindow_ != 0)
        return false;
    parentWindow_ = ParseWindowHandle(param);
    return true;
}

void CMurCmdLineInfo::AddFile(const XpString& param)
{
    StartupFileFlags |= kStartupFilesNamed;
    files_.push_back(param);
}

// The list is a hand-off file that the starting program leaves for us to remove once
// its pictures were taken over (DeleteInputList); a parameter that is not such a list
// (a mistyped picture name) is never deleted.
void CMurCmdLineInfo::ConsumeInputList()
{
    KfContentInfoXML list;
    if (!LoadContentsList(list, inputListPath_))
        return;
    AppendSelected(list, files_);
    // Set only after a successful read, since this flag is what lets DeleteInputList remove the
    // file.
    inputListRead_ = true;
}

void CMurCmdLineInfo::DeleteInputList()
{
    if (!inputListRead_)
        return;
    // Cleared before the removal, so a second call does nothing.
    inputListRead_ = false;
    XpDeletePathWithProgress(inputListPath_, false, false, nullptr);
}

// Reads the list again from its stored path and appends, so pictures already taken during parsing
// are added a second time. It leaves inputListRead_ alone and so never makes the file removable.
void CMurCmdLineInfo::ReadSelectedFiles()
{
    KfContentInfoXML list;
    if (LoadContentsList(list, inputListPath_))
        AppendSelected(list, files_);
}
