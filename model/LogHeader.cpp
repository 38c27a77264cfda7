#include "model/LogHeader.h"

#include <algorithm>

bool LogHeader::CopyText(const XpString& text, wchar_t* field, int size)
{
    const int length = text.GetLength();
    if (length >= size)
    {
        return false;
    }
    std::copy_n(text.GetString(), length, field);
    field[length] = L'\0';
    return true;
}

void LogHeader::SetFirstLine(std::string_view bytes)
{
    const std::size_t length = std::min<std::size_t>(bytes.size(), kFirstLineSize - 1);
    for (std::size_t i = 0; i < length; ++i)
    {
        // Log files are 8-bit text: each byte widens to the character of the same value.
        firstLine[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    }
    firstLine[length] = L'\0';
}
