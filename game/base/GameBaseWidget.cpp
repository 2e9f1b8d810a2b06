/*
 * Steps a screen's timed commands, particle systems and overlay fade from UpdateTime, and builds
 * the buttons, faders and clips that derived screens put on show. The animation starters wrap a
 * controller in a command and queue it in mCommands; nothing moves until UpdateTime runs the
 * queue, so pausing the screen freezes commands, particles and reveal together. The overlay starts
 * opaque in OnAddedToManager, and a reveal then counts mRevealLeft down to zero and hides it. A
 * save carries the flags and the commands, not the particles or the overlay.
 */
#include "game/base/GameBaseWidget.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/DataText.h"
#include "framework/core/System.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Controllers.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Transform.h"
#include "framework/scene/WidgetFader.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

namespace {

// The template of a particle resource; empty (and reported) when there is none.
std::shared_ptr<noxParticleSystem> FindTemplate(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    std::shared_ptr<noxParticleSystem> templ = resources ? resources->GetParticle(id) : nullptr;
    // A missing resource manager and an unknown id end the same way, so callers need only one null
    // test.
    if (!templ)
        std::fprintf(stderr, "Particle resource not found: %s\n", DataText(id).c_str());
    return templ;
}

using boost::placeholders::_1;

// The overlay's reveal: alpha per second and seconds.
constexpr float kRevealRate = -2.5f;
// Rate and time belong together: 2.5 x 0.4 = 1.0, so an opaque overlay reaches zero just as the
// time runs out. With a slower rate alone it would vanish from a half-faded state.
constexpr float kRevealTime = 0.4f;

Image* FindImage(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    // An empty id gives null without a report, unlike FindTemplate.
    return resources && !id.empty() ? resources->GetImage(id) : nullptr;
}

// The fader as a new node's renderable, under the parent and/or handed out.
void PlaceInNode(const boost::shared_ptr<TRenderable>& renderable, const boost::shared_ptr<TTransformTree>& parent,
                 boost::shared_ptr<TTransformTree>* node, boost::shared_ptr<TTransformTree>& made)
{
    // With neither a parent nor an out pointer nobody could reach the node, so none is made and
    // the caller's pointer stays empty.
    if (!parent && !node)
        return;
    made = boost::make_shared<TTransformTree>(renderable);
    if (parent)
        parent->AddChild(made);
    if (node)
        *node = made;
}

} // namespace

TGameBaseWidget::TGameBaseWidget(IGameApp* app)
    : mGameApp(app), mParticles(std::make_shared<noxParticleManager>())
{
}

TGameBaseWidget::~TGameBaseWidget() = default;

void TGameBaseWidget::OnAddedToManager(WidgetManager* manager)
{
    Widget::OnAddedToManager(manager);
    if (!mOverlayImage || !manager)
        return;
    // A screen that joins again with the same image keeps its overlay; a changed image gets a new
    // one. Size, alpha and the disabled state are set afresh either way.
    if (!mOverlay || mOverlay->GetImage() != mOverlayImage)
        mOverlay = boost::make_shared<TWidgetFader>(mOverlayImage);
    BrioAppBase* app = manager->GetApp();
    mOverlay->SetSize(app ? app->GetWidth() : 1024, app ? app->GetHeight() : 768);
    mOverlay->SetAlpha(1.0f);
    mOverlay->SetDisabled(true);
    AddTrackedOnce(mOverlay.get(), manager);
}

// Only plain pointers are passed on, so the caller must keep the widget alive: mOverlay and
// mMadeWidgets hold the owners for the two uses here.
void TGameBaseWidget::AddTrackedOnce(Widget* widget, WidgetContainer* container)
{
    if (!widget || !container)
        return;
    TrackWidget(widget);
    container->AddWidget(widget);
}

void TGameBaseWidget::UpdateTime(float dt)
{
    Widget::UpdateTime(dt);
    // The flag is tested once per update, so a command that pauses the screen still lets the
    // particles and the reveal take this dt.
    if (!mPaused) {
        mCommands.Update(dt);
        mParticles->Update(dt);
        UpdateReveal(dt);
    }
    MarkDirty();
}

void TGameBaseWidget::KeyDown(int key)
{
    // The key takes the button path, so an override of ButtonDepress sees it as well.
    if (key == kEscapeKey)
        ButtonDepress(kEscapeButton, 0);
}

