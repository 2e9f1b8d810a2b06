// The memory board's drop: the board falls, lands and scatters the gems.

#include "game/locations/c/TMemoBoard.h"
#include "game/locations/c/MemoBoardShared.h"

#include "framework/core/Random.h"
#include "framework/scene/BouncingBody.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

namespace Brio {

namespace {

// Leaves out the square root, so callers compare with squared speeds: dividing by 25 measures
// against a speed of 5.
float LengthSquared(const BrioVector2& v)
{
    return v.x * v.x + v.y * v.y;
}

} // namespace

// --- the drop and the landing ---------------------------------------------------------------

void TMemoBoard::DropBoard()
{
    // The drop runs in three steps, each queueing the next: gravity -6 here, 8 in BeginFall and 98
    // in FallFast. Y grows downwards, with the board at 285 and the floor at 565, so the negative
    // value lifts the board a little before it falls.
    SetBoardInMotion(-6.0f);
    AddCommand(boost::bind(&TMemoBoard::BeginFall, this), 0.0f, 0.4f);
    SetObjectActive(mAcceptButton, false);
    if (mGame.TakePickupTutorial())
        AddCommand(MakePickupGemsMessage(*this, boost::function<void()>(), false), 0.0f, 1.4f);
    // The first GetGemCount() entries of the shuffled offsets are the holes in use, one per gem.
    // DropGem turns each glimmer off again when its gem is put on target.
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        if (const boost::shared_ptr<ActiveObject> hole = HoleOf(mGame.GetHoleOffsets()[static_cast<std::size_t>(i)]))
            hole->SetGlimmering(true);
    ClearGlows();
}

// Gravity is set on the BouncingBody class, so the board and the gems share it. Zeroing their
// velocities as well makes them start the move together.
void TMemoBoard::SetBoardInMotion(float gravity)
{
    BouncingBody::SetGravity(gravity);
    if (mBoardBody)
        mBoardBody->SetVelocity(0.0f, 0.0f);
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        mGemBodies[static_cast<std::size_t>(i)]->SetVelocity(0.0f, 0.0f);
    PlaySoundNamed("SOUND_MEMO_GATE_MOVE", 0, 1.0, true, 1.1f, true);
    SetHolesActive(false);
}

void TMemoBoard::BeginFall()
{
    BouncingBody::SetGravity(8.0f);
    AddCommand(boost::bind(&TMemoBoard::FallFast, this), 0.0f, 0.75f);
}

// The callbacks are attached only now, so contacts during the two slower steps set off no sounds,
// scattering or landing.
void TMemoBoard::FallFast()
{
    BouncingBody::SetGravity(98.0f);
    if (mBoardBody) {
        mBoardBody->AddBounceCallback(
            [this](BouncingBody* body, TCollisionType kind) { OnBoardBounce(body, static_cast<int>(kind)); });
        mBoardBody->AddStopCallback([this] { OnBoardLanded(); });
    }
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        BouncingBody& gem = *mGemBodies[static_cast<std::size_t>(i)];
        gem.AddBounceCallback(
            [this](BouncingBody* body, TCollisionType kind) { OnGemBounce(body, static_cast<int>(kind)); });
        gem.AddBounceCallback([this](BouncingBody* body, TCollisionType) { ScatterGem(body); });
    }
    PlaySoundNamed("SOUND_MEMO_GATE_MOVE", 0, 1.0, true, 0.4f, true);
}

void TMemoBoard::OnBoardBounce(BouncingBody* body, int kind)
{
    if (kind != COLLISION_FLOOR || body == nullptr)
        return;
    // The squared speed sets the volume between 0.5 and 1: a speed of 4 gives 16 / 25 = 0.64, and
    // 5 or more gives full volume.
    const float volume = std::min(std::max(LengthSquared(body->GetVelocity()) / 25.0f, 0.5f), 1.0f);
    PlaySoundNamed("SOUND_BOARD_COLLISION", 0, volume, false, 0.0f, false);
    body->Stop();
    BouncingBody::SetGravity(9.8f);
    BoardBang();
}

// Land turns play on, and from here PickGem accepts gems and the accept button checks instead of
// dropping. The stop callback is removed so that a later stop of the board does not land it again.
void TMemoBoard::OnBoardLanded()
{
    mGame.Land();
    // The body runs a copy of its list: clearing it here is safe.
    if (mBoardBody)
        mBoardBody->ClearStopCallbacks();
    SetObjectActive(mAcceptButton, true);
    SetHolesActive(true);
    SetObjectActive(mResetButton, true);
}

void TMemoBoard::OnGemBounce(BouncingBody* body, int kind)
{
    if (body == nullptr)
        return;
    const BrioVector2 velocity = body->GetVelocity();
    const float speed2 = LengthSquared(velocity);
    const BrioVector2 at = body->GetPosition();
    // The pan follows the gem's place across the room: halfway to the right wall gives 60.
    const int pan = static_cast<int>(at.x / BouncingBody::GetRightWall() * 120.0f);
    PlaySoundNamed("SOUND_ITEM_COLLISION", pan, std::min(std::max(speed2 / 25.0f, 0.05f), 1.0f), false, 0.0f, false);
    // A gem that touches a side wall with no sideways speed gets a small push of 0.1 back into the
    // room, so it does not slide along the wall.
    if (velocity.x == 0.0f) {
        if (kind == COLLISION_LEFT_WALL)
            body->SetVelocity(0.1f, velocity.y);
        else if (kind == COLLISION_RIGHT_WALL)
            body->SetVelocity(-0.1f, velocity.y);
    }
    if (kind == COLLISION_FLOOR && speed2 > 2.0f)
        SpawnParticles("PARTICLE_ITEM_BANG", at.x, at.y + body->GetHalfHeight() - 10.0f, true);
}

void TMemoBoard::ScatterGem(BouncingBody* body)
{
    if (body == nullptr || !mBoardBody)
        return;
    // Both callbacks act on the first hit only (the body runs a copy of its list).
    body->ClearBounceCallbacks();
    const BrioVector2 v = body->GetVelocity();
    const float push =
        MemoBoardGame::ScatterPush(body->GetPosition().x, mBoardBody->GetPosition().x, mBoardBody->GetHalfWidth());
    // Subtracting 15 centres the random part. With v.x 0, a draw of 20 and a push of 15 the gem
    // leaves at 20 sideways, while a vertical speed of 6 drops to 4.
    body->SetVelocity(v.x + Rand(30.0f) - 15.0f + push, v.y / 1.5f);
}

} // namespace Brio
