#pragma once

// Timed transform animations: a transform turns, grows or moves at a constant rate for a given
// time, as an update command of a command manager. The rate is applied by ScaleCallback, which
// is not registered, so these commands are saved without their update callback.
//
// Beside them, the delayed fade-out of the hint highlight.

#include "framework/graphics/BrioMath.h"

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Image;
class TCommand;
class TCommandManager;
class TTransform;

// A function calling fn with the step multiplied by k (as a float).
boost::function<void(float)> ScaleCallback(float k, boost::function<void(float)> fn);
// A function calling fn with (t x k.x, t x k.y).
boost::function<void(float)> ScaleCallback(const BrioVector2& k, boost::function<void(BrioVector2)> fn);

// Each drives the transform for time seconds after delay; an empty transform is replaced by a
// new one that only the command holds. The command keeps the transform alive.
// Degrees per second.
boost::shared_ptr<TCommand> StartTransformRotation(TCommandManager& manager,
                                                   boost::shared_ptr<TTransform> transform, float k,
                                                   float time, float delay);
// Scale units per second on both axes.
boost::shared_ptr<TCommand> StartTransformUniformScale(TCommandManager& manager,
                                                       boost::shared_ptr<TTransform> transform, float k,
                                                       float time, float delay);
// Units per second.
boost::shared_ptr<TCommand> StartTransformMove(TCommandManager& manager,
                                               boost::shared_ptr<TTransform> transform,
                                               const BrioVector2& velocity, float time, float delay);
// Scale units per second, per axis.
boost::shared_ptr<TCommand> StartTransformScale(TCommandManager& manager,
                                                boost::shared_ptr<TTransform> transform,
                                                const BrioVector2& k, float time, float delay);

// The highlight's spot image ("IMAGE_HIGHTLIGHT"), set by the game once loaded; null until then.
extern Image* gHighlightImage;

// The fade of the hint highlight: after its delay, every update takes from the alpha the
// fraction of the duration that has passed since the delay, until the alpha reaches 0.
class HighlightFade {
public:
    HighlightFade() = default;
    HighlightFade(float delay, float duration, std::uint8_t alpha);

    // Nothing while the spot image is not loaded, or once finished.
    void Update(float dt);
    // Jumps to the end of the delay, unless finished.
    void SkipDelay();

    float GetElapsed() const { return mElapsed; }
    std::uint8_t GetAlpha() const { return mAlpha; }
    bool IsFinished() const { return mFinished; }

private:
    float mElapsed = 0.0f;
    float mDelay = 0.0f;
    float mDuration = 0.0f;
    std::uint8_t mAlpha = 0;
    std::uint8_t mAlphaCopy = 0; // written with the alpha
    bool mFinished = false;
};

} // namespace Brio
