#pragma once

// A falling, bouncing body that drives one scene node: the physics body under the name the
// boards use, with setters for the shared side walls, bounce callbacks that receive the body
// as a BouncingBody, and a timed run on a command manager that hands back its command.
//
// The model is the physics body's (SimplePhysic.h): screen-relative speeds, a floor bounce
// keeping sqrt(0.2) of the speed, side walls that turn the horizontal speed round, a stop once
// the body rests. Gravity, the floor line and both walls are shared by every body; the left
// wall is 0 and the right wall 768 until set.

#include "framework/scene/Command.h"
#include "framework/scene/SimplePhysic.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class BouncingBody : public TSimplePhysic {
public:
    using BodyBounceCallback = boost::function<void(BouncingBody*, TCollisionType)>;

    // (width, height, transform or clip): the centre starts at the node's absolute position.
    using TSimplePhysic::TSimplePhysic;

    static void SetLeftWall(float x) { sLeftWallX = x; }
    static void SetRightWall(float x) { sRightWallX = x; }
    static float GetLeftWall() { return sLeftWallX; }
    static float GetRightWall() { return sRightWallX; }

    // Run at every bounce with its kind, before the velocity changes (hides the base form,
    // whose callbacks see the body as a TSimplePhysic).
    void AddBounceCallback(const BodyBounceCallback& callback);

    // Steps the body with the manager's frame time for `duration` seconds (0 or less: until
    // the command is removed or the manager cleared). The command keeps the body alive;
    // removing it ends the run.
    static TCommandManager::CommandPtr Run(const boost::shared_ptr<BouncingBody>& body,
                                           TCommandManager& manager, float duration);
};

} // namespace Brio
