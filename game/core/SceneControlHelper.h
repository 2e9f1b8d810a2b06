#pragma once
// The scene-control base of a game screen: shows and hides pictures, pauses and fires particle
// effects and drives self-repeating faders of a scene by clip path ("_root.Torch"). The game
// screen registers these operations by name, so a timed call of one survives a save.

#include "framework/graphics/BrioMath.h"
#include "framework/scene/Clip.h"

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class BaseObject;
class Scene;
class TFaderInf;

// Where the object stands on the screen: through its transform when it has one.
BrioVector2 GetWorldPosition(const BaseObject& object);

// The clip's content as a T; empty for an empty clip or another kind of content.
template <class T>
boost::shared_ptr<T> GetClipContentAs(const ClipPtr& clip)
{
    if (!clip)
        return boost::shared_ptr<T>();
    return boost::dynamic_pointer_cast<T>(clip->GetContent());
}

class SceneControlHelper {
public:
    // Each A form acts on the current scene (false or empty without one), each B form on the
    // given scene (false or empty once it is gone). Nothing happens for an empty path or a
    // path without a clip of the wanted kind.

    // An image or a frame is shown or hidden, a fader runs or stops, a particle effect runs
    // or pauses; any other clip is shown or hidden.
    bool mEnableImageA(std::string path, bool enable);
    bool mEnableImageB(std::string path, boost::weak_ptr<Scene> scene, bool enable);
    // With loop the fader fades in and loops; then it is placed time seconds into its cycle.
    boost::shared_ptr<TFaderInf> mStartFaderA(std::string path, float time, bool loop);
    boost::shared_ptr<TFaderInf> mStartFaderB(std::string path, boost::weak_ptr<Scene> scene, float time,
                                              bool loop);
    // The particle effect of the clip pauses or runs on.
    bool mPauseParticleA(std::string path, bool pause);
    bool mPauseParticleB(std::string path, boost::weak_ptr<Scene> scene, bool pause);
    // The particle effect of the clip starts again.
    bool mFireParticle(std::string path);
    // At once: the fader ends after one last fade in that direction; otherwise it finishes at
    // the end of its next phase in that direction.
    void mFinishFader(std::string path, bool fadeIn, bool atOnce);

    // The scene the A forms act on; not owned.
    Scene* GetScene() const { return mScene; }
    void SetScene(const boost::shared_ptr<Scene>& scene);
    // The same scene as a link; expired once the scene is gone.
    const boost::weak_ptr<Scene>& GetSceneLink() const { return mSceneLink; }

protected:
    Scene* mScene = nullptr;

private:
    boost::weak_ptr<Scene> mSceneLink; // the same scene, for the B forms
};

} // namespace Brio
