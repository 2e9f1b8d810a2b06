/*
 * Steps a screen's timed commands and particle systems, routes its standard buttons to overridable
 * hooks, and stores the base part of its state. UpdateTime drives both the command list and the
 * particle manager, and the Escape key takes the same path as a button press. Particle templates
 * come from the resource manager through one lookup, which serves both managed and stand-alone
 * systems.
 */
#include "game/app/GameBaseWidget.h"

#include "framework/core/System.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"

#include <cstdio>
#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>

namespace Brio {

namespace {

// The template of a particle resource; empty (and reported) when there is none.
std::shared_ptr<noxParticleSystem> FindTemplate(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    std::shared_ptr<noxParticleSystem> templ = resources ? resources->GetParticle(id) : nullptr;
    if (!templ)
        std::fprintf(stderr, "Particle resource not found: %s\n", id.c_str());
    return templ;
}

} // namespace

TGameBaseWidget::TGameBaseWidget(IGameApp* app)
    : mGameApp(app), mParticles(std::make_shared<noxParticleManager>())
{
}

TGameBaseWidget::~TGameBaseWidget() = default;

void TGameBaseWidget::UpdateTime(float dt)
{
    Widget::UpdateTime(dt);
    if (!mPaused) {
        // Commands run first, so a system spawned by a command that falls due in this step is
        // already in the manager when the particles are stepped.
        mCommands.Update(dt);
        mParticles->Update(dt);
    }
    MarkDirty();
}

void TGameBaseWidget::KeyDown(int key)
{
    if (key == kEscapeKey)
        ButtonDepress(kEscapeButton, 0);
}

void TGameBaseWidget::ButtonDepress(int id, int /*button*/)
{
    switch (id) {
    case kStartButton:
        // The flag brackets the call, so code reached from StartScreen can ask IsStarting.
        mStarting = true;
        StartScreen();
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
    // The pending commands stay; only the particles go.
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

boost::shared_ptr<TCommand> TGameBaseWidget::AddDelayedCall(boost::function<void()> callback, float delay)
{
    return mCommands.AddCommand(std::move(callback), 0.0f, delay);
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
    // LoadBasePart reads in this same order, so a change here needs the same change there. The
    // particles and the notice flag are not stored.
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
    // FireAt works on a copy, not on the template that later calls copy again.
    auto system = std::make_shared<noxParticleSystem>(*templ);
    system->FireAt(x, y);
    return system;
}

} // namespace Brio
