// The play on a labyrinth level: arrows, the character's walk, the goal, the walk back and the
// hint runner, and the level's draw.
#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "game/minigames/labyrinth/LabLevel.h"
#include "game/minigames/labyrinth/LabPathSearch.h"

#include <algorithm>
#include <cmath>

namespace Brio {

namespace {

// Half a cell's side in pixels. The level's walls, items and arrows are kept per half-cell, two to
// a cell each way, and SetTileset makes a drawn cell twice this size.
constexpr int kHalf = cLabLevel::kHalfCell;
// A piece at rest stands this far into its half-cell each way.
constexpr int kRestInset = 8;
// Pixels per update step of 10 ms.
constexpr float kStepSeconds = 0.01f;

// Pixels from the level's origin, not from the screen's: the callers that draw add the origin and
// the character's offset. Half-cell 3 gives 3 * kHalf + 8.
float RestPosition(int cell)
{
    return static_cast<float>(cell * kHalf + kRestInset);
}

// The cast cuts towards zero, so a coordinate between -kHalf and 0 also falls in half-cell 0. For
// a rest position this gives back the half-cell it was made from.
int CellOf(float pixels)
{
    return static_cast<int>(pixels / static_cast<float>(kHalf));
}

// The 0 for equal coordinates matters: the route walkers multiply it by their speed, so an axis
// that already stands on its target gets no velocity at all.
float SignOf(float value)
{
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}

// Moves a coordinate by its velocity over `steps` update steps; a velocity that would carry it
// past the target stops at it and becomes 0.
void Advance(float& position, float& velocity, float target, float steps)
{
    if (velocity == 0.0f)
        return;
    const float next = position + velocity * steps;
    // The target is assigned, not approached, so callers may compare the velocity with exactly 0
    // to see that the axis has arrived. From 39 at 2 pixels per step, one step would give 41; with
    // the target at 40 the position becomes 40 and the velocity 0.
    if ((velocity > 0.0f && next >= target) || (velocity < 0.0f && next <= target)) {
        position = target;
        velocity = 0.0f;
    } else {
        position = next;
    }
}

} // namespace

// Before C++17 these definitions give the arrays the storage that indexing them with a run-time
// direction needs; from C++17 on they are redundant but still allowed.
constexpr int cLabDirection::kColumn[4];
constexpr int cLabDirection::kRow[4];

// --- the character ------------------------------------------------------------------------------

cLabCharacter::cLabCharacter(cLabLevel* owner) : level(owner) {}

// The target moves along with the position, so no unfinished step is left to aim at. The moving
// flag is not touched here, which is why Reset calls Halt first.
void cLabCharacter::PlaceAt(int atColumn, int atRow)
{
    column = targetColumn = static_cast<std::int16_t>(atColumn);
    row = targetRow = static_cast<std::int16_t>(atRow);
    x = RestPosition(atColumn);
    y = RestPosition(atRow);
    velocityX = velocityY = 0.0f;
}

// Stops the walk where it is, even between two rest positions, and keeps the target, the direction
// and the frozen flag. No callback runs, so neither the end of a route nor a stop is reported.
void cLabCharacter::Halt()
{
    moving = false;
    followingRoute = false;
    velocityX = velocityY = 0.0f;
}

// Starts a walk of one half-cell; Move carries it out over the next updates. The half-cell ahead
// is not tested here, so a caller has to ask IsFree first. A call during a walk or after the goal
// is ignored.
void cLabCharacter::Step(int towards)
{
    if (moving || frozen)
        return;
    targetColumn = static_cast<std::int16_t>(column + cLabDirection::kColumn[towards]);
    targetRow = static_cast<std::int16_t>(row + cLabDirection::kRow[towards]);
    velocityX = kWalkSpeed * static_cast<float>(cLabDirection::kColumn[towards]);
    velocityY = kWalkSpeed * static_cast<float>(cLabDirection::kRow[towards]);
    moving = true;
    direction = static_cast<std::uint8_t>(towards);
}

// Works out the next position on copies and takes it over only when its half-cell is free. When
// both axes have come to rest, the same call picks the next leg: the next corner on a route,
// otherwise whatever Arrive decides.
void cLabCharacter::Move(float dt)
{
    if (!moving || frozen)
        return;
    const float steps = dt / kStepSeconds;
    float nextX = x;
    float nextY = y;
    // Only the position is a copy; Advance changes the velocity members directly. That is why the
    // blocked branch below has to clear them itself.
    Advance(nextX, velocityX, RestPosition(targetColumn), steps);
    Advance(nextY, velocityY, RestPosition(targetRow), steps);
    const int nextColumn = CellOf(nextX);
    const int nextRow = CellOf(nextY);
    if (level->IsFree(nextColumn, nextRow)) {
        x = nextX;
        y = nextY;
        column = static_cast<std::int16_t>(nextColumn);
        row = static_cast<std::int16_t>(nextRow);
    } else {
        // Never on a sound route; the character stays at rest where it is.
        x = RestPosition(column);
        y = RestPosition(row);
        velocityX = velocityY = 0.0f;
    }
    // The blocked branch ends here too, since it has set both velocities to 0, so a walk that was
    // stopped still gets its decision in this update.
    if (velocityX == 0.0f && velocityY == 0.0f) {
        if (followingRoute)
            NextRoutePoint();
        else
            Arrive();
    }
    // Grows only while the character walks, as the early return above skips it at rest; Draw turns
    // it into the picture's frame.
    animationTime += dt;
}

// Decides what happens on a half-cell the character has just reached. A key is taken first, then
// an arrow may turn the walk, then the walk goes straight on, and only when that is blocked does
// it stop. At most one step is started.
void cLabCharacter::Arrive()
{
    // Must come before the calls to Step below, which do nothing while this flag is set.
    moving = false;
    if (level->ItemAt(column, row) & cLabLevel::kKeyHere)
        level->TakeKey(column, row);
    const int ahead = direction;
    // The local pointer keeps the arrow in existence until the end of this block, though
    // RemoveArrow empties its slot in the meantime.
    if (const std::shared_ptr<cLabArrow> arrow = level->ArrowAt(column, row)) {
        const int turn = arrow->direction;
        // An arrow that points at a wall is neither used nor removed; the character passes it and
        // tries to go on in its old direction.
        if (arrow->alive &&
            level->IsFree(column + cLabDirection::kColumn[turn], row + cLabDirection::kRow[turn])) {
            float px = 0.0f;
            float py = 0.0f;
            level->HalfCellCentre(column, row, px, py);
            level->Spawn("PARTICLE_LAB_ARROW_DISAPPEAR", px, py);
            level->Play("SOUND_LAB_ARROW_COLLECT");
            // Step sets only the target, so column and row still name the arrow's half-cell when
            // RemoveArrow is called with them.
            Step(turn);
            level->RemoveArrow(column, row);
            return;
        }
    }
    if (level->IsFree(column + cLabDirection::kColumn[ahead], row + cLabDirection::kRow[ahead])) {
        Step(ahead);
        return;
    }
    // Neither an arrow nor the way ahead gave a step. The character now stands with moving off,
    // and what follows is left to whoever set onStopped.
    level->Play("SOUND_LAB_BAD_MOVE");
    if (onStopped)
        onStopped();
}

// Takes over from any step in progress, whose velocities are dropped. The index starts at 0 and
// NextRoutePoint raises it before use, so point 0, the route's start, is skipped. A null route or
// one with a single point ends at once, and onRouteFinished then runs inside this call.
void cLabCharacter::Follow(std::shared_ptr<cFinalPath> path)
{
    route = std::move(path);
    routeIndex = 0;
    followingRoute = true;
    moving = true;
    velocityX = velocityY = 0.0f;
    NextRoutePoint();
}

void cLabCharacter::NextRoutePoint()
{
    // Points on whose rest position the character already stands give no velocity and are passed
    // over. The index grows on each pass, so the loop ends at the latest with the route.
    for (;;) {
        ++routeIndex;
        if (!route || routeIndex >= route->GetCount()) {
            // The walk's state is cleared before the callback, so a callback that starts another
            // walk does not have it wiped afterwards.
            moving = false;
            followingRoute = false;
            velocityX = velocityY = 0.0f;
            if (onRouteFinished)
                onRouteFinished();
            return;
        }
        const cFinalPath::Point& point = route->GetPoint(routeIndex);
        // Undoes the search's scaling: a point (56, 24) divided by 16 is half-cell (3, 1), as 3 *
        // 16 + 8 = 56 and 1 * 16 + 8 = 24. The pixel position is then worked out anew from the
        // half-cell, since search units are not pixels.
        targetColumn = static_cast<std::int16_t>(point.x / cLabPathSearch::kUnit);
        targetRow = static_cast<std::int16_t>(point.y / cLabPathSearch::kUnit);
        // Directions are 0 for row - 1, 1 for column + 1, 2 for row + 1 and 3 for column - 1. A
        // change of row is looked at first, and with neither changed the old direction stays.
        if (targetRow != row)
            direction = targetRow < row ? 0 : 2;
        else if (targetColumn != column)
            direction = targetColumn < column ? 3 : 1;
        // Towards the point's rest position on each axis, so a walk that began off it ends on it.
        velocityX = kRouteSpeed * SignOf(RestPosition(targetColumn) - x);
        velocityY = kRouteSpeed * SignOf(RestPosition(targetRow) - y);
        if (velocityX != 0.0f || velocityY != 0.0f)
            return;
    }
}

// --- the hint runner ----------------------------------------------------------------------------

cLabHint::cLabHint(int atColumn, int atRow, std::shared_ptr<cFinalPath> path,
                   std::shared_ptr<noxParticleSystem> withEffect)
    : x(RestPosition(atColumn)), y(RestPosition(atRow)), column(static_cast<std::int16_t>(atColumn)),
      row(static_cast<std::int16_t>(atRow)), route(std::move(path)), effect(std::move(withEffect))
{
    // The runner needs its first target before Move is called. A route without a second point
    // makes it done right here.
    NextPoint();
}

// Picks the next corner as the character's NextRoutePoint does, but sets no direction, since the
// runner has no picture to turn. At the end the effect only stops emitting; UpdateLevel keeps the
// runner until the sparks already in the air are gone.
void cLabHint::NextPoint()
{
    while (!done) {
        ++routeIndex;
        if (!route || routeIndex >= route->GetCount()) {
            done = true;
            velocityX = velocityY = 0.0f;
            if (effect)
                effect->StopEmitting();
            return;
        }
        const cFinalPath::Point& point = route->GetPoint(routeIndex);
        targetColumn = static_cast<std::int16_t>(point.x / cLabPathSearch::kUnit);
        targetRow = static_cast<std::int16_t>(point.y / cLabPathSearch::kUnit);
        velocityX = cLabCharacter::kRouteSpeed * SignOf(RestPosition(targetColumn) - x);
        velocityY = cLabCharacter::kRouteSpeed * SignOf(RestPosition(targetRow) - y);
        if (velocityX != 0.0f || velocityY != 0.0f)
            return;
    }
}

void cLabHint::Move(float dt)
{
    // The frame's time, spent across corners: the runner keeps its speed at any frame rate.
    float steps = dt / kStepSeconds;
    while (!done && steps > 0.0f) {
        // Not 0 inside the loop: until the runner is done, NextPoint leaves at least one axis with
        // a velocity, so the division below is sound.
        const float speed = std::max(std::fabs(velocityX), std::fabs(velocityY));
        const float toX = RestPosition(targetColumn) - x;
        const float toY = RestPosition(targetRow) - y;
        // Update steps to the corner, measured on the axis with the longer way. With 30 pixels
        // left at 6 per step the corner needs 5; of 8 steps in this frame 5 are spent here and 3
        // go into the next leg.
        const float need = std::max(std::fabs(toX), std::fabs(toY)) / speed;
        const float used = std::min(steps, need);
        Advance(x, velocityX, RestPosition(targetColumn), used);
        Advance(y, velocityY, RestPosition(targetRow), used);
        steps -= used;
        // Rounding in velocity times steps can end a hair short of the corner. Setting the
        // position outright makes sure NextPoint is reached and the next leg starts from an exact
        // place.
        if (used >= need) {
            x = RestPosition(targetColumn);
            y = RestPosition(targetRow);
            velocityX = velocityY = 0.0f;
        }
        column = static_cast<std::int16_t>(CellOf(x));
        row = static_cast<std::int16_t>(CellOf(y));
        if (velocityX == 0.0f && velocityY == 0.0f)
            NextPoint();
    }
}

// --- the level's play ---------------------------------------------------------------------------

void cLabLevel::SetCallbacks(boost::function<void()> notEnoughKeys, boost::function<void()> success,
                             boost::function<void()> resetDone)
{
    // The first two are used up by being called: UpdateLevel clears them beforehand, so the screen
    // sets the not-enough-keys one anew after each reset. The third stays for the level's
    // lifetime.
    mOnNotEnoughKeys = std::move(notEnoughKeys);
    mOnSuccess = std::move(success);
    mOnResetDone = std::move(resetDone);
}

void cLabLevel::SetPictures(boost::shared_ptr<ClipBase> key, boost::shared_ptr<ClipBase> arrow)
{
    mKeyPicture = std::move(key);
    mArrowPicture = std::move(arrow);
}

void cLabLevel::SetCharacterOffset(float x, float y)
{
    mCharacterOffsetX = x;
    mCharacterOffsetY = y;
}

void cLabLevel::SetCharacterPicture(std::shared_ptr<TImageExRenderable> picture)
{
    mCharacter->picture = std::move(picture);
}

void cLabLevel::SetTileset(Image* image)
{
    // Without an image the tileset is dropped and Draw leaves the cells out, while the character,
    // arrows and keys are still drawn.
    mTileset = image ? std::make_shared<TImageExRenderable>(image) : nullptr;
    mCellWidth = 2 * kHalf;
    mCellHeight = 2 * kHalf;
}

// Turns the level's centre into its top left corner, the zero point for hover, drawing and
// effects. A level 640 pixels wide centred on 512 gets the origin 192.
void cLabLevel::CentreOn(float x, float y)
{
    mOriginX = x - GetPixelWidth() / 2.0f;
    mOriginY = y - GetPixelHeight() / 2.0f;
}

// The origin is cut to whole pixels, as it is for the arrows and keys in Draw. The scripted
// solution uses this point as its click position.
void cLabLevel::HalfCellCentre(int column, int row, float& x, float& y) const
{
    x = std::trunc(mOriginX) + static_cast<float>(column * kHalf + kHalf / 2);
    y = std::trunc(mOriginY) + static_cast<float>(row * kHalf + kHalf / 2);
}

void cLabLevel::Play(const std::string& sound) const
{
    if (mOwner)
        mOwner->PlayLabSound(sound);
}

void cLabLevel::StartLoop(const std::string& sound) const
{
    if (mOwner)
        mOwner->StartLabLoop(sound);
}

void cLabLevel::StopLoop(const std::string& sound) const
{
    if (mOwner)
        mOwner->StopLabLoop(sound);
}

// Returns null when no spawner is set, so a caller that keeps the effect has to test it.
std::shared_ptr<noxParticleSystem> cLabLevel::Spawn(const std::string& effect, float x, float y) const
{
    return mSpawner ? mSpawner->SpawnParticlesAt(x, y, effect) : nullptr;
}

int cLabLevel::GetArrowCount() const
{
    // There is one slot per half-cell, null where no arrow lies, so the vector's size says nothing
    // about how many were laid.
    return static_cast<int>(std::count_if(mArrows.begin(), mArrows.end(), [](const auto& a) { return a != nullptr; }));
}

void cLabLevel::SetHover(float x, float y)
{
    mMouseX = x - mOriginX;
    mMouseY = y - mOriginY;
    // The ends -1 and GetColumns() stand for a cursor outside the grid and are turned away by
    // IsInside. A cursor less than a half-cell before the origin still gives 0, which the border
    // test in OnClick refuses.
    mHoverColumn = std::clamp(static_cast<int>(mMouseX) / kHalf, -1, GetColumns());
    mHoverRow = std::clamp(static_cast<int>(mMouseY) / kHalf, -1, GetRows());
}

// Acts on the half-cell last given to SetHover, so the screen sets that first. An arrow already
// there is turned, otherwise a new one is laid. GetSolution counts clicks by these same rules, so
// a change here has to be made there too.
void cLabLevel::OnClick()
{
    const int column = mHoverColumn;
    const int row = mHoverRow;
    if (!mAcceptingClicks || !IsInside(column, row))
        return;
    // Arrows may not lie in the border strip, four half-cells wide on the left and two on the
    // other sides. With 40 columns, columns 4 to 37 are accepted.
    if (column < 4 || column >= GetColumns() - 2 || row < 2 || row >= GetRows() - 2)
        return;
    const auto freeAhead = [&](int direction) {
        return IsFree(column + cLabDirection::kColumn[direction], row + cLabDirection::kRow[direction]);
    };
    // A reference to the slot itself, so the assignment at the end puts the new arrow on the grid.
    std::shared_ptr<cLabArrow>& slot = mArrows[Index(column, row)];
    if (slot) {
        Play("SOUND_LAB_ARROW_TURN");
        // Turns at least once and stops at the first direction that is not blocked: from 3 with
        // only 1 free it goes over 0 to 1. With all four blocked the four turns lead back to where
        // it began.
        for (int turns = 0; turns < 4; ++turns) {
            slot->direction = static_cast<std::uint8_t>((slot->direction + 1) % 4);
            if (freeAhead(slot->direction))
                break;
        }
        return;
    }
    if (!IsFree(column, row))
        return;
    Play("SOUND_LAB_ARROW_SET");
    auto arrow = std::make_shared<cLabArrow>();
    arrow->column = static_cast<std::int16_t>(column);
    arrow->row = static_cast<std::int16_t>(row);
    arrow->level = this;
    // The order decides which way a new arrow points when several ways are open. If none is, the
    // arrow keeps the direction it was created with.
    for (const int direction : {2, 3, 0, 1}) {
        if (freeAhead(direction)) {
            arrow->direction = static_cast<std::uint8_t>(direction);
            break;
        }
    }
    slot = std::move(arrow);
}

// Sends the character off in the first free direction, counted from 0. From here on clicks are
// refused, so the arrows stay as laid until OnResetDone opens the board again.
void cLabLevel::Start()
{
    mAcceptingClicks = false;
    for (int direction = 0; direction < 4; ++direction) {
        if (IsFree(mCharacter->column + cLabDirection::kColumn[direction],
                   mCharacter->row + cLabDirection::kRow[direction])) {
            mCharacter->Step(direction);
            break;
        }
    }
    StartLoop("SOUND_LAB_MOVING");
}

// The order counts: the character moves first, so the goal is tested on its new half-cell in the
// same update, and the timed reset comes last, after the goal has been dealt with.
void cLabLevel::UpdateLevel(float dt)
{
    cLabCharacter& character = *mCharacter;
    character.Move(dt);

    // Tested as the character enters the goal, before it stops there; not on the walk back.
    mReachedGoal = character.column == mGoalColumn && character.row == mGoalRow;
    // The walk back begins on the goal itself after a run with too few keys, so without the
    // followingRoute test the next update would end the run again. The frozen test does the same
    // after a win.
    if (mReachedGoal && !character.followingRoute && !character.frozen) {
        StopLoop("SOUND_LAB_MOVING");
        if (mKeysRemaining >= 1) {
            // The callback is moved out and cleared before it runs. A new one may thus be set
            // during the call or during Reset, which reports at once when it finds no route, and
            // it is not lost.
            const boost::function<void()> notEnough = std::move(mOnNotEnoughKeys);
            mOnNotEnoughKeys.clear();
            if (notEnough)
                notEnough();
            Reset();
        } else {
            character.frozen = true;
            const boost::function<void()> success = std::move(mOnSuccess);
            mOnSuccess.clear();
            if (success)
                success();
        }
    }

    if (mHint) {
        mHint->Move(dt);
        if (mHint->effect)
            mHint->effect->MoveTo(mOriginX + mCharacterOffsetX + mHint->x, mOriginY + mCharacterOffsetY + mHint->y,
                                  true);
        // A finished runner stays until its last spark has died; dropping it earlier would cut the
        // trail off, as Draw renders the effect through it.
        if (mHint->done && (!mHint->effect || mHint->effect->GetParticleCount() == 0))
            mHint.reset();
    }

    for (std::shared_ptr<cLabArrow>& arrow : mArrows)
        if (arrow && !arrow->alive)
            arrow.reset();

    // A negative timer means that no reset is pending. With 0.01 s left and a frame of 0.016 s it
    // falls to -0.006 and the reset happens in this update.
    if (mResetTimer >= 0.0f) {
        mResetTimer -= dt;
        if (mResetTimer <= 0.0f) {
            mResetTimer = -1.0f;
            Reset();
        }
    }
}

// For a half-cell that has a key lying on it: the count goes down without a test, which Arrive
// makes beforehand.
void cLabLevel::TakeKey(int column, int row)
{
    Play("SOUND_LAB_KEY_COLLECT");
    --mKeysRemaining;
    // Only the bit for a key lying here is cleared. kKeyHome stays as the mark by which SpreadKeys
    // puts the key back.
    mItems[Index(column, row)] &= static_cast<unsigned char>(~kKeyHere);
    Spawn("PARTICLE_LAB_KEY_COLLECT", std::trunc(mOriginX + mCharacter->x), std::trunc(mOriginY + mCharacter->y) + 4.0f);
    Play("SOUND_LAB_KEY_SPAWN");
}

void cLabLevel::RemoveArrow(int column, int row)
{
    if (std::shared_ptr<cLabArrow>& arrow = mArrows[Index(column, row)]) {
        // Whoever still holds the arrow, as Arrive does, can see by the flag that it is off the
        // board.
        arrow->alive = false;
        arrow.reset();
    }
}

void cLabLevel::OnBadMove()
{
    StopLoop("SOUND_LAB_MOVING");
    // Turns the character about: 3 becomes (3 + 2) % 4 = 1.
    mCharacter->direction = static_cast<std::uint8_t>((mCharacter->direction + 2) % 4);
    mResetTimer = kBadMoveResetDelay;
    if (mOwner)
        mOwner->ZoomBackOut();
}

// Ends a run: the arrows are cleared and the character walks back to the start. The keys are put
// back only in OnResetDone, so they stay away during the walk.
void cLabLevel::Reset()
{
    mAcceptingClicks = false;
    // Cancels a timed reset still pending, so that a single run is not reset twice.
    mResetTimer = -1.0f;
    StartLoop("SOUND_LAB_RESET");
    for (std::shared_ptr<cLabArrow>& arrow : mArrows)
        arrow.reset();
    std::shared_ptr<cFinalPath> route = FindPath(mStartColumn, mStartRow);
    if (!route) {
        // No route within the search's limit: the character is put back at once.
        mCharacter->Halt();
        mCharacter->PlaceAt(mStartColumn, mStartRow);
        OnResetDone();
        return;
    }
    mCharacter->Follow(std::move(route));
}

void cLabLevel::OnResetDone()
{
    StopLoop("SOUND_LAB_RESET");
    // Opened before the screen's callback runs, because that makes the start button live again and
    // the screen's Start asks for this flag.
    mAcceptingClicks = true;
    SpreadKeys(true);
    mCharacter->direction = 1;
    if (mOnResetDone)
        mOnResetDone();
}

void cLabLevel::SpreadKeys(bool withEffects)
{
    for (int row = 0; row < GetRows(); ++row) {
        for (int column = 0; column < GetColumns(); ++column) {
            unsigned char& item = mItems[Index(column, row)];
            // Either bit marks a key's place, and both are set below. A key nobody took is treated
            // like a taken one and gets its effect and sound as well.
            if (!(item & (kKeyHere | kKeyHome)))
                continue;
            item |= kKeyHere | kKeyHome;
            if (withEffects) {
                Spawn("PARTICLE_LAB_KEY_SPAWN", std::trunc(mOriginX) + static_cast<float>(kHalf * column + 18),
                      std::trunc(mOriginY) + static_cast<float>(kHalf * row + 20));
                Play("SOUND_LAB_KEY_SPAWN");
            }
        }
    }
    // Every run needs every key: those taken in the last run count again. Keeping the count
    // down while the keys lie on the board again would let one key be taken and counted once
    // per run, so that the goal opens to a player who never reached the other keys.
    mKeysRemaining = mKeyCount;
}

void cLabLevel::ShowHint(std::shared_ptr<noxParticleSystem> effect)
{
    std::shared_ptr<cFinalPath> route = FindPath(mGoalColumn, mGoalRow);
    // Without a route a runner already on its way is left alone; otherwise the new one replaces
    // it.
    if (!route)
        return;
    mHint = std::make_shared<cLabHint>(mCharacter->column, mCharacter->row, std::move(route), std::move(effect));
    if (mHint->effect)
        mHint->effect->MoveTo(mOriginX + mCharacterOffsetX + mHint->x, mOriginY + mCharacterOffsetY + mHint->y, false);
}

void cLabLevel::FirstKeyPosition(float& x, float& y) const
{
    for (int row = 0; row < GetRows(); ++row) {
        for (int column = 0; column < GetColumns(); ++column) {
            if (ItemAt(column, row) & kKeyHere) {
                HalfCellCentre(column, row, x, y);
                return;
            }
        }
    }
    // With no key on the board the caller still gets a usable point, a fixed one.
    x = 512.0f;
    y = 384.0f;
}

// --- the draw -----------------------------------------------------------------------------------

void cLabLevel::DrawPictures(Graphics& g, const boost::shared_ptr<ClipBase>& picture,
                             const std::vector<Placed>& placed) const
{
    const boost::shared_ptr<TClipContent> content = picture ? picture->GetContent() : nullptr;
    if (!content || placed.empty())
        return;
    // Rotation comes first and the shift second, so each picture turns about its own origin and
    // not about the screen's.
    const auto matrix = [](const Placed& at) {
        return MakeRotationTransformDeg<BrioTransform2D>(at.degrees)
            .Multiply(MakeTranslationTransform<BrioTransform2D>(at.x, at.y));
    };
    // An image can take all places in one call; other clip content is drawn once per place.
    if (auto* image = dynamic_cast<TImageExRenderable*>(content.get())) {
        std::vector<TImageExRenderable::Place> places;
        places.reserve(placed.size());
        for (const Placed& at : placed)
            places.push_back({matrix(at), -1});
        image->DrawBatch(g, places);
        return;
    }
    for (const Placed& at : placed)
        content->Draw(g, matrix(at));
}

void cLabLevel::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    // Only the matrix's shift is used, not its rotation or scale. The origin set here is also the
    // one SetHover and UpdateLevel work with until the next draw.
    CentreOn(matrix.Row(2).x, matrix.Row(2).y);
    const auto at = [&](float x, float y) {
        return MakeTranslationTransform<BrioTransform2D>(mOriginX + x, mOriginY + y);
    };

