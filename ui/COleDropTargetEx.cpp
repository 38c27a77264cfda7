#include "ui/COleDropTargetEx.h"

#include <cstring>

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
        files_ = new wxFileDataObject();
        composite->Add(files_, !contents);
    }
    SetDataObject(composite);
}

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
    return GetMatchingPair() != wxDF_INVALID ? wxDragCopy : wxDragNone;
}

bool COleDropTargetEx::OnDrop(wxCoord, wxCoord)
{
    if (window_ == nullptr)
        return false;
    // The desktop hands over one format per drop, the first the data object matches in
    // the source's order; narrowing the data object makes the contents list win.
    UseFormats(true, false);
    if (GetMatchingPair() != wxDF_INVALID)
        return true;
    UseFormats(false, true);
    return GetMatchingPair() != wxDF_INVALID;
}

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
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
    {
        const std::wstring wide = XpUtf16::DecodeLE(data + 2, (size - 2) & ~size_t(1));
        *text = XpString(wide.c_str());
    }
    else
    {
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
    if (files_ != nullptr && received == files_->GetFormat())
    {
        std::vector<XpString> paths;
        for (const wxString& name : files_->GetFilenames())
            if (!name.empty())
                paths.emplace_back(name.wc_str());
        if (paths.empty())
            return false;
        return CWindowRegistry::RunOnUi(window_,
                                        [receiver, paths] { receiver->OnDropFiles(paths); });
    }
    return false;
}
