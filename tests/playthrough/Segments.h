#pragma once

// The locations' walkthroughs as segments of one run of the game. A segment starts with its
// location pushed (by the previous location's hand-over, or by "Play"): on top, or covered by its
// opening cutscene or the loading screen. It plays the location with the player's input only and
// returns once the hand-over has pushed the next location (a labyrinth on the way is played by the
// segment), or, for the last location, once its final action has pushed the closing cutscene.
//
// Each location's suite registers its segment; the whole run strings them together in their
// order, and each suite also plays its own segment alone.

#include "game/LocationList.h"
#include "support/game/PlayDriver.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace BrioTest {

// What a segment tells the run it is part of.
struct SegmentHooks {
    // A named point whose frame the run checks: the location built, a minigame's or a cutscene's
    // first frame. The hook settles the picture (SettleForPicture) and draws the frame.
    std::function<void(const std::string& name)> checkpoint;
    // The middle of the location: the scene settled, nothing held, no save pending. The run may
    // leave and continue here; the segment then plays on with the location on top.
    std::function<void()> middle;
    // Just before the click that runs the last location's final action.
    std::function<void()> beforeFinalAction;
};

struct Segment {
    std::string className;
    std::function<void(PlayDriver& game, const SegmentHooks& hooks)> play;
    // The state of the location on top as its save must carry it (what a "Continue" restores).
    std::function<std::string(PlayDriver& game)> dump;
};

// Called once per location from a static initialiser of its suite's file.
bool RegisterSegment(Segment segment);

// The class names of the locations the whole-game run plays, in its order (game/LocationList.h).
std::vector<std::string> ChainLocations();
const Segment& FindSegment(const std::string& className);

// Until the top screen shows what a checkpoint's picture is of: the loading screen gone, out of
// the black a screen comes on under, a minigame set up and its board landed, a message faded in,
// and a cutscene past the fade-in of its first pictures.
void SettleForPicture(PlayDriver& game);

// Where a segment played alone writes its checkpoints' pictures: the gallery's folder of the
// running test (gallery/<suite>/<test>, as gallery/LocationJ/Walkthrough), or of the class
// outside a test.
std::filesystem::path SegmentGalleryFolder(const std::string& className);

// Hooks for a segment played alone: each checkpoint draws a frame, keeps its checksum and writes
// it to SegmentGalleryFolder as "<its number in the run>_<name>.png" (the folder emptied first);
// the middle leaves through the HUD's exit, comes back with "Play", and the state dump must be
// equal.
SegmentHooks StandaloneHooks(PlayDriver& game, const Segment& segment, std::vector<std::uint64_t>& frames);

// The segment played alone on a game made with AtLocation(className): the game started into the
// main menu, "Play", the segment with StandaloneHooks. The frames at the checkpoints are returned.
std::vector<std::uint64_t> PlaySegmentAlone(PlayDriver& game, const std::string& className);

// One test <suite>.<prefix><letter> for each location of the list the filter accepts, each calling
// the body with the location's class name; called from a static initialiser.
void RegisterPerLocation(const char* suite, const char* prefix, bool (*accept)(const Brio::sListedLocation&),
                         void (*body)(const std::string& className), const char* file, int line);
// The same for the one listed location of that class.
void RegisterForLocation(const char* suite, const char* prefix, const std::string& className,
                         void (*body)(const std::string& className), const char* file, int line);
// The list's line of the class; null when the list has none.
const Brio::sListedLocation* FindListedLocation(const std::string& className);

} // namespace BrioTest