    // Only the cells that can show inside the clip area are drawn, with a margin of two cells
    // for pictures that reach past their own: a level larger than the screen costs no more to
    // draw than the part of it on the screen.
    const FRect& clip = g.GetClipRect();
    const float margin = 2.0f * static_cast<float>(std::max(mCellWidth, mCellHeight));
    // Clamped as floats before the cast, so a far-off clip area cannot overflow the int. The
    // limits let first exceed last when nothing shows: with 10 cells and low at 12, first is 10
    // and last 9, and the loops below do not run.
    const auto firstAndLast = [&](float from, float to, float origin, int cellSide, int cells, int& first,
                                  int& last) {
        const float low = (from - origin - margin) / static_cast<float>(cellSide);
        const float high = (to - origin + margin) / static_cast<float>(cellSide);
        first = static_cast<int>(std::clamp(std::floor(low), 0.0f, static_cast<float>(cells)));
        last = static_cast<int>(std::clamp(std::ceil(high), -1.0f, static_cast<float>(cells - 1)));
    };
    int firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    firstAndLast(clip.mX - g.mTransX, clip.mX + clip.mWidth - g.mTransX, mOriginX, mCellWidth, mWidth, firstColumn,
                 lastColumn);
    firstAndLast(clip.mY - g.mTransY, clip.mY + clip.mHeight - g.mTransY, mOriginY, mCellHeight, mHeight, firstRow,
                 lastRow);

