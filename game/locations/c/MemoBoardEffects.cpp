// The memory board's effects: the gems appearing and vanishing, their glows, the bang and the
// shaking of the board.

#include "game/locations/c/TMemoBoard.h"
#include "game/locations/c/MemoBoardShared.h"

#include "framework/particles/ParticleSystem.h"
#include "framework/scene/BouncingBody.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"

#include <algorithm>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

// --- effects --------------------------------------------------------------------------------

void TMemoBoard::PlayGemsAppear(const std::string& particleId)
{
    // Holds the total time of the latest gem that got a star, and times the glows and the show
    // sound. It stays 0 when no star could be made, so those follow at once.
    float last = 0.0f;
    const ClipPtr root = mBoardScene ? mBoardScene->GetRoot() : ClipPtr();
    for (int i = 0; i < mGame.GetGemCount() && root; ++i) {
        const BrioVector2 at = GemCentre(i);
        // The last argument is false because the star clip draws this system itself, through the
        // TParticleRenderable made below.
        const std::shared_ptr<noxParticleSystem> system = SpawnParticles(particleId, at.x - 40.0f, at.y, false);
        const ClipPtr star = system ? root->CreateChild(boost::shared_ptr<TClipContent>(), std::string()) : ClipPtr();
        if (!star) {
            // Without the star the gems still appear, at once.
            AddCommand([this] { SpawnOnGems("PARTICLE_SIGN_SPARKLE2", mGame.GetGemCount()); }, 0.0f, 0.0f);
            AddCommand(boost::bind(&TMemoBoard::RevealGems, this), 0.0f, 0.0f);
            continue;
        }
        const auto drawn = boost::make_shared<TTransformTree>(boost::make_shared<TParticleRenderable>(system));
        drawn->SetContent(boost::make_shared<TParticleUpdatable>(system, false));
        star->SetContent(drawn);
        star->SetPosition(at.x - 40.0f, at.y);
        // The cap bounds the wait for the gems: a system reporting 200 counts as 60, so the star
        // is still removed and the gems are still revealed.
        const float total = std::min(system->GetTotalTime(), 60.0f);
        // The queued removal holds weak pointers, so it doesn't keep the scene alive and does
        // nothing if the root or the star has gone by then.
        const boost::weak_ptr<ClipBase> weakRoot = root;
        const boost::weak_ptr<ClipBase> weakStar = star;
        AddCommand(
            [weakRoot, weakStar] {
                const ClipPtr r = weakRoot.lock();
                const ClipPtr s = weakStar.lock();
                if (r && s)
                    r->RemoveChild(s);
            },
            0.0f, total);
        const auto walker = boost::make_shared<PathWalker>(star);
        const float arcs[][2] = {{50.0f, 0.0f}, {50.0f, 180.0f}, {40.0f, 0.0f}, {30.0f, 180.0f}, {20.0f, 0.0f}, {10.0f, 180.0f}};
        for (const auto& arc : arcs)
            walker->AddCirclePath(CirclePath(arc[0], arc[1], 180.0f, 300.0f));
        PathWalker::Start(walker, GetCommandManager(), 0.0f);
        AddCommand([this] { SpawnOnGems("PARTICLE_SIGN_SPARKLE2", mGame.GetGemCount()); }, 0.0f, total);
        // RevealGems shows all the gems, not just this one, so the first star to finish uncovers
        // the whole set and the later calls set the same flag again.
        AddCommand(boost::bind(&TMemoBoard::RevealGems, this), 0.0f, total);
        last = total;
    }
    AddCommand(boost::bind(&TMemoBoard::ShowGlows, this), 0.0f, last);
    PlaySoundNamed("SOUND_MEMO_STARS_FLYING", 0, 1.0, false, 0.0f, false);
    AddCommand([this] { PlaySoundNamed("SOUND_MEMO_JEWEL_SHOW", 0, 1.0, false, 0.0f, false); }, 0.0f, last);
}

// Visibility is switched on the image, so the gem's node and body stay in place while it is
// hidden. A node whose renderable is not a TImageRenderable is passed over.
void TMemoBoard::RevealGems()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        if (const auto image = boost::dynamic_pointer_cast<TImageRenderable>(mGemNodes[static_cast<std::size_t>(i)]->GetRenderable()))
            image->SetVisible(true);
}

// The glows are clips of their own, not children of the gem images, so hiding the images would
// leave them lit without the ClearGlows at the end.
void TMemoBoard::HideGems()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        if (const auto image = boost::dynamic_pointer_cast<TImageRenderable>(mGemNodes[static_cast<std::size_t>(i)]->GetRenderable()))
            image->SetVisible(false);
    ClearGlows();
}

