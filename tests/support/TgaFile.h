#pragma once

// Small 32-bit TGA pictures written for the image readers, pixel by pixel.

#include "support/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace BrioTest {

// A 32-bit TGA file with a top-left origin of the pixels (0xAARRGGBB, row by row).
inline void WritePixelsTga(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    for (const std::uint32_t p : pixels)
        for (int shift : {0, 8, 16, 24})
            bytes.push_back(static_cast<char>((p >> shift) & 0xFF));
    WriteWhole(path, bytes);
}

// The same of one colour.
inline void WriteFilledTga(const std::string& path, int width, int height, std::uint32_t argb)
{
    WritePixelsTga(path, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
}

} // namespace BrioTest