    // The cells, keys and arrows go to the renderer as one batch each.
    if (mTileset) {
        std::vector<TImageExRenderable::Place> places;
        places.reserve(static_cast<std::size_t>(std::max(0, (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1))));
        for (int i = firstRow; i <= lastRow; ++i)
            for (int j = lastColumn; j >= firstColumn; --j)
                places.push_back({at(static_cast<float>(j * mCellWidth + 29), static_cast<float>(i * mCellHeight + 51)),
                                  GetTileIndex(j, i)});
        mTileset->Stop();
        mTileset->DrawBatch(g, places);
    }

    const cLabCharacter& character = *mCharacter;
    if (const std::shared_ptr<TImageExRenderable>& picture = character.picture) {
        const bool walking = character.velocityX != 0.0f || character.velocityY != 0.0f;
        const int frames = std::max(1, picture->GetFrameCount());
        // Ten frames per second, starting over at the end: at 1.25 s an eight-frame picture shows
        // 12 % 8 = 4. A standing character shows frame 0. The max above keeps the remainder from
        // dividing by 0.
        picture->Play(walking ? static_cast<int>(character.animationTime * 10.0f) % frames : 0);
        picture->Stop();
        picture->Draw(g, MakeRotationTransformDeg<BrioTransform2D>(-90.0f * character.direction)
                             .Multiply(at(mCharacterOffsetX + character.x, mCharacterOffsetY + character.y)));
    }

