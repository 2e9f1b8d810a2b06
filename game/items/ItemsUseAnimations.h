#pragma once
// The swings a tool item plays when it is used correctly. Each hangs a pivot node into the
// item's transform tree, turns it with timed commands and takes it out again; the item draws
// through the deepest first child of its tree, so only its picture moves. They are registered
// by name ("ItemsUseAnimations::mHammerAnim"...), so an item's stored animation is saved with
// the game: give an item one as boost::bind(&ItemsUseAnimations::mHammerAnim, _1, _2).

#include <boost/shared_ptr.hpp>

namespace Brio {

class TCommand;
class TCommandManager;
class TTransform;
class TTransformTree;

// An update command that turns the transform by speed x step degrees for each step it gets,
// for the duration, after the delay; it holds the transform.
boost::shared_ptr<TCommand> AddRotationCommand(TCommandManager& commands, boost::shared_ptr<TTransform> transform,
                                               float speed, float duration, float delay);

namespace ItemsUseAnimations {

// Two hacks: four turns of 24 degrees, 0.8 s.
void mMacheteAnim(boost::shared_ptr<TTransformTree> target, TCommandManager& commands);
// One strike: back 48 degrees, through 96, back 48; 1 s.
void mHammerAnim(boost::shared_ptr<TTransformTree> target, TCommandManager& commands);

} // namespace ItemsUseAnimations

} // namespace Brio
