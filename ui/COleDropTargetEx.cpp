/*
 * Offers two formats through a composite data object, settles on one of them at the drop, decodes
 * the received bytes and posts the result to the receiver. A drag runs through OnEnter,
 * OnDragOver, OnDrop and OnData; OnDrop narrows the composite to one format, so OnEnter has to
 * widen it again for the next drag. UseFormats builds a new composite each time, and contents_ and
 * files_ point into the current one. HandOver reads the format and bytes received by that same
 * composite, so no UseFormats call may come between receiving and handing over.
 */
#include "ui/COleDropTargetEx.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/toplevel.h>

#include "foundation/XpUtf16.h"
#include "shell/CWindowRegistry.h"

COleDropTargetEx::COleDropTargetEx(wxWindow* window, IDropReceiver* receiver)
    : window_(window), receiver_(receiver)
{
    UseFormats(true, true);
}

wxDataFormat COleDropTargetEx::ContentsListFormat()
{
    return wxDataFormat(wxString("ContentInfoXML"));
}

wxDataFormat COleDropTargetEx::UriListFormat()
{
    // Taken as raw bytes: the toolkit's own file list drops names that are not UTF-8.
    return wxDataFormat(wxString("text/uri-list"));
}

// SetDataObject deletes the previous composite together with its parts, so both pointers are reset
// first; a format not in use stays null.
void COleDropTargetEx::UseFormats(bool contents, bool files)
{
    auto* composite = new wxDataObjectComposite();
    contents_ = nullptr;
    files_ = nullptr;
    // Added first: the preferred format of the composite.
    if (contents)
    {
        contents_ = new wxCustomDataObject(ContentsListFormat());
        composite->Add(contents_, true);
    }
    if (files)
    {
        files_ = new wxCustomDataObject(UriListFormat());
        // Preferred only when it is alone, so the composite has one preferred format.
        composite->Add(files_, !contents);
    }
    SetDataObject(composite);
}

// Undoes the narrowing of an earlier drop. The real verdict on the dragged data comes from
// OnDragOver.
wxDragResult COleDropTargetEx::OnEnter(wxCoord, wxCoord, wxDragResult)
{
    UseFormats(true, true);
    return wxDragNone;
}

wxDragResult COleDropTargetEx::OnDragOver(wxCoord, wxCoord, wxDragResult)
{
    // The keys are not looked at: a drop is always a copy.
    if (window_ == nullptr)
        return wxDragNone;
    return OffersFormat() ? wxDragCopy : wxDragNone;
}

bool COleDropTargetEx::OffersFormat()
{
    // No match is the empty native format; its type is not "invalid" but "private".
    return GetMatchingPair() != wxDataFormat();
}

bool COleDropTargetEx::OnDrop(wxCoord, wxCoord)
{
    if (window_ == nullptr)
        return false;
    // The desktop hands over one format per drop, the first the data object matches in
    // the source's order; narrowing the data object makes the contents list win.
    UseFormats(true, false);
    // On success the composite keeps only the contents list, so OnData can fetch nothing else.
    if (OffersFormat())
        return true;
    UseFormats(false, true);
    return OffersFormat();
}

// GetData fills the composite and must come before HandOver. A copy is reported once the work is
// posted, not once the receiver has done it.
wxDragResult COleDropTargetEx::OnData(wxCoord, wxCoord, wxDragResult)
{
    if (window_ == nullptr || !GetData())
        return wxDragNone;
    BringMainWindowForward();
    return HandOver() ? wxDragCopy : wxDragNone;
}

void COleDropTargetEx::BringMainWindowForward()
{
    // Window managers may refuse to raise a window; the drop goes on regardless.
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    // Without an application top window, the one around the drop window is raised instead.
    if (top == nullptr)
        top = wxGetTopLevelParent(window_);
    if (top != nullptr)
    {
        top->Raise();
        top->Update();
    }
}