void TGameBaseWidget::ButtonDepress(int id, int /*button*/)
{
    switch (id) {
    case kStartButton:
        mStarting = true;
        StartScreen();
        // The flag covers only work done inside StartScreen; a delayed call queued there runs with
        // it false again.
        mStarting = false;
        break;
    case kExitButton:
        ExitToMenu();
        break;
    case kEscapeButton:
        OnEscape();
        break;
    default:
        break;
    }
}

void TGameBaseWidget::ClearScene()
{
    // Queued commands stay, so a delayed spawn can still bring particles after this.
    mParticles->KillAll();
}

void TGameBaseWidget::DrawParticles(Graphics& g)
{
    mParticles->Render(g);
}

void TGameBaseWidget::ExitToMenu()
{
    mExiting = true;
    DoClose();
    mExiting = false;
}

std::shared_ptr<ButtonWidget> TGameBaseWidget::CreateButton(WidgetContainer* container, const std::wstring& label,
                                                           Image* image, int id)
{
    auto button = std::make_shared<ButtonWidget>(id, this);
    button->SetFont(mFont);
    button->mLabel = label;
    if (image) {
        button->SetImages(image, nullptr, nullptr);
        button->Resize(0.0f, 0.0f, image->GetWidth(), image->GetHeight());
    }
    // Before the screen has a manager and without a container, the button is made and kept but
    // joins nothing.
    AddTrackedOnce(button.get(), container ? container : GetManager());
    // The list only grows, so a button lives as long as the screen even when the caller drops the
    // pointer.
    mMadeWidgets.push_back(button);
    return button;
}

bool TGameBaseWidget::IsOverlayFading() const
{
    return mRevealLeft > 0.0f;
}

TGameBaseWidget::CommandPtr TGameBaseWidget::AddDelayedCall(boost::function<void()> callback, float delay)
{
    return mCommands.AddCommand(std::move(callback), 0.0f, delay);
}

void TGameBaseWidget::SpawnParticlesDelayed(const std::string& id, float x, float y, float delay, bool drawn)
{
    // The id is captured by value, since the caller's string may be gone when the delay ends.
    const CommandPtr command = AddDelayedCall([this, id, x, y, drawn] { SpawnParticles(id, x, y, drawn); }, delay);
    // The callback holds a plain this pointer, which would mean nothing in a loaded game.
    command->SetPersistent(false);
}

void TGameBaseWidget::BringFaderToFront()
{
    if (mOverlay && mOverlay->GetParent())
        mOverlay->GetParent()->BringToFront(mOverlay.get());
}

void TGameBaseWidget::HideOverlay()
{
    if (!mOverlay)
        return;
    // Without this, a running reveal would go on changing the overlay in the next update.
    mRevealLeft = 0.0f;
    mOverlay->SetDisabled(true);
    mOverlay->SetVisible(false);
    mOverlay->SetAlpha(0.0f);
}

// The reveal is no command of the screen: a load or a second start clears those, and a reveal
// cut short would leave the overlay half dark over the scene, taking every click.
void TGameBaseWidget::RevealFromOverlay()
{
    if (!mOverlay)
        return;
    const float start = mOverlay->GetAlpha();
    // The time is fixed whatever the starting alpha: from 0.5 the overlay is transparent after 0.2
    // s but stays visible and enabled for the full 0.4 s. A second call starts the countdown
    // again.
    mRevealLeft = kRevealTime;
    mOverlay->SetVisible(true);
    mOverlay->SetDisabled(false);
    BringFaderToFront();
    mOverlay->SetAlpha(start);
}

void TGameBaseWidget::RevealBuiltScene()
{
    // A hidden, transparent or already fading overlay is left alone, so repeated calls do not
    // restart the fade.
    if (!mOverlay || !mOverlay->IsVisible() || mOverlay->GetAlpha() <= 0.0f || IsOverlayFading())
        return;
    RevealFromOverlay();
    // This must follow RevealFromOverlay, which enables the overlay.
    mOverlay->SetDisabled(true);
}

void TGameBaseWidget::UpdateReveal(float dt)
{
    if (mRevealLeft <= 0.0f || !mOverlay)
        return;
    // The step is cut to the time left: with 0.1 s left and a dt of 0.25 the alpha falls by 0.25,
    // not 0.625, and the time left becomes exactly zero.
    const float step = std::min(dt, mRevealLeft);
    mRevealLeft -= step;
    mOverlay->SetAlpha(std::max(0.0f, mOverlay->GetAlpha() + kRevealRate * step));
    if (mRevealLeft > 0.0f)
        return;
    mRevealLeft = 0.0f;
    mOverlay->SetDisabled(true);
    mOverlay->SetVisible(false);
}

