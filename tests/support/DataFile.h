#pragma once

// A file of the game's data (the archive or the data folder) read whole.

#include "framework/files/PakInterface.h"
#include "framework/files/ReadStream.h"

#include <memory>
#include <string>

namespace BrioTest {

// The file's bytes; empty when it cannot be opened.
inline std::string ReadDataFile(const std::string& name)
{
    const std::unique_ptr<Brio::ReadStream> stream = Brio::OpenDataStream(name);
    if (!stream)
        return std::string();
    std::string bytes(static_cast<std::size_t>(stream->Size()), '\0');
    bytes.resize(stream->Read(bytes.data(), bytes.size()));
    return bytes;
}

} // namespace BrioTest
