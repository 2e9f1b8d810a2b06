/*
 * Two scenery effects are started here, and the screen's command manager carries them on after the
 * functions return. The bat is a temporary child clip that one movement carries across and whose
 * finish callback removes it. The fish reuses clips the scene already has: they are placed first,
 * then the flight time is worked out, and the landing splash, rings, sound and clearing away are
 * all timed from it. A missing clip leaves out its own part of the jump and not the rest.
 */
#include "game/minigames/common/SceneryEffects.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/minigames/common/MinigameRandom.h"

#include <cmath>
#include <cstdio>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kFish = "_root.Fish";
const char* const kFishPicture = "_root.Fish.imClip";
const char* const kFishImage = "_root.Fish.imClip.im";
// The splash clips and the picture are children of the fish clip, so their positions are relative
// to the point where the jump starts.
const char* const kJumpOut = "_root.Fish.jumpOut";
const char* const kJumpIn = "_root.Fish.jumpIn";
const char* const kJumpSound = "SND_COMMON_FISH_JUMP";
const char* const kLandingSound = "SND_COMMON_FISH_JUMP_BACK";

// The seconds returned when the scene describes no jump.
constexpr float kNoJumpDelay = 10.0f;
constexpr float kDefaultNextJump = 6.0f;
// The next jump comes up to this much earlier or later.
constexpr float kNextJumpSpread = 3.0f;
constexpr float kFishSpeed = 150.0f;
// A share of the jump's distance. A circle through two points needs a radius of at least half
// their distance, so this must stay at 0.5 or more: a jump of 200 gets a radius of 120.
constexpr float kArcRadius = 0.6f;
constexpr float kFishTurn = 90.0f;
// The fish leaves the screen this long after it jumped out of the water.
constexpr float kFishGoneAfter = 1.6f;
// The rings spread from each splash at these seconds after it.
constexpr float kRingDelays[3] = {0.0f, 0.5f, 1.5f};

// Joins a name and a jump's number, "FishJumpPos" and 2 giving "FishJumpPos_2". Results beyond 63
// characters are cut off by the buffer.
std::string Numbered(const char* name, int number)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s_%d", name, number);
    return text;
}

// A call after the delay that a save does not keep: scenery is not part of the game's state.
void Later(TGameBaseWidget& screen, float delay, boost::function<void()> call)
{
    screen.AddDelayedCall(std::move(call), delay)->SetPersistent(false);
}

} // namespace

bool LaunchBatFlight(TGameBaseWidget& screen, const std::string& soundId, const ClipPtr& tree, float* duration,
                     Image* image)
{
    // Leaves before anything is changed, so the out value also keeps what the caller had in it.
    if (!tree || image == nullptr)
        return false;
    if (tree->FindChild(kBatTreeName))
        tree->RemoveChild(std::string(kBatTreeName));
    const ClipPtr bat = tree->CreateChild(boost::make_shared<TImageCellRenderable>(image, true, false), kBatTreeName);
    if (!bat)
        return false;

    const float width = static_cast<float>(GetAppWidth());
    const float height = static_cast<float>(GetAppHeight());
    const float celWidth = image->GetCelWidth();
    const float celHeight = image->GetCelHeight();
    const bool upwards = Rand(2) != 0;
    // Starts a cell's width beyond the left edge, at a height within the upper two thirds of the
    // screen.
    const BrioVector2 start(-celWidth, Rand(height * 2.0f / 3.0f));
    BrioVector2 end;
    if (!upwards) {
        end.x = width + celWidth;
        end.y = Rand(height * 2.0f / 3.0f);
    } else {
        end.x = width - Rand(width * 2.0f / 3.0f);
        end.y = -celHeight;
    }
    const BrioVector2 way = end - start;
    const float distance = way.Length();
    // On a screen 1024 wide with a cell 100 wide, a level flight covers 1224 pixels and takes
    // 1.224 seconds.
    const float seconds = distance / kBatSpeed;

    const boost::shared_ptr<TTransform> transform = bat->GetTransformPtr();
    transform->SetScale(2.0f);
    transform->SetPosition(start);
    // Weak pointers, so that the waiting callback does not keep a tree or a replaced bat alive.
    const boost::weak_ptr<ClipBase> weakTree = tree;
    const boost::weak_ptr<ClipBase> weakBat = bat;
    const auto land = [weakTree, weakBat] {
        const ClipPtr parent = weakTree.lock();
        const ClipPtr flown = weakBat.lock();
        if (parent && flown)
            parent->RemoveChild(flown);
    };
    if (distance > 0.0f) {
        // Scales the way to the length kBatSpeed: a way of (300, 400) is 500 long and gives the
        // velocity (600, 800) for 0.5 seconds.
        const BrioVector2 velocity = way * (kBatSpeed / distance);
        screen.MoveTo(transform, velocity.x, velocity.y, seconds, 0.0f, false)->AddFinishCallback(land);
    } else {
        // Without a distance there is no direction to divide out, so the bat is just removed by a
        // delayed call.
        Later(screen, 0.0f, land);
    }

    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    // An unknown sound only makes the flight silent; the bat is already on its way.
    const int sound = resources ? resources->GetSoundId(soundId) : -1;
    if (IGameApp* app = screen.GetGameApp(); app != nullptr && sound >= 0)
        app->PlaySample(sound, 0, 0.7f, false);
    if (duration != nullptr)
        *duration = seconds;
    return true;
}

