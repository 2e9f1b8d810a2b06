// Particles and buttons of the game screen's scene, and the registry names of the calls the
// screen's own timed commands hold.
#include "game/core/GamesBase.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Renderer.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceImage.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

namespace Brio {

namespace {

// Every call a command of the screen may hold, so that it survives a save.
const nsFunctionInfo::FunctionInfoTable gGamesBaseCommandFunctions("GamesBase", {
    {"RunAttachParticleToClip", &GamesBase::RunAttachParticleToClip},
    {"HideMessage", &GamesBase::HideMessage},
    {"HideTutorial", &GamesBase::HideTutorial},
    {"HideOverlays", &GamesBase::HideOverlays},
    {"ShowTutorialNow", &GamesBase::ShowTutorialNow},
    {"EndCursorMove", &GamesBase::EndCursorMove},
    {"StepCursorMove", &GamesBase::StepCursorMove},
    {"StartMajorHintScreen", &GamesBase::StartMajorHintScreen},
});

// A boost pointer that shares the ownership of a std one.
template <class T, class U>
boost::shared_ptr<T> ShareAsBoost(const std::shared_ptr<U>& pointer)
{
    if (!pointer)
        return boost::shared_ptr<T>();
    // The deleter deletes nothing. It holds a copy of the std pointer and resets it, so the object
    // lives until the last boost copy and the last std copy are both gone.
    return boost::shared_ptr<T>(pointer.get(), [keep = pointer](T*) mutable { keep.reset(); });
}

} // namespace

// --- particles ----------------------------------------------------------------------------

ClipPtr GamesBase::AttachParticleToClip(const std::string& particleId, const std::string& clipPath, Scene* scene)
{
    // A null scene stands for the screen's current one, which is how RunAttachParticleToClip asks
    // for it.
    Scene* target = scene != nullptr ? scene : mScene;
    if (target == nullptr)
        return ClipPtr();
    const ClipPtr clip = target->GetClip(clipPath);
    if (!clip)
        return ClipPtr();
    const BrioVector2 position = clip->GetAbsolutePosition();
    std::shared_ptr<noxParticleSystem> system = CreateParticleSystem(particleId, position.x, position.y);
    if (!system)
        return ClipPtr();
    // The system becomes the content of the clip itself, where AttachParticleToObject adds a child
    // clip and leaves the content alone. The move passes this function's share to the controller.
    clip->SetContent(boost::shared_ptr<TClipContent>(new TParticleControler(std::move(system), true)));
    return clip;
}

// Queues the attachment as a command that holds copies of both names and a weak link, so waiting
// keeps no scene alive. The clip is looked up when the command runs, not now.
void GamesBase::AttachParticleToClipLater(float delay, const std::string& particleId, const std::string& clipPath,
                                          const boost::weak_ptr<Scene>& scene)
{
    boost::weak_ptr<Scene> empty;
    // Two weak pointers of which neither orders before the other have the same owner, so this is
    // true for a link that was never set. Testing expired() would not do: it is also true for a
    // destroyed scene, and the particles would then land in the current one.
    const bool ownScene = !scene.owner_before(empty) && !empty.owner_before(scene);
    AddCommand(boost::bind(&GamesBase::RunAttachParticleToClip, this, particleId, clipPath, scene, ownScene), 0.0f,
               delay);
}

void GamesBase::RunAttachParticleToClip(std::string particleId, std::string clipPath, boost::weak_ptr<Scene> scene,
                                        bool ownScene)
{
    // The flag was settled when the command was queued, because here an unset link and a link to a
    // destroyed scene both lock to null.
    if (ownScene) {
        AttachParticleToClip(particleId, clipPath, nullptr);
        return;
    }
    // A given scene that is gone takes nothing.
    if (const boost::shared_ptr<Scene> live = scene.lock())
        AttachParticleToClip(particleId, clipPath, live.get());
}

// Gives the system a child clip of its own and returns that child, so the clip keeps its content.
// Without a scene, clip or system the result is an empty pointer.
ClipPtr GamesBase::AttachParticleToObject(const std::string& particleId, const std::string& clipPath)
{
    if (mScene == nullptr)
        return ClipPtr();
    const ClipPtr clip = mScene->GetClip(clipPath);
    if (!clip)
        return ClipPtr();
    const BrioVector2 position = clip->GetAbsolutePosition();
    // The clip draws it; the manager only keeps it.
    std::shared_ptr<noxParticleSystem> system = SpawnParticles(particleId, position.x, position.y, false);
    if (!system)
        return ClipPtr();
    return clip->CreateChild(boost::shared_ptr<TClipContent>(new TParticleControler(std::move(system), true)), "");
}

std::shared_ptr<noxParticleSystem> GamesBase::SpawnParticlesAtObject(const std::string& particleId,
                                                                     const std::string& clipPath, bool doNotStart)
{
    if (mScene == nullptr)
        return nullptr;
    const ClipPtr clip = mScene->GetClip(clipPath);
    // A missing clip does not stop the spawn: the system then starts at (0, 0). Null comes back
    // when there is no scene or no system could be made.
    const BrioVector2 position = clip ? clip->GetAbsolutePosition() : BrioVector2(0.0f, 0.0f);
    std::shared_ptr<noxParticleSystem> system = SpawnParticles(particleId, position.x, position.y, true);
    if (system && doNotStart)
        system->SetPaused(true);
    return system;
}

// --- buttons ------------------------------------------------------------------------------

std::shared_ptr<ButtonEx> GamesBase::CreateButtonEx(const std::string& normal, const std::string& over,
                                                    const std::string& pressed, int id)
{
    Image* normalImage = FindResourceImage(normal);
    auto button = std::make_shared<ButtonEx>(id, this);
    button->SetImages(normalImage, FindResourceImage(over), FindResourceImage(pressed));
    button->SetUseHitMask(true);
    // The normal image sets the size of the button. Without it the bounds stay as the constructor
    // left them.
    if (normalImage != nullptr)
        button->SetBounds(0, 0, normalImage->GetWidth(), normalImage->GetHeight());
    // The manager is given a plain pointer while the share goes to the caller, so a button should
    // leave through DropTrackedButton before its last share is released.
    if (WidgetManager* manager = GetManager())
        AddWidgetTracked(button.get(), manager);
    return button;
}

void GamesBase::DropTrackedButton(const std::shared_ptr<ButtonEx>& button)
{
    DropTrackedWidget(button.get());
}

void GamesBase::DropTrackedWidget(Widget* widget)
{
    if (!widget)
        return;
    // The parent lets go of the widget before the tracking does. A widget without a parent is just
    // untracked, and null is ignored.
    if (WidgetContainer* parent = widget->GetParent())
        parent->RemoveWidget(widget);
    Untrack(widget);
}

std::shared_ptr<ButtonEx> GamesBase::CreateSceneButton(const std::string& clipName, const std::string& descName)
{
    // Without a scene the description keeps its default values and a button is still made from
    // them.
    sSceneButtonDesc desc;
    if (mScene != nullptr)
        mScene->ReadSceneButtonDesc(descName, desc, sSceneButtonDesc());
    std::shared_ptr<ButtonEx> button = CreateButtonEx(desc.mImage, desc.mOverImage, desc.mOnImage, desc.mID);
    button->SetUseHitMask(desc.mUseMask);
    button->SetHitWhenHidden(true);
    button->SetGame(this);
    button->SetHintText(desc.mContext);

    const std::string path = "_root." + clipName;
    const ClipPtr clip = mScene != nullptr ? mScene->GetClip(path) : ClipPtr();
    // Without its clip the button is returned as a plain widget. It is not entered in
    // mSceneButtons, so RestoreSceneButtons will not look after it.
    if (!clip)
        return button;
    clip->SetContent(boost::shared_ptr<TClipContent>(new TWidgetControler(ShareAsBoost<Widget>(button))));
    // The clip's controller now presents the button, so the widget itself is hidden, and hits
    // while hidden stay on to keep it clickable.
    button->SetVisible(false);
    button->SetHitWhenHidden(true);
    // A button made again for the clip of this scene, or of a scene that is gone (a restart),
    // replaces the one kept for it.
    const boost::weak_ptr<Scene>& scene = GetSceneLink();
    const auto same = std::find_if(mSceneButtons.begin(), mSceneButtons.end(), [&](const sSceneButton& kept) {
        // The same ownership test as for delayed particles: it compares scenes without locking
        // them and also works for links that have expired.
        const bool sameScene = !kept.scene.owner_before(scene) && !scene.owner_before(kept.scene);
        return kept.clipPath == path && (sameScene || kept.scene.expired());
    });
    if (same != mSceneButtons.end()) {
        // The old button is taken from its container first, since the erase below may release its
        // last share.
        if (same->button != button)
            DropTrackedButton(same->button);
        mSceneButtons.erase(same);
    }
    // The entry keeps a share of the button, so it outlives the clip content and can be put into a
    // reloaded scene.
    mSceneButtons.push_back({path, button, scene});
    return button;
}

// Puts kept buttons back into a scene that has replaced theirs, matching them by clip path.
void GamesBase::RestoreSceneButtons()
{
    const boost::shared_ptr<Scene> scene = GetSceneLink().lock();
    if (!scene)
        return;
    for (sSceneButton& kept : mSceneButtons) {
        // Only buttons whose scene was replaced; a live one keeps its own.
        if (!kept.scene.expired())
            continue;
        const ClipPtr clip = scene->GetClip(kept.clipPath);
        const boost::shared_ptr<TWidgetControler> controller = GetClipContentAs<TWidgetControler>(clip);
        // A load leaves the clip a controller without its widget.
        if (!controller || controller->GetWidget())
            continue;
        clip->SetContent(boost::shared_ptr<TClipContent>(new TWidgetControler(ShareAsBoost<Widget>(kept.button))));
        // Linking the entry to the new scene makes the next call skip it, until that scene is
        // replaced in turn.
        kept.scene = scene;
    }
}

} // namespace Brio
