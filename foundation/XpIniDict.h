#pragma once
#include <map>
#include <memory>
#include <string>

#include "foundation/XpIniElement.h"

// Clipboard access for the text form of a dict. Without one installed the clipboard
// operations fail with XP_E_GENERIC; the program installs none today, only tests do.
class IXpIniClipboard
{
public:
    virtual ~IXpIniClipboard() = default;
    // The text held under the format; false when the clipboard does not offer it.
    virtual bool GetText(const XpString& format, XpString* text) = 0;
    // Replaces the clipboard's content with the text under the format.
    virtual bool SetText(const XpString& format, const XpString& text) = 0;
};

// A keyed map of owned nodes, ordered by comparing the keys' UTF-16 code units (upper
// case before lower case); read from and written to XML property lists.
class XpIniDict : public XpIniElement
{
public:
    XpIniDict() = default;
    ~XpIniDict() override;

    // A heap dict that Release deletes; null when memory runs out.
    static XpIniDict* Create();
    // Deletes a dict made by Create; does nothing for one that lives elsewhere.
    static void Release(XpIniDict* dict);
    // Process-wide, as the clipboard is: one for every dict.
    static void SetClipboard(IXpIniClipboard* clipboard);

    int GetKind() const override { return XP_INI_DICT; }
    int GetCount() const override { return static_cast<int>(entries_.size()); }
    XpIniElement* GetElement(const XpString& path) override;
    XpError RemoveElement(const XpString& path) override;
    XpError AddElement(const XpString& path, int kind, XpIniInit init = {}) override;
    XpError LoadFile(const XpString& path) override;
    XpError SaveFile(const XpString& path) override;

    virtual XpError PasteFromClipboard(const XpString& format);
    virtual XpError CopyToClipboard(const XpString& format);
    virtual XpError LoadText(const XpString& text);
    virtual XpError SaveText(XpString* text);
    // The node of the index-th entry in key order.
    virtual XpIniElement* GetValueAt(int index);

    // The key of the index-th entry (for writers that walk the dict in order).
    XpString GetKeyAt(int index) const;
    void RemoveAll();

private:
    struct Utf16Less
    {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    XpIniElement* Find(const XpString& key);

    std::map<std::wstring, std::unique_ptr<XpIniElement>, Utf16Less> entries_;
    bool owned_ = false;
};
