#pragma once
// Scenery that livens up a game screen, for the locations and the minigames: a bat flying
// across it and a fish jumping out of the water and back in. Both work on the caller's scene
// through the caller's screen, schedule what they need on the screen's command manager and
// return at once; of a jump only the hiding of the fish's picture is written into a save.

#include "framework/scene/Clip.h"

#include <string>

namespace Brio {

class GamesBase;
class Image;
class TGameBaseWidget;

// The child of the tree that carries the flying bat.
constexpr const char* kBatTreeName = "BatTree";
// Pixels a second the bat flies at.
constexpr float kBatSpeed = 1000.0f;

// A bat of the image (its first cell, drawn twice its size) flies from beyond the left edge
// either straight across to beyond the right edge or up to beyond the top edge in the right two
// thirds, as a child "BatTree" of the tree that replaces one still flying; the screen's
// application plays the sound at 0.7. The flight's seconds go to the out value when one is
// given. False, with nothing started, without a tree or an image.
bool LaunchBatFlight(TGameBaseWidget& screen, const std::string& soundId, const ClipPtr& tree, float* duration,
                     Image* image);

// One of the jumps the screen's scene describes ("FishJumpCount", then for jump k the point
// "FishJumpPos_k", the flag "FishJumpLeft_k" and the distance "FishJumpDist_k"): the clip
// "_root.Fish" at the point, its picture arcing over the distance to the left or right with its
// splashes, rings ("FishShowRounds") and sounds. The jump is chosen by the minigames' generator,
// the next delay by Rand. Returns the seconds until the caller should call again: 10 without
// jumps, else "FishJumpNextTime" (6 by default) less 3 to 3 more, which a small time can make 0
// or less.
float PlayFishJump(GamesBase& screen);

} // namespace Brio
