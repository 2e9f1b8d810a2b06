/*
 * Runs a tile-matching board over several stages: the player picks two tiles, an equal pair flies
 * to the stage's slot, and the next stage follows. The nested game object holds the stages read
 * from a level file, the stage number and the selection, while the screen supplies buttons, timed
 * commands, HUD, tutorial and hints. A click goes from ButtonPress to OnElementPressed; a match
 * closes the board at once, and OnPairDone later schedules StartLevel for the next stage.
 * StartLevel past the last stage calls back into Finish, which tells a solved game from a skipped
 * one by the stage number. Each stage change also writes the screen's progress, so code that
 * borrows the number has to put it back.
 */
#include "game/minigames/pairs/TwoMatchingMinigame.h"

#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/input/ZoomManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/core/GameServices.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kSceneFile = "properties\\SceneTwoMatchingMinigame.xml";
const char* const kStringsFile = "properties\\localized\\TwoMatching.xml";
const char* const kHelpFile = "properties/QuestionHints/Matching.xml";
const char* const kGroup = "TwoMatchingMinigame";
// The same path serves two scenes: in the level file its children are the stages, in the screen's
// scene it holds the game clip and the selection sparkle.
const char* const kBoard = "_root.Board";
// The 1-based stage number is appended, so stage 0 uses _root.Slot1.
const char* const kSlot = "_root.Slot";

const char* const kSupportImage = "IMAGE_MINIGAME_TWOMATCHING_SUPPORT";
const char* const kGlowImage = "IMAGE_MINIGAME_TWOMATCHING_GLOW1";
const char* const kCounterImage = "IMAGE_MINIGAME_TWOMATCHING_STAGE_COUNTER_SUPPORT";
const char* const kSelectSound = "SND_COMMON_ROCK_OK";
const char* const kGoodSound = "SOUND_MINIGAME_TWOMATCHING_GOOD_MATCH";
const char* const kBadSound = "SOUND_MINIGAME_TWOMATCHING_BAD_MATCH";
const char* const kDustSound = "SOUND_MINIGAME_TWOMATCHING_DUST";
const char* const kEndLevelSound = "SOUND_MINIGAME_TWOMATCHING_END_LEVEL";
const char* const kSelectSparkleParticle = "PARTICLE_FIND_TWO_MATCH_ONE_TYPED";
const char* const kMatchedParticle = "PARTICLE_FIND_TWO_MATCH_TWO_MATCHED";
const char* const kPointsProperty = "TWO_MATCHING_ELEMENTS";

constexpr float kPi = 3.14159265358979f;
// The part of the drawn image that takes clicks, so the border of a tile does not respond.
constexpr float kButtonShare = 0.9f;
constexpr float kImageLift = 10.0f;
// In degrees, compared with the tilt in either direction.
constexpr float kScaledDownAbove = 20.0f;
constexpr float kScaledDown = 0.8f;
constexpr float kGlowFade = 2.0f;
// Slightly longer than kGlowFade, so both fades have reached their ends before the next pulse
// reads the alphas.
constexpr float kGlowRepeat = 2.05f;
constexpr float kCounterFadeIn = 0.3f;
// Equal to kCounterFadeIn, so the counter's picture is fully visible when the flight time is up.
constexpr float kCounterBefore = 0.3f;
constexpr float kPulseSeconds = 0.8f;
constexpr float kFlightSeconds = 1.2f;
constexpr float kShakeSpeed = 300.0f;
constexpr float kHintZoomSeconds = 0.3f;

// The tile's button shared with its clip, which holds boost pointers.
boost::shared_ptr<Widget> ShareTileButton(const std::shared_ptr<ButtonWidget>& button)
{
    // The boost pointer does not own the button directly: its deleter holds a copy of the std
    // pointer and lets go of it when the last boost owner leaves. Two independent owners of the
    // same raw pointer would delete the button twice.
    if (!button)
        return boost::shared_ptr<Widget>();
    return boost::shared_ptr<Widget>(button.get(), [keep = button](Widget*) mutable { keep.reset(); });
}

// Zero counts as positive, so the result can be used as a factor without wiping out a scale.
float Sign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

void PlayNamed(TwoMatchingMinigame& screen, const char* id)
{
    screen.PlaySoundNamed(id, 0, 1.0, false, -1.0f, false);
}

BrioVector2 ButtonCentre(const ButtonWidget* button)
{
    // A button at (100, 50) of 72 by 40 has its centre at (136, 70).
    if (!button)
        return BrioVector2();
    const Point at = button->GetAbsPos();
    return BrioVector2(static_cast<float>(at.mX) + static_cast<float>(button->mWidth) / 2.0f,
                       static_cast<float>(at.mY) + static_cast<float>(button->mHeight) / 2.0f);
}

void AnimateZoomBack(float seconds)
{
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager())
        zoom->AnimateZoomTo(0.0f, seconds);
}

