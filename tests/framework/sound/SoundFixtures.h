/*
 * Builds small WAV and AU files in memory and moves byte vectors to and from disk. A WAV starts as
 * a list of Chunk values, which Riff writes in the given order before it fills in the total size.
 * Au writes its header and data in one go. The builders check nothing, so a test can leave out a
 * chunk, misstate a size or drop a pad byte on purpose.
 */
#pragma once

// Builders of small sound files for the sound tests.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PakFixtures.h"
#include "support/TempFolder.h"
#include "support/SourceDir.h"

namespace BrioTest {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe16(Bytes& b, std::uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

inline void PutLe32(Bytes& b, std::uint32_t v)
{
    PutLe16(b, v & 0xFFFF);
    PutLe16(b, v >> 16);
}

inline void PutBe32(Bytes& b, std::uint32_t v)
{
    b.push_back((v >> 24) & 0xFF);
    b.push_back((v >> 16) & 0xFF);
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
}

struct Chunk {
    std::string id;
    Bytes payload;
    bool pad = true;                    // add the RIFF pad byte after an odd payload
    std::int64_t declaredSize = -1;     // size written in the header; -1: the payload's
};

inline Chunk Fmt(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits)
{
    Chunk c{"fmt ", {}};
    PutLe16(c.payload, tag);
    PutLe16(c.payload, channels);
    PutLe32(c.payload, rate);
    // Bytes per second, then bytes per frame: mono 16-bit at 22050 Hz gives 44100 and 2.
    PutLe32(c.payload, rate * channels * bits / 8);
    PutLe16(c.payload, channels * bits / 8);
    PutLe16(c.payload, bits);
    return c;
}

inline Chunk Data(Bytes samples) { return Chunk{"data", std::move(samples)}; }

inline Chunk Dep(const std::string& name, std::uint64_t fileTime, bool pad = false)
{
    Chunk c{"dep ", {}, pad};
    // The name has a 16-bit length in front and no terminator; the time follows low half first.
    PutLe16(c.payload, static_cast<std::uint32_t>(name.size()));
    c.payload.insert(c.payload.end(), name.begin(), name.end());
    PutLe32(c.payload, static_cast<std::uint32_t>(fileTime));
    PutLe32(c.payload, static_cast<std::uint32_t>(fileTime >> 32));
    return c;
}

inline Chunk Xor(std::uint8_t mask, bool pad = false) { return Chunk{"xor ", {mask}, pad}; }

inline Bytes Riff(const std::vector<Chunk>& chunks)
{
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        b.insert(b.end(), c.id.begin(), c.id.end());
        PutLe32(b, static_cast<std::uint32_t>(c.declaredSize >= 0 ? c.declaredSize
                                                                  : static_cast<std::int64_t>(c.payload.size())));
        b.insert(b.end(), c.payload.begin(), c.payload.end());
        if (c.pad && c.payload.size() % 2 == 1) {
            b.push_back(0);
        }
    }
    // The size field leaves out the first eight bytes and can only be filled in once every chunk
    // is written. One data chunk of 6 bytes makes 12 + 8 + 6 = 26 bytes, so 18 goes in.
    const std::uint32_t size = static_cast<std::uint32_t>(b.size() - 8);
    b[4] = size & 0xFF;
    b[5] = (size >> 8) & 0xFF;
    b[6] = (size >> 16) & 0xFF;
    b[7] = size >> 24;
    return b;
}

inline Bytes Au(std::uint32_t encoding, std::uint32_t rate, std::uint32_t channels, const Bytes& data,
                std::uint32_t declaredSize = 0xFFFFFFFE, std::uint32_t offset = 24)
{
    Bytes b = {'.', 's', 'n', 'd'};
    PutBe32(b, offset);
    // 0xFFFFFFFE stands for "use the real size", so that one value can't be declared; 0xFFFFFFFF
    // is written as given.
    PutBe32(b, declaredSize == 0xFFFFFFFE ? static_cast<std::uint32_t>(data.size()) : declaredSize);
    PutBe32(b, encoding);
    PutBe32(b, rate);
    PutBe32(b, channels);
    // Zeros fill the gap up to offset. An offset below 24 is written in the header, but the data
    // still starts at 24.
    b.resize(std::max<std::size_t>(b.size(), offset), 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline Bytes Pcm16(const std::vector<std::int16_t>& samples)
{
    Bytes b;
    for (std::int16_t s : samples) {
        PutLe16(b, static_cast<std::uint16_t>(s));
    }
    return b;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    WriteWhole(path, std::string(bytes.begin(), bytes.end()));
}

inline Bytes ReadFile(const std::filesystem::path& path)
{
    const std::string bytes = ReadWhole(path);
    return Bytes(bytes.begin(), bytes.end());
}

inline std::string OggFixture()
{
    return std::string(BrioTest::SourceDir()) + "/tests/framework/sound/data/tone.ogg";
}

} // namespace BrioTest
