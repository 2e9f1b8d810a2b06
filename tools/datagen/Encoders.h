#pragma once

// File images of drawn pictures and tones, built in memory.

#include "tools/datagen/Canvas.h"

#include <string>

namespace Brio::DataGen {

// PNG, 8 bits a channel: RGB when the canvas is opaque, RGBA otherwise. False with a reason
// in error when libpng fails.
bool EncodePng(const Canvas& canvas, std::string& out, std::string& error);

// Baseline JPEG of the colour channels.
bool EncodeJpeg(const Canvas& canvas, int quality, std::string& out, std::string& error);

// A RIFF WAVE file: a sine tone, 16-bit mono at 22050 Hz, faded in and out over 5 ms.
std::string EncodeToneWav(int frequency, int milliseconds);

} // namespace Brio::DataGen