// Glows are found by colour, not by gem index: a gem of type 5 lights "_root.Glow5.glow". The
// types are a shuffle of distinct numbers, so two gems never claim the same clip.
void TMemoBoard::ShowGlows()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        const std::string glow = "_root.Glow" + std::to_string(mGame.GetGemType(i)) + ".glow";
        mEnableImageA(glow, true);
        mStartFaderA(glow, 0.0f, false);
        PlaceGlow(i);
    }
}

// Moves the outer clip, such as "_root.Glow5", while ShowGlows and ClearGlows switch the ".glow"
// image inside it. The position is read once per call, so a gem that moves later leaves its glow
// behind until this runs again. A bad index, no scene or no such clip means nothing happens.
void TMemoBoard::PlaceGlow(int gem)
{
    if (gem < 0 || gem >= mGame.GetGemCount() || !mBoardScene)
        return;
    const std::string path = "_root.Glow" + std::to_string(mGame.GetGemType(gem));
    if (const ClipPtr clip = mBoardScene->GetClip(path)) {
        const BrioVector2 at = mGemNodes[static_cast<std::size_t>(gem)]->GetAbsolutePosition();
        clip->mTTransformSetTranslationAbsolute(at.x, at.y);
    }
}

// Works from the current gem count and types, so it has to run while those still cover the lit
// gems. After ClearGems the count is 0 and the loop would touch nothing.
void TMemoBoard::ClearGlows()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        const std::string glow = "_root.Glow" + std::to_string(mGame.GetGemType(i)) + ".glow";
        mFinishFader(glow, false, true);
        mEnableImageA(glow, false);
    }
}

// The count is an upper limit: asking for 6 with three gems on the board gives three bursts.
void TMemoBoard::SpawnOnGems(const std::string& particleId, int count)
{
    for (int i = 0; i < std::min(count, mGame.GetGemCount()); ++i) {
        const BrioVector2 at = GemCentre(i);
        SpawnParticles(particleId, at.x, at.y, true);
    }
}

// Builds a fresh node for each landing, gives it the bang's particles and hands it to mBangClip,
// replacing the content of the bang before. Without a body or a particle system the node stays
// empty but is still set. The board's shake is then started on three clips.
void TMemoBoard::BoardBang()
{
    mBangNode = boost::make_shared<TTransformTree>();
    if (mBoardBody) {
        const BrioVector2 board = mBoardBody->GetPosition();
        // Stepped by the particle manager, drawn by the landing clip.
        if (const std::shared_ptr<noxParticleSystem> system =
                SpawnParticles("PARTICLE_BOARD_BANG", board.x, board.y + mBoardBody->GetHalfHeight(), false))
            mBangNode->SetRenderable(boost::make_shared<TParticleRenderable>(system));
    }
    if (mBangClip)
        mBangClip->SetContent(mBangNode);
    // Each walker gets the same seven paths from AddShakePaths, so the total of whichever clip
    // came last serves for all. With no clips it stays 0 and the reset follows almost at once.
    float total = 0.0f;
    for (const char* shake : {"_root.shake1", "_root.shake2", "_root.shake3"}) {
        const ClipPtr clip = mBoardScene ? mBoardScene->GetClip(shake) : ClipPtr();
        if (!clip)
            continue;
        const auto walker = boost::make_shared<PathWalker>(clip);
        AddShakePaths(*walker);
        PathWalker::Start(walker, GetCommandManager(), 0.0f);
        total = walker->GetTotalTime();
    }
    // The extra 0.01 puts the reset after the walkers' end, so that their last step does not come
    // after it.
    AddDelayedCall(boost::bind(&TMemoBoard::ResetShake, this), total + 0.01f);
}

// The vertical values swing to both sides and add up to nothing: 10 - 18 + 16 - 12 + 10 - 8 + 2 =
// 0.
void TMemoBoard::AddShakePaths(PathWalker& walker)
{
    for (const float dy : {10.0f, -18.0f, 16.0f, -12.0f, 10.0f, -8.0f, 2.0f})
        walker.AddLinePath(LinePath(0.05f, 0.0f, dy));
}

// Puts the clips back at exactly zero, so that no remainder of a shake is carried into the next
// one. A clip that is not in the scene is skipped.
void TMemoBoard::ResetShake()
{
    for (const char* shake : {"_root.shake1", "_root.shake2", "_root.shake3"})
        if (const ClipPtr clip = mBoardScene ? mBoardScene->GetClip(shake) : ClipPtr())
            clip->SetPosition(0.0f, 0.0f);
}

} // namespace Brio
