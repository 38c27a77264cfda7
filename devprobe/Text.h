#pragma once
// Text between the program's wide strings and the system's UTF-8 bytes. Paths use the
// program's mapping (bytes that are not UTF-8 travel as U+DC80 + byte), so any mount
// point the program was given names the same folder here.

#include <string>

namespace devprobe
{

std::string PathFromWide(const wchar_t* text);
// Copies UTF-8 text into a wide buffer of `size` characters, always zero-terminated;
// bytes that are not UTF-8 become U+FFFD.
void CopyToWide(const std::string& text, wchar_t* buffer, size_t size);

} // namespace devprobe