// A new child clip of the parent carrying the particle effect; removed when the effect ends.
ClipPtr AttachEffect(TwoMatchingMinigame& screen, const ClipPtr& parent, const char* particleId, float x, float y)
{
    // The system is created before the parent is checked, and a failure of either gives an empty
    // clip that callers may ignore.
    const std::shared_ptr<noxParticleSystem> system = CreateParticleSystem(particleId, 0.0f, 0.0f);
    if (!parent || !system)
        return ClipPtr();
    const ClipPtr clip = parent->CreateChild(boost::make_shared<TParticleControler>(system, true), std::string());
    clip->SetPosition(x, y);
    // The removal command holds a weak link: the parent may drop the clip earlier, for instance
    // when the level is rebuilt, and the command then does nothing.
    const boost::weak_ptr<ClipBase> link = clip;
    screen.AddCommand(
              [link] {
                  if (const ClipPtr live = link.lock())
                      if (const ClipPtr parentClip = live->GetParent())
                          parentClip->RemoveChild(live);
              },
              0.0f, system->GetTotalTime())
        ->SetPersistent(false);
    return clip;
}

} // namespace

// --- the level file -----------------------------------------------------------------------------

bool TwoMatchingMinigame::Matches(const sMatchElement& a, const sMatchElement& b)
{
    // Position, rotation and scale play no part, so a turned or mirrored copy still matches.
    // ReadLevels gives its elements kind 0, which leaves the image name to decide between them.
    return a.kind == b.kind && a.imageName == b.imageName;
}

// Returns the pair with the lowest first index, and then the lowest second one, so first is
// smaller than second. Images A, B, C, B, A give 0 and 4, not 1 and 3. Without a pair the outputs
// keep their old values.
bool TwoMatchingMinigame::FindPairIn(const std::vector<sMatchElement>& elements, int& first, int& second)
{
    const int count = static_cast<int>(elements.size());
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (Matches(elements[static_cast<std::size_t>(i)], elements[static_cast<std::size_t>(j)])) {
                first = i;
                second = j;
                return true;
            }
    return false;
}

