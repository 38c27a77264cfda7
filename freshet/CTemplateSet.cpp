#include "freshet/CTemplateSet.h"

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "freshet/CCommonUtil.h"

namespace
{

// Far beyond any map page; a larger one is not read whole.
constexpr uint64_t kMaxPageBytes = 4 * 1024 * 1024;

bool ReadPage(const XpString& path, std::string* page)
{
    const std::string native = XpFileSys::Native(path);
    int fd = -1;
    if (XpFileSys::Open(native, O_RDONLY | O_NOFOLLOW, 0, &fd) != 0)
        return false;
    page->assign(kMaxPageBytes + 1, '\0');
    uint64_t done = 0;
    const int failure = XpFileSys::ReadFully(fd, native, page->data(), page->size(), &done);
    XpFileSys::Close(fd);
    page->resize(done);
    return failure == 0 && done <= kMaxPageBytes;
}

bool IsFileOfTheSet(const std::string& address)
{
    return !address.empty() && address[0] != '/' && address[0] != '#' && address[0] != '?' &&
           address.find(':') == std::string::npos;
}

// The value of the attribute whose name ends just before `equals`, when it is quoted.
bool QuotedValue(const std::string& page, size_t equals, std::string* value)
{
    size_t start = equals + 1;
    while (start < page.size() && (page[start] == ' ' || page[start] == '\t'))
        ++start;
    if (start >= page.size() || (page[start] != '"' && page[start] != '\''))
        return false;
    const size_t end = page.find(page[start], start + 1);
    if (end == std::string::npos)
        return false;
    *value = page.substr(start + 1, end - start - 1);
    return true;
}

bool EndsWithName(const std::string& page, size_t end, const std::string& name)
{
    return end >= name.size() + 1 && page.compare(end - name.size(), name.size(), name) == 0 &&
           (page[end - name.size() - 1] == ' ' || page[end - name.size() - 1] == '\t' ||
            page[end - name.size() - 1] == '\n' || page[end - name.size() - 1] == '\r');
}

} // namespace

std::vector<std::string> CTemplateSet::LocalReferences(const std::string& page)
{
    std::vector<std::string> references;
    for (size_t equals = page.find('='); equals != std::string::npos;
         equals = page.find('=', equals + 1))
    {
        size_t end = equals;
        while (end > 0 && (page[end - 1] == ' ' || page[end - 1] == '\t'))
            --end;
        std::string value;
        if (!(EndsWithName(page, end, "src") || EndsWithName(page, end, "href")) ||
            !QuotedValue(page, equals, &value))
            continue;
        value = value.substr(0, value.find_first_of("?#"));
        if (IsFileOfTheSet(value))
            references.push_back(value);
    }
    return references;
}

bool CTemplateSet::HoldsMapPage(const XpString& folder)
{
    std::string page;
    if (!ReadPage(XpPathCombine(folder, XpString(kMapPage)), &page))
        return false;
    for (const std::string& reference : LocalReferences(page))
    {
        XpString relative;
        if (!CCommonUtil::ListPathBelowFolder(XpFileSys::FromNative(("/" + reference).c_str()),
                                              &relative) ||
            !XpGetPathStatus(XpPathCombine(folder, relative), false).IsFile())
            return false;
    }
    return true;
}
