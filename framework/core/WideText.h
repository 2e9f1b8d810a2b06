#pragma once

#include <string>

// Conversions at the window system's boundary, where text is UTF-8. Wide text holds UTF-16
// code units; 8-bit text is one byte per character (0-255).
namespace Brio {

std::string Utf16ToUtf8(const std::wstring& text);
std::wstring Utf8ToUtf16(const std::string& text);
std::string Latin1ToUtf8(const std::string& text);

// Appends the UTF-8 bytes of one code point (at most 0x10FFFF; surrogates are encoded as
// they stand).
void AppendUtf8(std::string& out, unsigned long codePoint);

} // namespace Brio
