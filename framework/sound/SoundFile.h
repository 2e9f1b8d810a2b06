#pragma once
// Decoding of sound-effect files into PCM.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/ReadStream.h"
#include "platform/AudioMixer.h"

// Decoding of sound-effect files (Ogg Vorbis, RIFF WAVE with the cache chunks, AU) into PCM.
namespace Brio {

// Opens a data file through the program's file layer; null when it cannot be opened.
std::unique_ptr<ReadStream> OpenSoundFile(const std::string& name);

// A whole decoded sound: samples in the layout of format.
struct DecodedSound {
    platform::PcmFormat format;
    std::vector<std::uint8_t> data;
};

// Each decoder reads the whole sound; false with a reason in error when the file is not one
// it can play. Sizes taken from headers are checked against the bytes the file has.
bool DecodeOggSound(ReadStream& file, DecodedSound& out, std::string& error);
bool DecodeWavSound(ReadStream& file, DecodedSound& out, std::string& error);
bool DecodeAuSound(ReadStream& file, DecodedSound& out, std::string& error);

// An Ogg Vorbis file decoded piece by piece for a streaming voice (music); null with a reason
// in error when the file is not an Ogg Vorbis stream the mixer can play.
std::unique_ptr<platform::StreamSource> OpenOggStream(std::unique_ptr<ReadStream> file,
                                                      std::string& error);
// The samples of a RIFF WAVE file (the layouts DecodeWavSound reads) read piece by piece as
// 16-bit frames; null with a reason in error when the file is not one the mixer can play.
std::unique_ptr<platform::StreamSource> OpenWavStream(std::unique_ptr<ReadStream> file,
                                                      std::string& error);
// A music file streamed by its content: a RIFF WAVE file as WAV, anything else as Ogg Vorbis.
std::unique_ptr<platform::StreamSource> OpenMusicStream(std::unique_ptr<ReadStream> file,
                                                        std::string& error);

// One 8-bit mu-law byte as a 16-bit sample.
std::int16_t MuLawToLinear(std::uint8_t byte);

// Last-write time of a file of the real file system as a count of 100 ns since 1601-01-01
// (UTC); 0 when the file cannot be read. Backslashes in the name are folder separators.
std::uint64_t FileWriteTime100ns(const std::string& name);

} // namespace Brio
