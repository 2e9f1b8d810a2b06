#pragma once

// The locations' demo data, written from their descriptions (LocationDescription.h): each file
// data/locations/<Name>.txt becomes
//   - its sub-scenes' scene files: a background, the clips, objects (a clip with its
//     picture), slots, items, hidden-object elements and pointer spots it names, laid out on
//     rectangles of the play area that never overlap, the HUD's anchor clips ("_root.Menu",
//     "_root.Inventory", "_root.Items", "_root.List", "_root.Picked"), the arrow templates of
//     its passages and pointers in "_library", and the variables: the descriptions ("...Def")
//     of its objects, slots and items, the sub-scene settings the game reads and its own;
//   - its string tables, atlas sets, cutscene scripts, CryticMoments and help scenes;
//   - its images and sounds, drawn like the rest of the demo data (the pictures its lines give,
//     plain shapes where none is given, and tones), listed in its groups, which join the late
//     manifest "properties/2DGame_res2.xml";
//   - its play list, which joins "properties/SetList.xml".
// The descriptions are build inputs: they are not packed. A description that names something
// nothing defines, here or in the data, is refused with the name.

#include "tools/datagen/DrawList.h"
#include "tools/datagen/LocationDescription.h"
#include "tools/pakwriter/PakWriter.h"

#include <map>
#include <string>
#include <vector>

namespace Brio::DataGen {

// Where the descriptions lie in the data folder, and the files their output joins (pak names).
constexpr const char* kLocationsFolder = "locations\\";
constexpr const char* kLocationManifest = "properties\\2DGame_res2.xml";
constexpr const char* kPlayListFile = "properties\\SetList.xml";

// The play area that objects are laid out in, and the room left between two of them: below the
// band where messages show (a click there closes the message) and above the HUD.
struct LayoutArea {
    int left = 8;
    int top = 150;
    int right = 1016;
    int bottom = 664;
    int gap = 12;
};

// Where a laid-out thing lies: its centre and size in game pixels.
struct PlacedRect {
    float x = 0.0f;
    float y = 0.0f;
    int width = 0;
    int height = 0;
};

// What one description writes.
struct LocationOutput {
    std::vector<PakWriterEntry> files;  // scenes, atlases, cutscenes, moments and help scenes
    std::map<std::string, std::vector<TextDef>> tables;  // rows by table (pak name)
    std::vector<ImageItem> images;
    std::vector<SoundItem> sounds;
    std::string manifest;   // its "Resources" sections
    std::string playList;   // its clip of the set list
    // Every scene's laid-out rectangles by clip path, by scene file (pak name).
    std::map<std::string, std::map<std::string, PlacedRect>> layout;
};

// Writes one checked description (CheckLocationNames); false with the reason in error (a clip
// or variable it makes twice, what does not fit the play area...).
bool WriteLocation(const LocationDescription& location, LocationOutput& out, std::string& error,
                   const LayoutArea& area = LayoutArea());

// The hook of the demo-data builder: reads every description of the data files (which it
// removes), checks the names each uses against the others and against the data (dataFiles,
// the files already built, the images, fonts and sounds of items), and adds what they write:
// new files to built, images and sounds to items; the late manifest and the set list in
// dataFiles (or built, when the data folder has none) gain their groups and play lists. True
// with nothing done when there is no description.
bool AddLocationData(std::vector<PakWriterEntry>& dataFiles, std::vector<PakWriterEntry>& built, DrawList& items,
                     std::string& error);

// The descriptions of the data files, read and checked, for the tests.
bool ReadLocationDescriptions(const std::vector<PakWriterEntry>& dataFiles, std::vector<LocationDescription>& out,
                              std::string& error);

} // namespace Brio::DataGen
