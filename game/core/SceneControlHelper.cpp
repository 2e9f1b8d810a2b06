/*
 * Changes the content of clips in a scene, each found by its path. Every operation looks up the
 * clip, casts its content to the kind it needs and answers false, empty or nothing when a step
 * fails. The A forms check that a scene is set and pass its weak link to the matching B form,
 * which does the work; mFireParticle and mFinishFader use that link directly. SetScene must
 * therefore come before the forms that take no scene.
 */
#include "game/core/SceneControlHelper.h"

#include "framework/particles/ParticleSystem.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/RectRenderable.h"
#include "framework/scene/Scene.h"

namespace Brio {

namespace {

// The clip at the path of a live scene; empty for an empty path or a scene that is gone.
ClipPtr FindClip(const std::string& path, const boost::weak_ptr<Scene>& scene)
{
    // The lock keeps the scene alive during the lookup, and a scene already destroyed gives null
    // here instead of a dangling pointer.
    const boost::shared_ptr<Scene> live = scene.lock();
    if (path.empty() || !live)
        return ClipPtr();
    return live->GetClip(path);
}

} // namespace

BrioVector2 GetWorldPosition(const BaseObject& object)
{
    return object.GetTransform() ? object.GetTransform()->GetAbsolutePosition() : object.GetPosition();
}

void SceneControlHelper::SetScene(const boost::shared_ptr<Scene>& scene)
{
    // Both members are set from the same pointer and must stay in step. The plain one does not
    // notice the scene's destruction, but the link does, so an A form called after that still ends
    // in an empty lookup.
    mScene = scene.get();
    mSceneLink = scene;
}

bool SceneControlHelper::mEnableImageA(std::string path, bool enable)
{
    if (mScene == nullptr)
        return false;
    return mEnableImageB(std::move(path), mSceneLink, enable);
}

bool SceneControlHelper::mEnableImageB(std::string path, boost::weak_ptr<Scene> scene, bool enable)
{
    const ClipPtr clip = FindClip(path, scene);
    if (!clip)
        return false;
    // The first kind of content that matches decides; the content is held while it changes.
    const boost::shared_ptr<TClipContent> content = clip->GetContent();
    TClipContent* const held = content.get();
    // Cast ahead of the chain because its branch needs two things, the type and an existing
    // particle system. A controller without a system falls through to the last branch, which shows
    // or hides the whole clip.
    auto* const particles = dynamic_cast<TParticleControler*>(held);
    if (auto* const image = dynamic_cast<TImageExRenderable*>(held))
        image->SetVisible(enable);
    else if (auto* const fader = dynamic_cast<TFaderInf*>(held))
        fader->SetRunning(enable);
    else if (particles && particles->GetParticleSystem())
        particles->GetParticleSystem()->SetPaused(!enable);
    else if (auto* const frame = dynamic_cast<TFrameRenderable*>(held))
        frame->SetVisible(enable);
    else
        clip->SetVisible(enable);
    return true;
}

boost::shared_ptr<TFaderInf> SceneControlHelper::mStartFaderA(std::string path, float time, bool loop)
{
    if (mScene == nullptr)
        return boost::shared_ptr<TFaderInf>();
    return mStartFaderB(std::move(path), mSceneLink, time, loop);
}

boost::shared_ptr<TFaderInf> SceneControlHelper::mStartFaderB(std::string path, boost::weak_ptr<Scene> scene,
                                                              float time, bool loop)
{
    const boost::shared_ptr<TFaderInf> fader = GetClipContentAs<TFaderInf>(FindClip(path, scene));
    if (!fader)
        return fader;
    // Without loop, the fader keeps the direction and looping it already had, and only its time
    // changes.
    if (loop) {
        fader->SetFadingIn(true);
        fader->SetLooping(true);
    }
    fader->SetTime(time);
    return fader;
}

bool SceneControlHelper::mPauseParticleA(std::string path, bool pause)
{
    if (mScene == nullptr)
        return false;
    return mPauseParticleB(std::move(path), mSceneLink, pause);
}

bool SceneControlHelper::mPauseParticleB(std::string path, boost::weak_ptr<Scene> scene, bool pause)
{
    const boost::shared_ptr<TParticleControler> particles = GetClipContentAs<TParticleControler>(FindClip(path, scene));
    if (!particles || !particles->GetParticleSystem())
        return false;
    particles->GetParticleSystem()->SetPaused(pause);
    return true;
}

bool SceneControlHelper::mFireParticle(std::string path)
{
    if (mScene == nullptr)
        return false;
    const boost::shared_ptr<TParticleControler> particles =
        GetClipContentAs<TParticleControler>(FindClip(path, mSceneLink));
    // A controller may exist without a system, so both are tested before the effect is fired.
    if (!particles || !particles->GetParticleSystem())
        return false;
    particles->GetParticleSystem()->Fire();
    return true;
}

void SceneControlHelper::mFinishFader(std::string path, bool fadeIn, bool atOnce)
{
    if (mScene == nullptr)
        return;
    const boost::shared_ptr<TFaderInf> fader = GetClipContentAs<TFaderInf>(FindClip(path, mSceneLink));
    if (!fader)
        return;
    if (atOnce)
        fader->Finish(fadeIn);
    else
        fader->StopAfterFade(fadeIn);
}

} // namespace Brio