bool COleDropTargetEx::DecodeContentsList(const void* bytes, size_t size, XpString* text)
{
    if (bytes == nullptr || size == 0 || size > kMaxContentsListBytes || text == nullptr)
        return false;
    const auto* data = static_cast<const unsigned char*>(bytes);
    // The two bytes of the mark are skipped and an odd last byte is dropped: a size of 9 leaves 7,
    // rounded down to 6 bytes or three UTF-16 units.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
    {
        const std::wstring wide = XpUtf16::DecodeLE(data + 2, (size - 2) & ~size_t(1));
        *text = XpString(wide.c_str());
    }
    else
    {
        // The payload need not end with a NUL, so the search is bounded by its size. The size
        // limit above also keeps the length within an int.
        const size_t length = strnlen(reinterpret_cast<const char*>(data), size);
        *text = XpString(XpStringA(reinterpret_cast<const char*>(data), static_cast<int>(length)));
    }
    return !text->IsEmpty();
}

bool COleDropTargetEx::HandOver()
{
    auto* composite = static_cast<wxDataObjectComposite*>(GetDataObject());
    if (composite == nullptr || receiver_ == nullptr)
        return false;
    // The posted work captures this copy and the decoded values, not the drop target, whose data
    // object the next drag replaces.
    IDropReceiver* receiver = receiver_;
    const wxDataFormat received = composite->GetReceivedFormat();
    if (contents_ != nullptr && received == ContentsListFormat())
    {
        XpString text;
        if (!DecodeContentsList(contents_->GetData(), contents_->GetSize(), &text))
            return false;
        return CWindowRegistry::RunOnUi(window_,
                                        [receiver, text] { receiver->OnDropContents(text); });
    }
    if (files_ != nullptr && received == UriListFormat())
    {
        std::vector<XpString> paths;
        if (!DecodeUriList(files_->GetData(), files_->GetSize(), &paths))
            return false;
        return CWindowRegistry::RunOnUi(window_,
                                        [receiver, paths] { receiver->OnDropFiles(paths); });
    }
    return false;
}

namespace
{

// Folds only the letters A to Z of the first text, independent of the locale; the second must
// already be lower case.
bool SameLetters(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char ch = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (ch != lowerCase[i])
            return false;
    }
    return true;
}

// The path of one file URI as bytes; false for another scheme, a remote host, a broken
// escape or a NUL.
bool FileUriPath(std::string_view uri, std::string* path)
{
    constexpr std::string_view kScheme = "file:";
    // substr shortens itself at the end, so a URI shorter than the scheme fails on its length.
    if (!SameLetters(uri.substr(0, kScheme.size()), kScheme))
        return false;
    uri.remove_prefix(kScheme.size());
    if (uri.substr(0, 2) == "//")
    {
        uri.remove_prefix(2);
        const size_t slash = uri.find('/');
        if (slash == std::string_view::npos)
            return false;
        const std::string_view host = uri.substr(0, slash);
        // A file on another machine cannot be opened here.
        if (!host.empty() && !SameLetters(host, "localhost"))
            return false;
        uri.remove_prefix(slash);
    }
    // Only absolute paths pass, which also lets "file:/a" through but not "file:a".
    if (uri.empty() || uri[0] != '/')
        return false;
    path->clear();
    for (size_t i = 0; i < uri.size(); ++i)
    {
        char ch = uri[i];
        if (ch == '%')
        {
            // Exactly two hex digits.
            unsigned char byte = 0;
            const char* digits = uri.data() + i + 1;
            // Both digits must lie inside the text and both must be consumed: "%20" gives the byte
            // 0x20, while "%4G" stops after one digit and is refused.
            if (i + 2 >= uri.size() ||
                std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2)
                return false;
            ch = static_cast<char>(byte);
            i += 2;
        }
        // Catches a plain NUL as well as an escaped one, either of which would cut the path short.
        if (ch == '\0')
            return false;
        path->push_back(ch);
    }
    return true;
}

} // namespace

bool COleDropTargetEx::DecodeUriList(const void* bytes, size_t size, std::vector<XpString>* paths)
{
    if (bytes == nullptr || size == 0 || size > kMaxContentsListBytes || paths == nullptr)
        return false;
    paths->clear();
    const std::string_view text(static_cast<const char*>(bytes), size);
    std::string path;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Strips the CR of a CR LF line end and any NULs appended to the data, so they do not
        // become part of the name.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.remove_suffix(1);
        // A line that cannot be used is passed over without spoiling the others. FileUriPath
        // clears the reused buffer before filling it.
        if (line.empty() || line[0] == '#' || !FileUriPath(line, &path))
            continue;
        paths->push_back(XpString(XpStringA(path.data(), static_cast<int>(path.size()))));
    }
    return !paths->empty();
}
