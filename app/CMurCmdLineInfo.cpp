/*
 * Turns the program's arguments into flags, a list of files, a drive and a parent window handle. A
 * switch only records that it was seen; a plain parameter is then offered to the input list, the
 * drive and the parent window in that order, and becomes a file when none takes it. Values are
 * thus matched by state, not by adjacency: in "-drive -input A B", A becomes the input list and B
 * the drive. Files selected in an input list join the plainly named ones in files_.
 */
#include "app/CMurCmdLineInfo.h"

#include "app/StartupFileFlags.h"
#include "foundation/XpFileOperation.h"
#include "media/KfContentInfoXML.h"

namespace {

const wchar_t kInput[] = L"input";
const wchar_t kDrive[] = L"drive";
const wchar_t kAutoImport[] = L"autoimport";
const wchar_t kRemoveGps[] = L"RemoveGPS";
const wchar_t kParentWindow[] = L"parentwindow";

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
    // The count is asked for only after a successful load. Zero groups still passes, so an empty
    // list is accepted as a list.
    return list.LoadFile(path) == XP_S_OK && list.GetGroupCount() >= 0;
}

void AppendSelected(KfContentInfoXML& list, std::vector<XpString>& files)
{
    const int groups = list.GetGroupCount();
    for (int g = 0; g < groups; ++g) {
        XpIniElement* group = list.GetGroup(g);
        const int entries = KfContentInfoXML::GetContentsCount(group);
        for (int e = 0; e < entries; ++e) {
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
        arguments.push_back(XpString(XpStringA(argv[i])));
    ParseCommandLine(arguments);
}

void CMurCmdLineInfo::ParseCommandLine(const std::vector<XpString>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        XpString name;
        const bool isSwitch = SplitSwitch(arguments[i], &name);
        ParseParam(isSwitch ? name : arguments[i], isSwitch, i + 1 == arguments.size());
    }
}

bool CMurCmdLineInfo::SplitSwitch(const XpString& argument, XpString* name)
{
    if (argument.IsEmpty() || argument[0] != L'-')
        return false;
    // Both "-input" and "--input" give "input". A lone "-" gives an empty name, which matches no
    // switch and is dropped.
    const int skip = argument.GetLength() >= 2 && argument[1] == L'-' ? 2 : 1;
    *name = argument.Mid(skip);
    return true;
}

// Reads hex with or without a prefix: "0x1A" gives 1 * 16 + 10 = 26, and "10" gives 16. Empty
// text, a bare "0x" or a single character that is no hex digit makes the whole result 0.
uintptr_t CMurCmdLineInfo::ParseWindowHandle(const XpString& text)
{
    int start = 0;
    if (text.GetLength() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        start = 2;
    // Two digits per byte is the most a uintptr_t holds, so the loop below cannot overflow.
    if (start >= text.GetLength() || text.GetLength() - start > int(sizeof(uintptr_t) * 2))
        return 0;
    uintptr_t value = 0;
    for (int i = start; i < text.GetLength(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return 0;
        value = value * 16 + uintptr_t(digit);
    }
    return value;
}

void CMurCmdLineInfo::ParseParam(const XpString& param, bool isSwitch, bool isLast)
{
    (void)isLast;
    if (isSwitch) {
        OnSwitch(param);
        return;
    }
    if (TakeInputList(param) || TakeDrive(param) || TakeParentWindow(param))
        return;
    AddFile(param);
}

// Names match in any letter case; an unknown switch is ignored.
void CMurCmdLineInfo::OnSwitch(const XpString& name)
{
    if (name.CompareNoCase(kInput) == 0) {
        input_ = true;
        StartupFileFlags |= kStartupFilesNamed;
    } else if (name.CompareNoCase(kDrive) == 0) {
        driveGiven_ = true;
    } else if (name.CompareNoCase(kAutoImport) == 0) {
        autoImport_ = true;
    } else if (name.CompareNoCase(kRemoveGps) == 0) {
        removeGps_ = true;
    } else if (name.CompareNoCase(kParentWindow) == 0) {
        parentWindowGiven_ = true;
    }
}

bool CMurCmdLineInfo::TakeInputList(const XpString& param)
{
    if (!input_ || !inputListPath_.IsEmpty())
        return false;
    // The path stays set even when the file proves to be no list, so the next plain parameter goes
    // on to the other takers.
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
    if (!parentWindowGiven_ || parentWindow_ != 0)
        return false;
    // Zero doubles as "not given yet": text that does not parse is still used up, but the slot
    // stays open.
    parentWindow_ = ParseWindowHandle(param);
    return true;
}

void CMurCmdLineInfo::AddFile(const XpString& param)
{
    StartupFileFlags |= kStartupFilesNamed;
    files_.push_back(param);
}

// The list is a hand-off file that the starting program leaves for us to remove; a
// parameter that is not such a list (a mistyped picture name) is never deleted.
void CMurCmdLineInfo::ConsumeInputList()
{
    KfContentInfoXML list;
    if (!LoadContentsList(list, inputListPath_))
        return;
    // The paths are copied out before the file that holds them goes.
    AppendSelected(list, files_);
    XpDeletePathWithProgress(inputListPath_, false, false, nullptr);
}

// Reads the list without deleting it, and adds to files_ without clearing it first.
void CMurCmdLineInfo::ReadSelectedFiles()
{
    KfContentInfoXML list;
    if (LoadContentsList(list, inputListPath_))
        AppendSelected(list, files_);
}
