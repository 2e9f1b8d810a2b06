#pragma once

// Pictures for people: PNGs of the states the scripted runs reach, to look at after a run. The
// suites write theirs into the build folder's "gallery" (one picture of each screen's and
// minigame's main state), a location's segment played alone one for each of its checkpoints
// into "gallery/<suite>/<test>", the whole-game chain one for each of its checkpoints into
// "chain/gallery".

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace BrioTest {

class PlayDriver;

// The build folder: the one above the test binary's bin folder.
std::filesystem::path BuildFolder();
std::filesystem::path GalleryFolder();

// A file name made of the name: letters and digits kept, everything else '_'.
std::string PictureFileName(const std::string& name);

// The frame (0xAARRGGBB, row by row) as an opaque RGB picture; false when it cannot be written.
bool WritePng(const std::filesystem::path& path, const std::vector<std::uint32_t>& pixels, int width);

// Draws one frame with its pixels and writes it as <folder>/<name>.png; the test fails when it
// cannot be written. Returns the file.
std::filesystem::path AddToGallery(PlayDriver& game, const std::string& name,
                                   const std::filesystem::path& folder = GalleryFolder());

} // namespace BrioTest
