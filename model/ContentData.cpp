/*
 * Makes the match record with its point already allocated, and bounds the paths it stores.
 */
#include "model/ContentData.h"

#include <cwchar>

namespace
{

bool CopyPath(std::wstring& to, const XpString& text)
{
    const int length = text.GetLength();
    // 4095 characters still fit; 4096 are refused before the old path is touched.
    if (length >= ContentData::kPathCapacity)
        return false;
    to.assign(text.GetString(), size_t(length));
    return true;
}

} // namespace

ContentData::ContentData() : matchedPoint(std::make_unique<GPSLogPoint>()) {}

ContentData::~ContentData() = default;

bool ContentData::SetPath(const XpString& text)
{
    return CopyPath(path, text);
}

bool ContentData::SetMatchedLogPath(const XpString& text)
{
    return CopyPath(matchedLogPath, text);
}