TGameBaseWidget::CommandPtr TGameBaseWidget::MoveTo(boost::shared_ptr<TTransform> transform, float vx, float vy,
                                                    float time, float delay, bool save)
{
    if (!transform)
        transform = boost::make_shared<TTransform>();
    // The vector is a speed, not a destination: 50 for 2 s shifts by 100. The bound function
    // shares ownership of the controller, so the caller need not keep it.
    const auto controller = boost::make_shared<cMoveControler>(BrioVector2(vx, vy), std::move(transform));
    const CommandPtr command =
        mCommands.AddUpdateCommand(boost::bind(&cMoveControler::mUpdate, controller, _1), time, delay);
    command->SetPersistent(save);
    return command;
}

TGameBaseWidget::CommandPtr TGameBaseWidget::RotateTo(boost::shared_ptr<TTransform> transform,
                                                      float degreesPerSecond, float time, float delay, bool save)
{
    if (!transform)
        transform = boost::make_shared<TTransform>();
    // Also a rate: 90 degrees per second for 0.5 s turns by 45.
    const auto controller = boost::make_shared<cRotationControler>(degreesPerSecond, std::move(transform));
    const CommandPtr command =
        mCommands.AddUpdateCommand(boost::bind(&cRotationControler::mUpdate, controller, _1), time, delay);
    command->SetPersistent(save);
    return command;
}

TGameBaseWidget::CommandPtr TGameBaseWidget::ScaleTo(boost::shared_ptr<TTransform> transform, float rate, float time,
                                                     float delay, bool save)
{
    return ScaleTo(std::move(transform), rate, rate, time, delay, save);
}

TGameBaseWidget::CommandPtr TGameBaseWidget::ScaleTo(boost::shared_ptr<TTransform> transform, float rateX,
                                                     float rateY, float time, float delay, bool save)
{
    if (!transform)
        transform = boost::make_shared<TTransform>();
    const auto controller = boost::make_shared<cScaleControler>(BrioVector2(rateX, rateY), std::move(transform));
    const CommandPtr command =
        mCommands.AddUpdateCommand(boost::bind(&cScaleControler::mUpdate, controller, _1), time, delay);
    command->SetPersistent(save);
    return command;
}

boost::shared_ptr<TFader> TGameBaseWidget::ShowFadingImage(const std::string& imageId, float fadeIn, float fadeOut,
                                                           float stay, float alphaIn, float alphaOut,
                                                           const boost::shared_ptr<TTransformTree>& parent,
                                                           boost::shared_ptr<TTransformTree>* node)
{
    const auto fader = boost::make_shared<TFader>(FindImage(imageId));
    boost::shared_ptr<TTransformTree> made;
    PlaceInNode(fader, parent, node, made);

    // Ends up as the fade that finishes last: the fade out if there is one, else the fade in, else
    // empty.
    CommandPtr last;
    if (fadeIn <= 0.0f) {
        fader->SetAlpha(alphaIn);
    } else {
        // Alpha per second: 0.8 over 0.4 s gives 2.
        const auto in = boost::make_shared<cFaderControler>(alphaIn / fadeIn, fader);
        last = mCommands.AddUpdateCommand(boost::bind(&cFaderControler::mUpdate, in, _1), fadeIn, 0.0f);
        last->SetPersistent(false);
    }
    if (fadeOut > 0.0f) {
        // alphaOut is the amount taken off, not the final alpha: 1.0 less 0.7 leaves 0.3. With a
        // fadeIn of 0.5 and a stay of 2 this starts at 2.5 s; a negative fadeIn counts as zero.
        const auto out = boost::make_shared<cFaderControler>(-alphaOut / fadeOut, fader);
        last = mCommands.AddUpdateCommand(boost::bind(&cFaderControler::mUpdate, out, _1), fadeOut,
                                          std::max(fadeIn, 0.0f) + stay);
        last->SetPersistent(false);
    }
    // Without any fade the node stays under its parent, and a node made only for the out pointer
    // is the caller's to remove.
    if (made && parent && last) {
        // Weak pointers keep the queued callback from holding the tree alive; if either node is
        // gone by then, nothing happens.
        const boost::weak_ptr<TTransformTree> owner = parent;
        const boost::weak_ptr<TTransformTree> child = made;
        last->AddFinishCallback([owner, child] {
            const boost::shared_ptr<TTransformTree> tree = owner.lock();
            const boost::shared_ptr<TTransformTree> shown = child.lock();
            if (tree && shown)
                tree->RemoveChild(shown);
        });
    }
    return fader;
}

