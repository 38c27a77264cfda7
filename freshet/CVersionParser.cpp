/*
 * Supplies the two version texts, one from a downloaded list and one from a local file.
 * ReadUpdateList has CXmlReader fill the items and then puts the object path in front of their
 * remote paths. GetLocalVersionNo reads its small file directly, without the reader.
 */
#include "freshet/CVersionParser.h"

#include "foundation/XpFileSys.h"
#include "freshet/CCommonUtil.h"
#include "freshet/CXmlReader.h"

namespace
{

// The version file holds a short text; anything beyond this is not read.
constexpr uint64_t kVersionBytes = 63;

} // namespace

int CVersionParser::ReadUpdateList(const XpString& listPath, const XpString& objectPath,
                                   std::vector<DownloadItem>* items, XpString* version)
{
    XpString updateFolder;
    if (!CCommonUtil::CreateUpdateDirectory(&updateFolder))
        return 1;
    CXmlReader reader(items, updateFolder);
    if (!reader.Parse(listPath, CXmlReader::MODE_UPDATE_LIST))
        return 1;
    XpString prefix = objectPath;
    // One slash at most is dropped: "/a/b/" and the list path "/js/x.js" give "/a/b/js/x.js".
    if (!prefix.IsEmpty() && prefix[prefix.GetLength() - 1] == L'/')
        prefix = prefix.Left(prefix.GetLength() - 1);
    const std::wstring remotePrefix(prefix.View());
    // The prefix goes onto every item in the vector, so the vector must come in empty: entries
    // from an earlier call would be prefixed again.
    for (DownloadItem& item : *items)
        item.remotePath = remotePrefix + item.remotePath;
    *version = reader.GetVersion();
    return items->empty() || version->IsEmpty() ? 1 : 0;
}

int CVersionParser::GetLocalVersionNo(XpString* version)
{
    XpString path;
    if (!CCommonUtil::GetVersionFilePath(&path))
        return 3;
    const std::string native = XpFileSys::Native(path);
    int fd = -1;
    if (XpFileSys::Open(native, O_RDONLY | O_NOFOLLOW, 0, &fd) != 0)
        return 1;
    char buffer[kVersionBytes + 1] = {};
    uint64_t done = 0;
    const int failure = XpFileSys::ReadFully(fd, native, buffer, kVersionBytes, &done);
    XpFileSys::Close(fd);
    if (failure != 0)
        return 1;
    if (done == 0)
        return 3;
    *version = XpString(XpStringA(buffer, static_cast<int>(done)));
    return 0;
}
