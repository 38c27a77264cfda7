#pragma once
// The drop target of the image list and the content pane. It takes a contents list of the
// family's photo browser (the format "ContentInfoXML", UTF-8 XML text here) or files from
// the desktop (a URI list, "text/uri-list", as file managers send it), always as a copy,
// and hands the dropped data to its receiver as posted work on the UI thread, so the
// adding happens after the drop has returned. A contents list wins when the source offers
// both.
//
// The dropped bytes are outside input: they are copied and decoded before they leave the
// drop call, and a payload too large to be a contents list or a URI list is refused.

#include <cstddef>
#include <vector>

#include <wx/dnd.h>

#include "foundation/XpString.h"

class wxCustomDataObject;

class IDropReceiver
{
public:
    virtual ~IDropReceiver() = default;
    virtual void OnDropContents(const XpString& contentsListXml) = 0;
    virtual void OnDropFiles(const std::vector<XpString>& paths) = 0;
};

class COleDropTargetEx : public wxDropTarget
{
public:
    // Largest contents list or URI list taken from a drop.
    static constexpr size_t kMaxContentsListBytes = 16u << 20;

    // window: the registered window (CWindowRegistry) the work is posted to; receiver:
    // normally the window itself, called only while that window is live.
    COleDropTargetEx(wxWindow* window, IDropReceiver* receiver);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

    // Posts what the data object received to the receiver; false when it holds nothing
    // usable. Separate from OnData so it can run without a desktop drag.
    bool HandOver();
    // Accepts both formats again (as at the start of every drag).
    void AcceptBothFormats() { UseFormats(true, true); }

    static wxDataFormat ContentsListFormat();
    static wxDataFormat UriListFormat();
    // UTF-8 (or UTF-16 with its byte-order mark) to text, cut at the first NUL; false
    // for an empty or oversized payload.
    static bool DecodeContentsList(const void* bytes, size_t size, XpString* text);
    // The local files of a URI list: one URI a line, "#" lines are comments, only file
    // URIs without a host or with "localhost". Percent escapes give the name's bytes,
    // which need not be UTF-8 (such bytes keep their escaped form in the path). A line
    // with a broken escape or a NUL is skipped. False when no file is left.
    static bool DecodeUriList(const void* bytes, size_t size, std::vector<XpString>* paths);

private:
    void UseFormats(bool contents, bool files);
    // Whether the dragged data offers a format of the current data object.
    bool OffersFormat();
    void BringMainWindowForward();

    wxWindow* window_;
    IDropReceiver* receiver_;
    wxCustomDataObject* contents_ = nullptr;
    wxCustomDataObject* files_ = nullptr;
};
