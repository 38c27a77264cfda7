#pragma once
// Reads the server's template file list ("TemplateFileList.xml") and the settings form
// of the same key/value documents. A document pairs each element whose name starts with
// "key" (in any case) with the element that ends right after it; element names, nesting
// and attributes beyond that do not matter. The document is parsed whole by pugixml
// (which resolves no DTD or external entity) and then walked in document order.

#include <cstdint>
#include <vector>

#include "foundation/XpString.h"
#include "wirelane/DownloadItem.h"

struct UpdateListInfo
{
    XpString title;
    XpString version;
};

struct NetSettingData
{
    XpString servername;
    XpString ipaddress;
    XpString domainname;
    int32_t port = 0;
    XpString updatefile;
    XpString downloadurl;
};

class CXmlReader
{
public:
    enum Mode : int32_t
    {
        MODE_SETTINGS = 0,
        MODE_UPDATE_LIST = 1
    };

    // Items of the list are appended here; each one's local path lies in `updateFolder`.
    CXmlReader(std::vector<DownloadItem>* items, const XpString& updateFolder);

    // True when the document parsed whole and every file path in it was acceptable.
    bool Parse(const XpString& source, int32_t mode);
    const XpString& GetVersion() const { return listInfo_.version; }
    const XpString& GetTitle() const { return listInfo_.title; }
    const NetSettingData& GetSettings() const { return settings_; }

    void OnStartElement(const XpString& localName);
    void OnEndElement(const XpString& text);

private:
    void OnListValue(const XpString& text);
    void OnSettingValue(const XpString& text);
    bool KeyIs(const wchar_t* name) const;

    std::vector<DownloadItem>* items_;
    XpString updateFolder_;
    XpString currentKey_;
    bool keyPending_ = false;
    DownloadItem currentItem_;
    UpdateListInfo listInfo_;
    NetSettingData settings_;
    int32_t mode_ = MODE_UPDATE_LIST;
    XpString source_;
    bool parseOk_ = true;
};
