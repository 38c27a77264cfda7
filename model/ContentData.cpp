#include "model/ContentData.h"

#include <cwchar>

namespace {

bool CopyPath(wchar_t (&to)[ContentData::kPathCapacity], const XpString& text)
{
    const int length = text.GetLength();
    if (length >= ContentData::kPathCapacity)
        return false;
    std::wmemcpy(to, text.GetString(), size_t(length));
    to[length] = L'\0';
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