boost::shared_ptr<TFaderInf> TGameBaseWidget::ShowPulsingImage(const std::string& imageId, float fadeIn,
                                                                float fadeOut, float maxAlpha, float amplitude,
                                                                float wait, bool startFadingIn,
                                                                const boost::shared_ptr<TTransformTree>& parent,
                                                                boost::shared_ptr<TTransformTree>* node)
{
    const auto fader = boost::make_shared<TFaderInf>(FindImage(imageId));
    const float top = std::clamp(maxAlpha, 0.0f, 1.0f);
    fader->SetMaxAlpha(top);
    // The clamp comes first: a maxAlpha of 1.5 with amplitude 0.4 pulses between 1.0 and 0.6.
    fader->SetMinAlpha(top - amplitude);
    fader->mWaitTimeHigh = wait;
    fader->mWaitTimeLow = wait;
    fader->SetFadeInTime(fadeIn);
    fader->SetFadeOutTime(fadeOut);
    fader->SetFadingIn(startFadingIn);
    // Restarted after the setters, so the first cycle uses these limits, times and direction. No
    // command drives or ends it, so its node stays until someone removes it.
    fader->Restart();
    boost::shared_ptr<TTransformTree> made;
    PlaceInNode(fader, parent, node, made);
    return fader;
}

boost::shared_ptr<Clip> TGameBaseWidget::CreateStretchedImage(const std::string& imageId, const BrioVector2& a,
                                                              const BrioVector2& b)
{
    const boost::shared_ptr<Clip> outer = Clip::Create(imageId);
    outer->SetPosition(a.x, a.y);
    // In radians, with the sign turned: from (0, 0) to (100, 100) gives minus a quarter of pi.
    outer->SetRotation(-std::atan2(b.y - a.y, b.x - a.x));
    Image* image = FindImage(imageId);
    const auto renderable = boost::make_shared<TImageExRenderable>(image);
    const ClipPtr inner = outer->CreateChild(renderable, imageId);
    const float width = image ? static_cast<float>(image->GetWidth()) : 0.0f;
    // An unknown image has width 0; the test avoids the division, and the outer clip is still
    // returned, placed and turned.
    if (inner && width > 0.0f) {
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        // One scale serves both axes, so the thickness grows too: a 100 x 20 image over a length
        // of 300 is scaled by 3 and becomes 60 high.
        const float scale = length / width;
        inner->SetScale(scale, scale);
        // Half the scaled width, 150 in that case, puts the image's centre midway between a and b.
        inner->SetPosition(width * scale * 0.5f, 0.0f);
    }
    return outer;
}

std::shared_ptr<noxParticleSystem> TGameBaseWidget::SpawnParticles(const std::string& id, float x, float y,
                                                                    bool drawn)
{
    const std::shared_ptr<noxParticleSystem> templ = FindTemplate(id);
    if (!templ)
        return nullptr;
    std::shared_ptr<noxParticleSystem> system = mParticles->SpawnPS(templ, x, y);
    if (system && !drawn)
        mParticles->SetSystemHidden(system, true);
    return system;
}

void TGameBaseWidget::SaveBasePart(boost::archive::binary_oarchive& ar) const
{
    // LoadBasePart reads in this same order; a change on one side alone makes saves unreadable.
    ar << mPaused << mStarting << mExiting;
    ar << mCommands;
}

void TGameBaseWidget::LoadBasePart(BoundedIArchive& ar)
{
    mCommands.Clear();
    ar >> mPaused >> mStarting >> mExiting;
    ar >> mCommands;
}

std::shared_ptr<noxParticleSystem> CreateParticleSystem(const std::string& id, float x, float y)
{
    const std::shared_ptr<noxParticleSystem> templ = FindTemplate(id);
    if (!templ)
        return nullptr;
    // A copy is fired, so the shared template stays as it was for later spawns.
    auto system = std::make_shared<noxParticleSystem>(*templ);
    system->FireAt(x, y);
    return system;
}

} // namespace Brio
