/*
 * Turns the server's address into connection settings, an object path and the download item of the
 * file list. AnalysisURL drives the work: SplitUrl cuts the text apart, SplitAuthority finds host
 * and port, and GetTargetPath chooses the local file. The helpers may have written some outputs
 * before they fail, so these count only on success.
 */
#include "freshet/CSettingParser.h"

#include "foundation/XpPath.h"
#include "freshet/CCommonUtil.h"

namespace
{

bool ParsePort(std::wstring_view text, int32_t* port)
{
    // Five digits at most keep the value at 99999 or below, so the sum cannot overflow before the
    // range check.
    if (text.empty() || text.size() > 5)
        return false;
    int32_t value = 0;
    for (wchar_t ch : text)
    {
        if (ch < L'0' || ch > L'9')
            return false;
        value = value * 10 + (ch - L'0');
    }
    if (value < 1 || value > 65535)
        return false;
    *port = value;
    return true;
}

// Changes A to Z only, so the result does not depend on the locale.
XpString Lower(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& ch : lower)
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(ch - L'A' + L'a');
    return XpString(lower.c_str(), static_cast<int>(lower.size()));
}

// host, [v6 literal] or host:port
bool SplitAuthority(std::wstring_view authority, XpString* host, int32_t* port)
{
    // The last @ counts, so user text that itself holds one is dropped whole: a@b@host leaves
    // host.
    const size_t at = authority.rfind(L'@');
    if (at != std::wstring_view::npos)
        authority = authority.substr(at + 1);
    std::wstring_view name = authority;
    std::wstring_view portText;
    if (!authority.empty() && authority.front() == L'[')
    {
        const size_t close = authority.find(L']');
        if (close == std::wstring_view::npos)
            return false;
        // The brackets stay part of the name, and colons inside them are not taken for a port
        // mark: [::1]:8080 gives [::1] and 8080.
        name = authority.substr(0, close + 1);
        const std::wstring_view rest = authority.substr(close + 1);
        if (!rest.empty())
        {
            if (rest.front() != L':')
                return false;
            portText = rest.substr(1);
        }
    }
    else
    {
        const size_t colon = authority.rfind(L':');
        if (colon != std::wstring_view::npos)
        {
            name = authority.substr(0, colon);
            portText = authority.substr(colon + 1);
        }
    }
    // An empty port text, as in "host:", leaves the port untouched, which is why SplitUrl sets the
    // scheme's default before calling here.
    if (name.empty() || (!portText.empty() && !ParsePort(portText, port)))
        return false;
    *host = XpString(name.data(), static_cast<int>(name.size()));
    return true;
}

} // namespace

bool CSettingParser::SplitUrl(const XpString& url, XpString* scheme, XpString* host, int32_t* port,
                              XpString* object)
{
    const std::wstring_view text = url.View();
    const size_t mark = text.find(L"://");
    if (mark == std::wstring_view::npos)
        return false;
    *scheme = Lower(text.substr(0, mark));
    if (*scheme == L"http")
        *port = 80;
    else if (*scheme == L"https")
        *port = 443;
    else
        return false;
    const std::wstring_view rest = text.substr(mark + 3);
    const size_t pathStart = rest.find_first_of(L"/?#");
    const std::wstring_view authority = rest.substr(0, pathStart);
    if (!SplitAuthority(authority, host, port))
        return false;
    std::wstring objectPath(pathStart == std::wstring_view::npos ? std::wstring_view()
                                                                 : rest.substr(pathStart));
    // The fragment goes before the slash is added, so an object of only "#x" becomes empty and
    // then "/".
    const size_t fragment = objectPath.find(L'#');
    if (fragment != std::wstring::npos)
        objectPath.erase(fragment);
    if (objectPath.empty() || objectPath.front() != L'/')
        objectPath.insert(0, L"/");
    *object = XpString(objectPath.c_str(), static_cast<int>(objectPath.size()));
    return true;
}

bool CSettingParser::GetTargetPath(const XpString& remotePath, XpString* localPath)
{
    XpString folder;
    if (!CCommonUtil::CreateUpdateDirectory(&folder))
        return false;
    *localPath = XpPathCombine(folder, XpPathGetFileName(remotePath));
    return true;
}

int32_t CSettingParser::AnalysisURL(XpString& serverUrl, ConnectSettings* settings,
                                    DownloadItem* listItem)
{
    if (serverUrl.IsEmpty())
        return 4;
    XpString scheme;
    XpString host;
    int32_t port = 0;
    XpString object;
    if (!SplitUrl(serverUrl, &scheme, &host, &port, &object))
        return 4;
    // Rewritten before the work folder is looked up: a return of 1 leaves serverUrl changed, a
    // return of 4 leaves it as it came.
    serverUrl = object;
    settings->scheme = std::wstring(scheme.View());
    settings->host = std::wstring(host.View());
    settings->port = port;
    // No separator is added: /t/ gives /t/TemplateFileList.xml, but /t gives
    // /tTemplateFileList.xml, so the address has to bring its own final slash.
    const XpString remote = object + kListFileName;
    XpString local;
    if (!GetTargetPath(remote, &local))
        return 1;
    listItem->remotePath = std::wstring(remote.View());
    listItem->localPath = std::wstring(local.View());
    return 0;
}
