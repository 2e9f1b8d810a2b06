#pragma once

#include <string>

// Conversions at the window system's boundary, where text is UTF-8. Wide text holds UTF-16
// code units; 8-bit text is one byte per character (0-255).
namespace Brio {

std::string Utf16ToUtf8(const std::wstring& text);
std::wstring Utf8ToUtf16(const std::string& text);
std::string Latin1ToUtf8(const std::string& text);

} // namespace Brio