float PlayFishJump(GamesBase& screen)
{
    Scene* scene = screen.GetScene();
    int count = 0;
    if (scene != nullptr)
        scene->QueryVarInt("FishJumpCount", count, 0);
    // Also covers a missing scene, which leaves the count at 0; below this the scene is known to
    // exist.
    if (count <= 0)
        return kNoJumpDelay;

    // Jumps are numbered from 1: with 3 jumps a draw of 7 gives 7 % 3 + 1 = 2.
    const int jump = MinigameRand() % count + 1;
    BrioVector2 point;
    bool left = false;
    float distance = 0.0f;
    scene->QueryVarPoint(Numbered("FishJumpPos", jump), point, BrioVector2(100.0f, 100.0f));
    scene->QueryVarBool(Numbered("FishJumpLeft", jump), left, false);
    distance = scene->GetVarFloatIn(Numbered("FishJumpDist", jump), 0.0f, -4096.0f, 4096.0f);
    const BrioVector2 landing(left ? -distance : distance, 0.0f);

    if (const ClipPtr fish = scene->GetClip(kFish))
        fish->SetPosition(point.x, point.y);
    const ClipPtr picture = scene->GetClip(kFishPicture);
    // The picture starts every jump upright at the splash: the arc moves it by the distance.
    if (picture) {
        picture->GetTransformPtr()->SetRotation(0.0f);
        picture->SetPosition(0.0f, 0.0f);
    }
    if (const ClipPtr out = scene->GetClip(kJumpOut))
        out->SetPosition(0.0f, 0.0f);
    if (const ClipPtr in = scene->GetClip(kJumpIn))
        in->SetPosition(landing.x, landing.y);

    // The arc of a jump over no distance is not defined: the fish then only splashes.
    float flight = 0.0f;
    if (picture && std::isfinite(distance) && distance != 0.0f) {
        const auto walker = boost::make_shared<PathWalker>(picture);
        walker->AddCirclePath(CirclePath(landing.x, landing.y, kArcRadius * distance, kFishSpeed, !left, true));
        // The path decides how long the flight lasts, and everything at the landing waits for this
        // time.
        flight = walker->GetTotalTime();
        if (std::isfinite(flight) && flight > 0.0f) {
            PathWalker::Start(walker, screen.GetCommandManager(), 0.0f)->SetPersistent(false);
            // The turn is given as a rate, so 90 degrees are spread over the whole flight: 60
            // degrees a second for a flight of 1.5 seconds.
            screen.RotateTo(picture->GetTransformPtr(), (left ? kFishTurn : -kFishTurn) / flight, flight, 0.0f,
                            false);
        } else {
            // The delays below add to this value, so an unusable time must become 0 here.
            flight = 0.0f;
        }
    }

    screen.mEnableImageA(kFishImage, true);
    screen.EnableImageLater(kFishImage, flight, false);

    const std::string outSplash = std::string(kJumpOut) + ".parSplash";
    const std::string inSplash = std::string(kJumpIn) + ".parSplash";
    screen.mFireParticle(outSplash);
    // The waiting calls hold the screen by reference, so they must not outlive it.
    Later(screen, flight, [&screen, inSplash] { screen.mFireParticle(inSplash); });
    bool rings = true;
    scene->QueryVarBool("FishShowRounds", rings, true);
    if (rings) {
        for (int ring = 0; ring < 3; ++ring) {
            const std::string name = ".parRounds" + std::to_string(ring + 1);
            const std::string outRing = kJumpOut + name;
            const std::string inRing = kJumpIn + name;
            Later(screen, kRingDelays[ring], [&screen, outRing] { screen.mFireParticle(outRing); });
            // With a flight of 1.2 seconds the landing's rings come 1.2, 1.7 and 2.7 seconds after
            // the start.
            Later(screen, flight + kRingDelays[ring], [&screen, inRing] { screen.mFireParticle(inRing); });
        }
    }

    screen.PlaySoundNamed(kJumpSound, 0, 1.0, false, -1.0f, false);
    Later(screen, flight, [&screen] { screen.PlaySoundNamed(kLandingSound, 0, 1.0, false, -1.0f, false); });
    // The last landing ring comes 1.5 seconds after the landing, so 1.6 keeps the parent clip in
    // place until it has started. The clip is looked up again because the scene may have changed
    // by then.
    Later(screen, flight + kFishGoneAfter, [&screen] {
        if (Scene* shown = screen.GetScene())
            if (const ClipPtr fish = shown->GetClip(kFish))
                fish->SetPosition(-100.0f, -100.0f);
    });

    float next = kDefaultNextJump;
    scene->QueryVarFloat("FishJumpNextTime", next, kDefaultNextJump);
    if (std::isnan(next))
        next = kDefaultNextJump;
    // The default of 6 gives a delay between 3 and 9 seconds.
    return next + Rand(2.0f * kNextJumpSpread) - kNextJumpSpread;
}

} // namespace Brio