    // The hint runner's sparks, over the character and under the arrows and keys.
    if (mHint && mHint->effect) {
        // Placed again although UpdateLevel did so, because CentreOn may have moved the origin
        // since.
        mHint->effect->MoveTo(mOriginX + mCharacterOffsetX + mHint->x, mOriginY + mCharacterOffsetY + mHint->y, true);
        mHint->effect->Render(g);
    }

    const float originX = std::trunc(mOriginX);
    const float originY = std::trunc(mOriginY);
    std::vector<Placed> placed;
    // Cell k covers half-cells 2k and 2k + 1, so visible cells 3 to 5 mean half-cells 6 to 11.
    for (int row = 2 * firstRow; row <= 2 * lastRow + 1; ++row)
        for (int column = 2 * firstColumn; column <= 2 * lastColumn + 1; ++column)
            if (const std::shared_ptr<cLabArrow>& arrow = mArrows[Index(column, row)])
                placed.push_back({originX + static_cast<float>(kHalf * arrow->column + 18),
                                  originY + static_cast<float>(kHalf * arrow->row + 20), -90.0f * arrow->direction});
    // Drawn before the keys, so that a key on the same half-cell lies on top of the arrow.
    DrawPictures(g, mArrowPicture, placed);
    placed.clear();
    for (int row = 2 * firstRow; row <= 2 * lastRow + 1; ++row)
        for (int column = 2 * firstColumn; column <= 2 * lastColumn + 1; ++column)
            if (ItemAt(column, row) & kKeyHere)
                placed.push_back({originX + static_cast<float>(kHalf * column + 20),
                                  originY + static_cast<float>(kHalf * row + 20), 0.0f});
    DrawPictures(g, mKeyPicture, placed);
}

} // namespace Brio
