#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"

// Decoding of sound-effect files (Ogg Vorbis, RIFF WAVE with the cache chunks, AU) into PCM.
namespace Brio {

// Sequential reader over one sound file.
class SoundFileReader {
public:
    virtual ~SoundFileReader() = default;
    // Reads up to size bytes; returns the count read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
    // Moves to an absolute position within 0..Size().
    virtual bool Seek(std::uint64_t position) = 0;
    virtual std::uint64_t Tell() const = 0;
    virtual std::uint64_t Size() const = 0;
};

// Reader over bytes held in memory.
class MemorySoundReader : public SoundFileReader {
public:
    explicit MemorySoundReader(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}
    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::uint64_t position) override;
    std::uint64_t Tell() const override { return mPosition; }
    std::uint64_t Size() const override { return mBytes.size(); }

private:
    std::vector<std::uint8_t> mBytes;
    std::uint64_t mPosition = 0;
};

// Opens a data file through the program's file layer; null when it cannot be opened.
std::unique_ptr<SoundFileReader> OpenSoundFile(const std::string& name);

// A whole decoded sound: samples in the layout of format.
struct DecodedSound {
    platform::PcmFormat format;
    std::vector<std::uint8_t> data;
};

// Each decoder reads the whole sound; false with a reason in error when the file is not one
// it can play. Sizes taken from headers are checked against the bytes the file has.
bool DecodeOggSound(SoundFileReader& file, DecodedSound& out, std::string& error);
bool DecodeWavSound(SoundFileReader& file, DecodedSound& out, std::string& error);
bool DecodeAuSound(SoundFileReader& file, DecodedSound& out, std::string& error);

// An Ogg Vorbis file decoded piece by piece for a streaming voice (music); null with a reason
// in error when the file is not an Ogg Vorbis stream the mixer can play.
std::unique_ptr<platform::StreamSource> OpenOggStream(std::unique_ptr<SoundFileReader> file,
                                                      std::string& error);

// One 8-bit mu-law byte as a 16-bit sample.
std::int16_t MuLawToLinear(std::uint8_t byte);

// Last-write time of a file of the real file system as a count of 100 ns since 1601-01-01
// (UTC); 0 when the file cannot be read. Backslashes in the name are folder separators.
std::uint64_t FileWriteTime100ns(const std::string& name);

} // namespace Brio