// Turns the children of the board clip into stages and their image children into elements. A file
// without the board gives an empty list. A stage without images is still added, so the stages
// after it keep their numbers.
std::vector<TwoMatchingMinigame::sMatchLevel> TwoMatchingMinigame::ReadLevels(const Scene& file)
{
    std::vector<sMatchLevel> levels;
    const ClipPtr board = file.GetClip(kBoard);
    if (!board)
        return levels;
    for (int s = 0; s < board->GetChildCount(); ++s) {
        const ClipPtr stage = board->GetChild(s);
        if (!stage)
            continue;
        sMatchLevel level;
        const BrioVector2 stageAt = stage->GetPosition();
        for (int e = 0; e < stage->GetChildCount(); ++e) {
            const ClipPtr clip = stage->GetChild(e);
            const auto image = clip ? boost::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent())
                                    : boost::shared_ptr<TImageExRenderable>();
            // Children that carry no image are passed over, so an element's index can be lower
            // than its child index in the file. Button ids count elements, not children.
            if (!image)
                continue;
            const boost::shared_ptr<TTransform> transform = clip->GetTransformPtr();
            sMatchElement element;
            const BrioVector2 at = clip->GetPosition();
            // The tile's place is made relative to the board: a stage at (100, 50) with a tile at
            // (20, 30) gives (120, 80). Just the stage's position is added, not its rotation or
            // scale.
            element.x = stageAt.x + at.x;
            element.y = stageAt.y + at.y;
            element.rotation = transform ? transform->GetRotation() : 0.0f;
            // The x scale alone is kept. Its sign marks a mirrored tile, and BuildLevel takes its
            // absolute value for the height.
            element.scale = transform ? transform->GetScale().x : 1.0f;
            element.imageName = image->GetImage() ? image->GetImage()->GetName() : std::string();
            element.kind = 0;
            level.elements.push_back(std::move(element));
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

float TwoMatchingMinigame::ImageDegrees(float rotation)
{
    // The remainder brings the angle into -180 to 180: three quarters of a turn, 270 degrees,
    // becomes -90. A rotation that is not finite counts as no rotation.
    float degrees = std::remainder(rotation * 180.0f / kPi, 360.0f);
    if (!std::isfinite(degrees))
        degrees = 0.0f;
    return degrees;
}

bool TwoMatchingMinigame::ImageScaledDown(float rotation)
{
    // The reduced angle matters here: 350 degrees arrives as -10 and keeps its full size, while 45
    // is scaled down. A tilt of exactly the limit is not.
    return std::fabs(ImageDegrees(rotation)) > kScaledDownAbove;
}

std::string TwoMatchingMinigame::LevelPath(const std::string& levelSet)
{
    return "properties\\MinigameInstances\\TwoMatchingLevels\\" + levelSet + ".xml";
}

// --- the model ----------------------------------------------------------------------------------

TwoMatchingMinigame::TwoMatchingGame::TwoMatchingGame(TwoMatchingMinigame* owner)
    : mGameClip(Clip::Create("GameClip")), mOwner(owner)
{
}

// A file that does not load or has no stages is reported to stderr and leaves the list empty. The
// game object stays usable in that state, since the other methods check the stage against the
// stage count.
void TwoMatchingMinigame::TwoMatchingGame::LoadLevels(const std::string& path)
{
    const boost::shared_ptr<Scene> file = Scene::Create();
    if (!file->LoadFile(path)) {
        std::fprintf(stderr, "TwoMatchingMinigame: the level file %s does not read (%s)\n", path.c_str(),
                     file->GetLoadMessage().c_str());
    } else {
        mLevels = ReadLevels(*file);
        if (mLevels.empty())
            std::fprintf(stderr, "TwoMatchingMinigame: the level file %s holds no stages under %s\n", path.c_str(),
                         kBoard);
    }
    // mGameClip is pointed at the clip the scene returns, because the levels built later have to
    // hang under that one to be part of the scene.
    if (const boost::shared_ptr<Scene>& scene = mOwner->GetMinigameScene())
        if (const ClipPtr copy = scene->AddClipCopy(kBoard, mGameClip))
            mGameClip = copy;
}

// The model's stage and the screen's progress change together here. A caller that sets a stage for
// a moment therefore changes the progress too and must restore it.
void TwoMatchingMinigame::TwoMatchingGame::SetCurrentStage(int stage)
{
    mStage = stage;
    mOwner->Progress() = stage;
}

// Builds the saved stage, then fills the slots of the stages before it, silently. Resuming at
// stage 2 puts counters into Slot1 and Slot2. A stage outside the list builds nothing.
void TwoMatchingMinigame::TwoMatchingGame::ResumeAt(int stage)
{
    if (mLevels.empty() || stage < 0 || stage >= GetStageCount())
        return;
    StartLevel(stage);
    if (mLevels[static_cast<std::size_t>(stage)].elements.empty())
        return;
    // ShowStageCounter picks its slot from the current stage, so the stage is moved through the
    // earlier ones and set back after the loop.
    for (int k = 0; k < stage; ++k) {
        SetCurrentStage(k);
        const std::vector<sMatchElement>& elements = mLevels[static_cast<std::size_t>(k)].elements;
        if (!elements.empty())
            ShowStageCounter(elements.front(), false);
    }
    SetCurrentStage(stage);
}

// An index equal to the stage count ends the game. The stage is set before the callback runs,
// because Finish compares it with the count to decide whether the game was solved.
void TwoMatchingMinigame::TwoMatchingGame::StartLevel(int index)
{
    if (mOwner->IsTutorialSeen())
        ReportMinigameLeft();
    SetCurrentStage(index);
    if (index < GetStageCount())
        BuildLevel();
    else if (mOnFinish)
        mOnFinish();
}

TwoMatchingMinigame::sMatchLevel* TwoMatchingMinigame::TwoMatchingGame::CurrentLevel()
{
    // Null before the first stage and after the last one; callers treat that as having no board.
    return mStage >= 0 && mStage < GetStageCount() ? &mLevels[static_cast<std::size_t>(mStage)] : nullptr;
}

// Rebuilds the current stage from its element list, whether it is new or shown again. The element
// data stays, while the clips and buttons are made afresh, so pointers to the old buttons must not
// be kept across this call.
void TwoMatchingMinigame::TwoMatchingGame::BuildLevel()
{
    // Selection and cleared state are reset first, so a stage that is built again accepts clicks
    // and starts with nothing picked.
    mSelected = -1;
    mCleared = false;
    sMatchLevel* level = CurrentLevel();
    if (!level)
        return;
    // One container clip serves all stages; emptying it removes the tiles, glows and carried
    // effects of the stage before.
    if (!mLevelsClip) {
        mLevelsClip = mGameClip->AddCopy(Clip::Create("LevelsClip"));
    } else {
        mLevelsClip->RemoveAllChildren();
    }
    if (!mLevelsClip)
        return;
    level->clip = mLevelsClip->AddCopy(Clip::Create(std::string()));

    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    for (std::size_t n = 0; n < level->elements.size(); ++n) {
        sMatchElement& element = level->elements[n];
        // The screen has to stop tracking the old button before the assignment further down
        // releases it.
        if (element.button)
            mOwner->DropTrackedWidget(element.button.get());
        Image* image = resources ? resources->GetImage(element.imageName) : nullptr;
        // The tile is put together off the scene and added at the end of the loop body. The
        // element stores the clip AddCopy returns, since glow, shake and flight work on that one.
        const boost::shared_ptr<Clip> clip = Clip::Create(std::string());
        clip->CreateChild(boost::make_shared<TImageExRenderable>(std::string(kSupportImage)), "ElemSupport");
        const ClipPtr picture = clip->CreateChild(boost::make_shared<TImageExRenderable>(image), "ElemImage");

        // The absolute value keeps the size positive for mirrored tiles: an image 200 wide at
        // scale -0.5 gives a button 90 wide. A missing image gives a button of size zero.
        const float size = std::fabs(element.scale) * kButtonShare;
        element.button = mOwner->CreateButton(nullptr, std::wstring(), nullptr, kFirstElementId + static_cast<int>(n));
        const int width = image ? static_cast<int>(static_cast<float>(image->GetWidth()) * size) : 0;
        const int height = image ? static_cast<int>(static_cast<float>(image->GetHeight()) * size) : 0;
        element.button->SetBounds(0, 0, width, height);
        // The button stays invisible because the clip's images draw the tile, so it has to accept
        // hits while hidden or no click would arrive.
        element.button->SetHitWhenHidden(true);
        element.button->SetVisible(false);
        clip->SetContent(boost::make_shared<TWidgetUpdatable>(ShareTileButton(element.button)));
        // A negative scale mirrors the tile left to right; the absolute value for y keeps it from
        // being turned upside down as well.
        clip->SetScale(element.scale, std::fabs(element.scale));
        // Rotation, shrinking and lift go to the picture alone, so the support beneath it stays
        // upright and at full size.
        if (const boost::shared_ptr<TTransform> transform = picture->GetTransformPtr()) {
            transform->SetRotationDegrees(ImageDegrees(element.rotation));
            if (ImageScaledDown(element.rotation))
                transform->SetScale(kScaledDown);
            transform->SetPosition(0.0f, -kImageLift);
        }
        clip->SetPosition(element.x, element.y);
        element.clip = level->clip->AddCopy(clip);
    }
}

// Handles a click by the selection: with none the tile is picked, the same tile is put back, an
// equal one is matched, and a different one shakes both and clears the selection. Clicks are
// ignored once the board is cleared and for ids outside the stage.
void TwoMatchingMinigame::TwoMatchingGame::OnElementPressed(int buttonId)
{
    sMatchLevel* level = CurrentLevel();
    const int index = buttonId - kFirstElementId;
    if (!level || mCleared || index < 0 || index >= static_cast<int>(level->elements.size()))
        return;
    sMatchElement& pressed = level->elements[static_cast<std::size_t>(index)];
    if (mSelected < 0) {
        mSelected = index;
        ShowGlow(pressed);
        SelectionSparkle(pressed);
        PlayNamed(*mOwner, kSelectSound);
        return;
    }
    sMatchElement& selected = level->elements[static_cast<std::size_t>(mSelected)];
    // This test has to come before Matches, since a tile matches itself.
    if (mSelected == index) {
        HideGlow(selected);
        mSelected = -1;
        return;
    }
    if (Matches(selected, pressed)) {
        ShowGlow(pressed);
        SelectionSparkle(pressed);
        const float flight = FlyPairToSlot(selected, pressed);
        // Stage and tile index are captured by value, because the selection is cleared below and
        // the current stage may have moved on when the command runs.
        const int stage = mStage;
        const std::size_t shown = static_cast<std::size_t>(index);
        mOwner->AddCommand(
                  [this, stage, shown] {
                      if (stage >= GetStageCount())
                          return;
                      // The counter belongs to the slot of the matched stage, and ShowStageCounter
                      // reads the current one. The matched stage is put in place for the call and
                      // the present one restored, which keeps the progress right as well.
                      const int now = mStage;
                      SetCurrentStage(stage);
                      ShowStageCounter(mLevels[static_cast<std::size_t>(stage)].elements[shown], true);
                      SetCurrentStage(now);
                  },
                  0.0f, flight - kCounterBefore)
            ->SetPersistent(false);
        // Closing the board now, not at landing, keeps further clicks from starting a second match
        // during the flight.
        ClearBoard();
        mOwner->AddCommand([owner = mOwner] { owner->OnPairDone(); }, 0.0f, flight)->SetPersistent(false);
        PlayNamed(*mOwner, kGoodSound);
        mOwner->ReportPair(true);
        return;
    }
    // The pressed tile has no glow yet, so just the selected one loses it.
    HideGlow(selected);
    Shake(selected);
    Shake(pressed);
    mSelected = -1;
    PlayNamed(*mOwner, kBadSound);
    mOwner->ReportPair(false);
}

// Closes the board after a match. With three stages, stages 0 and 1 report a solved stage, while
// stage 2 hides the HUD's end button instead, since Finish deals with the end. Neither happens
// before the tutorial has been seen.
void TwoMatchingMinigame::TwoMatchingGame::ClearBoard()
{
    if (mOwner->IsTutorialSeen()) {
        if (mStage < GetStageCount() - 1)
            ReportMinigameSolved(true);
        else if (TMenuWidget* hud = mOwner->GetMenuWidget())
            hud->HideMinigameEndButton();
    }
    mSelected = -1;
    mCleared = true;
    if (sMatchLevel* level = CurrentLevel())
        for (sMatchElement& element : level->elements)
            if (element.button) {
                mOwner->DropTrackedWidget(element.button.get());
                element.button->SetDisabled(true);
                element.button->SetVisible(false);
                // Invisibility alone would not stop the clicks, as BuildLevel let these buttons be
                // hit while hidden.
                element.button->SetHitWhenHidden(false);
            }
}

// Puts two faders with the same glow image behind the tile, one at alpha 0 and one at 1, and lets
// PulseGlow cross-fade them. The child's name is what HideGlow looks for.
void TwoMatchingMinigame::TwoMatchingGame::ShowGlow(sMatchElement& element)
{
    if (!element.clip)
        return;
    const ClipPtr glow = element.clip->CreateChild(boost::shared_ptr<TClipContent>(), "Glow");
    element.clip->SendChildToBack(glow);
    Image* image = FindResourceImage(kGlowImage);
    const auto a = boost::make_shared<TFader>(image);
    const auto b = boost::make_shared<TFader>(image);
    glow->CreateChild(a, std::string());
    glow->CreateChild(b, std::string());
    a->SetAlpha(0.0f);
    b->SetAlpha(1.0f);
    PulseGlow(a, b);
}

void TwoMatchingMinigame::TwoMatchingGame::PulseGlow(const boost::shared_ptr<TFader>& a,
                                                     const boost::shared_ptr<TFader>& b)
{
    // The commands of the last pulse have run their course.
    mGlowCommands.clear();
    TCommandManager& manager = mOwner->GetCommandManager();
    // Both alphas are read before a fade starts, because each is the other's target: 0 and 1
    // become 1 and 0, and the next pulse swaps them back.
    const float alphaA = a->GetAlpha();
    const float alphaB = b->GetAlpha();
    mGlowCommands.push_back(StartFadeTo(a, manager, alphaB, kGlowFade, 0.0f));
    mGlowCommands.push_back(StartFadeTo(b, manager, alphaA, kGlowFade, 0.0f));
    // Weak links let the faders go with the tile or its glow; the repeat then finds them gone and
    // schedules no further pulse.
    const boost::weak_ptr<TFader> weakA = a;
    const boost::weak_ptr<TFader> weakB = b;
    const CommandPtr again = mOwner->AddCommand(
        [this, weakA, weakB] {
            const boost::shared_ptr<TFader> liveA = weakA.lock();
            const boost::shared_ptr<TFader> liveB = weakB.lock();
            if (liveA && liveB)
                PulseGlow(liveA, liveB);
        },
        0.0f, kGlowRepeat);
    again->SetPersistent(false);
    mGlowCommands.push_back(again);
}

// Cancels the pending fades and the repeat before removing the glow, so no command is left working
// on faders that are no longer shown.
void TwoMatchingMinigame::TwoMatchingGame::HideGlow(sMatchElement& element)
{
    for (const boost::shared_ptr<TCommand>& command : mGlowCommands)
        if (command)
            mOwner->GetCommandManager().RemoveCommand(command);
    mGlowCommands.clear();
    if (element.clip)
        element.clip->RemoveChild(std::string("Glow"));
}

void TwoMatchingMinigame::TwoMatchingGame::SelectionSparkle(const sMatchElement& element)
{
    const boost::shared_ptr<Scene>& scene = mOwner->GetMinigameScene();
    const ClipPtr board = scene ? scene->GetClip(kBoard) : ClipPtr();
    const std::shared_ptr<noxParticleSystem> system = CreateParticleSystem(kSelectSparkleParticle, 0.0f, 0.0f);
    if (!board || !system)
        return;
    const ClipPtr clip = board->CreateChild(boost::make_shared<TParticleControler>(system, true), std::string());
    clip->SetPosition(element.x - 75.0f, element.y);
    // Half the particle lifetime is given to each of the two arcs. The lower limit of 0.1 s keeps
    // the division below from reaching zero.
    const float half = std::max(system->GetInfo().fLifetime, 0.1f) / 2.0f;
    // The length of a quarter circle of radius 150, about 235.6. With a lifetime of 2 s, half is 1
    // s and the speed is 235.6 per second.
    const float arc = 150.0f * kPi / 2.0f;
    const auto walker = boost::make_shared<PathWalker>(clip);
    walker->AddCirclePath(CirclePath(150.0f, 0.0f, 90.0f, arc / half));
    walker->AddCirclePath(CirclePath(-150.0f, 0.0f, 90.0f, arc / half));
    PathWalker::Start(walker, mOwner->GetCommandManager(), 0.0f)->SetPersistent(false);
    const boost::weak_ptr<ClipBase> link = clip;
    mOwner->AddCommand(
              [link] {
                  if (const ClipPtr live = link.lock())
                      if (const ClipPtr parent = live->GetParent())
                          parent->RemoveChild(live);
              },
              0.0f, system->GetTotalTime())
        ->SetPersistent(false);
}

// The turns cancel out, so the tile ends at the angle it had: speed times duration gives +15, then
// six swings of -30 and +30 by turns, then -15. Changing one duration or the number of swings to
// an odd one would leave it tilted.
void TwoMatchingMinigame::TwoMatchingGame::Shake(sMatchElement& element)
{
    if (!element.clip)
        return;
    const boost::shared_ptr<TTransform> transform = element.clip->GetTransformPtr();
    mOwner->RotateTo(transform, kShakeSpeed, 0.05f, 0.0f, false);
    for (int swing = 1; swing <= 6; ++swing)
        mOwner->RotateTo(transform, swing % 2 == 1 ? -kShakeSpeed : kShakeSpeed, 0.1f, 0.1f * static_cast<float>(swing),
                         false);
    mOwner->RotateTo(transform, -kShakeSpeed, 0.05f, 0.7f, false);
}

void TwoMatchingMinigame::TwoMatchingGame::CarryEffect(const ClipPtr& clip)
{
    // The effect is a child of the tile at its origin, so it travels along during the flight.
    AttachEffect(*mOwner, clip, kMatchedParticle, 0.0f, 0.0f);
}

// Sends both tiles to the slot of the current stage, so it must be called before the stage
// changes. A tile without a clip is left out; without a slot the tiles pulse and shrink where they
// are.
float TwoMatchingMinigame::TwoMatchingGame::FlyPairToSlot(sMatchElement& first, sMatchElement& second)
{
    const boost::shared_ptr<Scene>& scene = mOwner->GetMinigameScene();
    const ClipPtr slot = scene ? scene->GetClip(kSlot + std::to_string(mStage + 1)) : ClipPtr();
    bool clockwise = true;
    for (sMatchElement* element : {&first, &second}) {
        const ClipPtr clip = element->clip;
        if (!clip)
            continue;
        // Brought to the front of the siblings so the other tiles do not cover it on its way.
        if (const ClipPtr parent = clip->GetParent())
            parent->BringChildToFront(clip);
        const boost::shared_ptr<TTransform> transform = clip->GetTransformPtr();
        const float sign = Sign(element->scale);
        // The pulse adds 0.5 times 0.8, or 0.4, to the size and then takes the same away. The sign
        // on x makes a mirrored tile grow and shrink in step with its height instead of turning
        // over.
        mOwner->ScaleTo(transform, sign * 0.5f, 0.5f, kPulseSeconds, 0.0f, false);
        mOwner->ScaleTo(transform, sign * -0.5f, -0.5f, kPulseSeconds, kPulseSeconds, false);
        if (slot) {
            const BrioVector2 from = clip->GetAbsolutePosition();
            const BrioVector2 to = slot->GetAbsolutePosition();
            const float dx = to.x - from.x;
            const float dy = to.y - from.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // A tile that is practically at the slot gets no path, since the path is built from
            // the distance, which would be close to zero.
            if (distance > 0.5f) {
                const auto walker = boost::make_shared<PathWalker>(clip);
                walker->AddCirclePath(CirclePath::FromDuration(kFlightSeconds, dx, dy, 0.8f * distance, !clockwise, true));
                PathWalker::Start(walker, mOwner->GetCommandManager(), kPulseSeconds)->SetPersistent(false);
            }
        }
        // The change per second that brings the size to 0.5 over the flight, whatever it was:
        // scale 1 loses 0.5, scale 0.4 gains 0.1. It starts with the second half of the pulse, and
        // the two changes add up.
        const float rate = (std::fabs(element->scale) - 0.5f) / -kFlightSeconds;
        mOwner->ScaleTo(transform, sign * rate, rate, kFlightSeconds, kPulseSeconds, false);
        const boost::weak_ptr<ClipBase> link = clip;
        mOwner->AddCommand(
                  [this, link] {
                      if (const ClipPtr live = link.lock())
                          CarryEffect(live);
                  },
                  0.0f, kPulseSeconds)
            ->SetPersistent(false);
        // The direction is switched between the tiles, so their paths bend in opposite senses.
        clockwise = !clockwise;
    }
    // OnElementPressed times the counter and the end of the pair by this value. It is returned
    // even when nothing could fly, so the stage still moves on.
    return TwoMatchingMinigame::kFlightSeconds;
}

// Adds the counter image with the tile's picture fading in to the slot of the current stage; the
// stage has to be set first. Without that slot nothing is shown and no sound is played. Resuming
// passes false to restore earlier counters quietly.
void TwoMatchingMinigame::TwoMatchingGame::ShowStageCounter(const sMatchElement& element, bool withSound)
{
    const boost::shared_ptr<Scene>& scene = mOwner->GetMinigameScene();
    const ClipPtr slot = scene ? scene->GetClip(kSlot + std::to_string(mStage + 1)) : ClipPtr();
    if (!slot)
        return;
    const ClipPtr counter =
        slot->CreateChild(boost::make_shared<TImageExRenderable>(std::string(kCounterImage)), std::string());
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const auto picture = boost::make_shared<TFader>(resources ? resources->GetImage(element.imageName) : nullptr);
    picture->SetAlpha(0.0f);
    counter->CreateChild(picture, "ElemImage")->SetPosition(0.0f, -5.0f);
    StartFadeTo(picture, mOwner->GetCommandManager(), 1.0f, kCounterFadeIn, 0.0f);
    if (withSound)
        PlayNamed(*mOwner, kEndLevelSound);
}

// The answer depends on the stage's elements alone, not on the selection, so the hint, the
// tutorial and GetSolution name the same two tiles.
bool TwoMatchingMinigame::TwoMatchingGame::FindPair(int& first, int& second) const
{
    if (mStage < 0 || mStage >= GetStageCount())
        return false;
    return FindPairIn(mLevels[static_cast<std::size_t>(mStage)].elements, first, second);
}

// Either output may be null. The pointers lead into the stage's element vector and hold just as
// long as that vector is not changed.
bool TwoMatchingMinigame::TwoMatchingGame::FindPair(sMatchElement** first, sMatchElement** second)
{
    int i = 0;
    int j = 0;
    if (!FindPair(i, j))
        return false;
    std::vector<sMatchElement>& elements = mLevels[static_cast<std::size_t>(mStage)].elements;
    if (first)
        *first = &elements[static_cast<std::size_t>(i)];
    if (second)
        *second = &elements[static_cast<std::size_t>(j)];
    return true;
}

// --- the screen ---------------------------------------------------------------------------------

TwoMatchingMinigame::TwoMatchingMinigame(IGameApp* app, const std::string& levelSet)
    : PuzzleMinigame(app,
                     [&] {
                         sPuzzleSetup setup;
                         setup.sceneFile = kSceneFile;
                         setup.stringsFile = kStringsFile;
                         setup.helpFile = kHelpFile;
                         setup.groupName = kGroup;
                         // The level set is part of the key, so sets with different names keep
                         // separate progress. The constructor's parameter is used because the base
                         // is set up before mLevelSet exists.
                         setup.progressKey = levelSet + kClassName;
                         setup.stringsAtConstruction = true;
                         setup.sceneEveryBuild = false;
                         return setup;
                     }()),
      mLevelSet(levelSet)
{
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        SetFont(resources->GetFont("FONT_DEFAULT").get());
    // A stage below the first (a profile written by hand) starts at the first.
    mStartStage = std::max(GetProgress(), 0);
}

// The first build creates the game and resumes the saved stage; later builds keep the game and lay
// out its current stage again.
void TwoMatchingMinigame::BuildBoard()
{
    // Noted here from the HUD's panel mode for PlayStartSound, which does not look at the HUD
    // itself.
    mStartSoundDue = !mHud || mHud->GetPanelMode() == 0;
    mSolvedRun = false;
    mTutorialButton = -1;
    // Forgets the stage already moved on from. Otherwise a stage laid out again under the same
    // number could be matched without OnPairDone leading on.
    mAdvancedFrom = -1;
    if (!mGame) {
        mGame = std::make_shared<TwoMatchingGame>(this);
        mGame->LoadLevels(LevelPath(mLevelSet));
        mGame->SetOnFinish([this] { Finish(); });
        // Set before resuming because ResumeAt returns without touching the stage when it is out
        // of range. With three stages and a saved 3, the model stays at 3 and has no board.
        mGame->SetCurrentStage(mStartStage);
        mGame->ResumeAt(mStartStage);
    } else {
        mGame->BuildLevel();
    }
}

void TwoMatchingMinigame::PlayStartSound(bool /*firstBuild*/)
{
    // The base is told it is the first build whichever build this is; the noted panel mode decides
    // instead.
    if (mStartSoundDue)
        PuzzleMinigame::PlayStartSound(true);
}

void TwoMatchingMinigame::OnRemovedFromManager(WidgetManager* manager)
{
    PuzzleMinigame::OnRemovedFromManager(manager);
    // Mode 0 is also the one in which BuildBoard asks for the start sound.
    if (mHud)
        mHud->SetPanelMode(0);
}

// Null for a missing game, stage or element. The element owns the button and BuildLevel replaces
// it, so look it up when needed rather than storing it.
ButtonWidget* TwoMatchingMinigame::ElementButton(int index) const
{
    if (!mGame)
        return nullptr;
    const int stage = mGame->GetCurrentStage();
    if (stage < 0 || stage >= mGame->GetStageCount())
        return nullptr;
    const std::vector<sMatchElement>& elements = mGame->GetLevels()[static_cast<std::size_t>(stage)].elements;
    if (index < 0 || index >= static_cast<int>(elements.size()))
        return nullptr;
    return elements[static_cast<std::size_t>(index)].button.get();
}

void TwoMatchingMinigame::ButtonPress(int id)
{
    PuzzleMinigame::ButtonPress(id);
    if (!mGame || id < kFirstElementId)
        return;
    // The model takes the click before the tutorial's zoom is ended, because the step that follows
    // reads the selection to choose its next tile.
    mGame->OnElementPressed(id);
    if (mTutorialButton >= 0 && id == kFirstElementId + mTutorialButton)
        EndZoomOnWidget(ElementButton(mTutorialButton));
}

void TwoMatchingMinigame::ReportPair(bool correct)
{
    // Pairs made before the tutorial has been seen count neither as moves nor for points.
    if (!IsTutorialSeen())
        return;
    ReportMove(correct);
    // Through the screen: the HUD shows the profile's points, which keep them.
    if (correct && GetGameApp() != nullptr)
        AddPoints(GetGameApp()->GetIntProperty(kPointsProperty));
}

// Zooms back and, once the tutorial has been seen, moves to the next stage. If the tutorial's pair
// lands before the tutorial ends, this first call stops at the check and the call from the last
// step does the work.
void TwoMatchingMinigame::OnPairDone()
{
    AnimateZoomBack(1.0f);
    if (!IsTutorialSeen() || !mGame)
        return;
    // The tutorial's end and the flight's end both come here for the tutorial's pair, in either
    // order: the stage moves on once.
    const int stage = mGame->GetCurrentStage();
    if (mAdvancedFrom == stage)
        return;
    mAdvancedFrom = stage;
    DustBurst();
    const std::weak_ptr<TwoMatchingGame> game = mGame;
    AddCommand(
        [game, stage] {
            // The delayed start goes ahead only if the game still exists and is still on the same
            // stage, so it cannot skip past a stage reached in another way.
            if (const std::shared_ptr<TwoMatchingGame> live = game.lock())
                if (live->GetCurrentStage() == stage)
                    live->StartLevel(stage + 1);
        },
        0.0f, kNextStageSeconds)
        ->SetPersistent(false);
}

void TwoMatchingMinigame::DustBurst()
{
    // The entering dust and the sound begin at once; the coats and the star follow after 1.2 s.
    SpawnParticlesDelayed("PARTICLE_FIND_TWO_MATCH_DUST_ENTER_R", 1000.0f, 600.0f, 0.0f, true);
    SpawnParticlesDelayed("PARTICLE_FIND_TWO_MATCH_DUST_COAT", 330.0f, 330.0f, 1.2f, true);
    SpawnParticlesDelayed("PARTICLE_FIND_TWO_MATCH_DUST_COAT", 670.0f, 330.0f, 1.2f, true);
    SpawnParticlesDelayed("PARTICLE_FIND_TWO_MATCH_DUST_ENTER_L", 20.0f, 600.0f, 0.0f, true);
    SpawnParticlesDelayed("PARTICLE_FIND_TWO_MATCH_DUST_COAT_SMALL", 330.0f, 330.0f, 1.2f, true);
    SpawnParticlesDelayed("PARTICLE_FIND_TWO_MATCH_DUST_COAT_SMALL", 670.0f, 330.0f, 1.2f, true);
    SpawnParticlesDelayed("PARTICLE_FIND_TWO_MATCH_SHINY_STAR", 512.0f, 330.0f, 1.2f, true);
    PlayNamed(*this, kDustSound);
}

// Reached both from the model after the last stage and from SkipMinigame. A second call is stopped
// at the top, so no second result is sent.
void TwoMatchingMinigame::Finish()
{
    if (IsFinished() || IsCloseRequested())
        return;
    // Solved means the stage has gone past the last one: with three stages, 3 is solved, while a
    // skip at stage 2 is not. A game without stages counts as skipped.
    mSolvedRun = mGame && mGame->GetStageCount() > 0 && mGame->GetCurrentStage() >= mGame->GetStageCount();
    if (TMenuWidget* hud = GetMenuWidget()) {
        hud->HideMinigameEndButton();
        if (hud->GetExitMinigameButton())
            hud->GetExitMinigameButton()->SetHitWhenHidden(false);
    }
    SendResult(mSolvedRun ? sMinigameResult::FINISHED : sMinigameResult::SKIPPED);
    PuzzleMinigame::Finish();
}

void TwoMatchingMinigame::SkipMinigame()
{
    // Finish makes the same check, but here it also keeps the dust and its sound from starting
    // again.
    if (IsFinished() || IsCloseRequested())
        return;
    DustBurst();
    Finish();
}

// Returns false, changing nothing, when the board is cleared or the stage has no pair.
bool TwoMatchingMinigame::RequestHint()
{
    int first = 0;
    int second = 0;
    if (!mGame || mGame->IsBoardCleared() || !mGame->FindPair(first, second))
        return false;
    AnimateZoomBack(kHintZoomSeconds);
    // The centres are taken after the zoom back has run, since the buttons' positions on the
    // screen are what the hint needs. The buttons are looked up again then, as a rebuild may have
    // replaced them.
    AddCommand(
        [this, first, second] {
            const ButtonWidget* a = ElementButton(first);
            const ButtonWidget* b = ElementButton(second);
            if (a && b)
                ShowHintOnMinigame(ButtonCentre(a), ButtonCentre(b));
        },
        0.0f, kHintZoomSeconds)
        ->SetPersistent(false);
    return true;
}

// The steps lead into one another through callbacks: panel, first tile, second tile, panel, end. A
// stage without a pair goes from step 1 or 2 straight to the closing panel.
void TwoMatchingMinigame::TutorialStep(int step)
{
    mTutorialStep = step;
    int first = 0;
    int second = 0;
    const bool pair = mGame && mGame->FindPair(first, second);
    switch (step) {
    case 0: ShowTutorialPanel("TWOMATCHING_TUTORIAL_1", [this] { TutorialStep(1); }, true, true); break;
    case 1:
        ShowTutorialMessage("TWOMATCHING_TUTORIAL_2", boost::function<void()>(), false);
        if (!pair) {
            TutorialStep(3);
            return;
        }
        // Set before the zoom, because ButtonPress compares clicks with it to end the zoom. With
        // the pair 0 and 4, step 1 waits for tile 0; once that is selected, step 2 waits for tile
        // 4.
        mTutorialButton = first;
        ZoomOnWidget(ElementButton(first), [this] { TutorialStep(2); }, 0, 1.0f);
        break;
    case 2:
        ShowTutorialMessage("TWOMATCHING_TUTORIAL_3", boost::function<void()>(), false);
        if (!pair) {
            TutorialStep(3);
            return;
        }
        // The first tile is selected: the second is the one the pair still lacks.
        mTutorialButton = mGame->GetSelected() == second ? first : second;
        ZoomOnWidget(ElementButton(mTutorialButton), [this] { TutorialStep(3); }, 0, 1.0f);
        break;
    case 3:
        // No tile is awaited from here on, so later clicks do not try to end a zoom.
        mTutorialButton = -1;
        CloseMessage();
        ShowTutorialPanel("TWOMATCHING_TUTORIAL_4", [this] { TutorialStep(4); }, true, true);
        break;
    default:
        mTutorialStep = -1;
        EndTutorial();
        // Comes after EndTutorial because OnPairDone does not advance the stage while the tutorial
        // counts as unseen.
        OnPairDone();
        break;
    }
}

// Lists the clicks still needed from the present selection, and none on a cleared board. For the
// pair 0 and 4, a selected 0 leaves just 4, while a selected 2 gives 2, 0, 4: the first click puts
// tile 2 back, so that tile 0 is not compared with it.
std::vector<sMinigameMove> TwoMatchingMinigame::GetSolution() const
{
    std::vector<sMinigameMove> moves;
    int first = 0;
    int second = 0;
    if (!mGame || mGame->IsBoardCleared() || !mGame->FindPair(first, second))
        return moves;
    const int selected = mGame->GetSelected();
    std::vector<int> clicks;
    if (selected == first)
        clicks = {second};
    else if (selected == second)
        clicks = {first};
    else if (selected >= 0)
        clicks = {selected, first, second};
    else
        clicks = {first, second};
    for (const int index : clicks) {
        sMinigameMove move;
        move.at.widgetId = kFirstElementId + index;
        moves.push_back(move);
    }
    return moves;
}

bool TwoMatchingMinigame::IsReadyForMove() const
{
    // The tutorial step is -1 outside the tutorial, so no move is accepted while a step is
    // running. The stage check covers the time after the last stage, when there is no board.
    return IsSceneReady() && !IsFinished() && !IsCloseRequested() && mGame && !mGame->IsBoardCleared() &&
           mGame->GetCurrentStage() < mGame->GetStageCount() && mTutorialStep < 0;
}

} // namespace Brio
