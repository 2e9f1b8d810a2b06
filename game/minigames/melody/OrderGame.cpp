/*
 * Runs a puzzle in which the player repeats melodies by clicking stalactites in the order they
 * sounded. InitGame runs after the screen's fade, reads one melody per stage from the scene file
 * and wires the clicks. StartMelody fills a queue that PlayNextNote empties note by note,
 * rescheduling itself; mbBusy shuts out clicks and hints meanwhile. OnStalactiteClick then checks
 * the input against mCurrentSequence, and CompleteSequence lowers miStagesLeft and either starts
 * the next melody or schedules the close. miStagesLeft also picks the melody, the counter picture
 * and the result, and is kept in the player's profile between visits.
 */
#include "game/minigames/melody/OrderGame.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/DataText.h"
#include "framework/core/System.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/common/MinigameTuning.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

const char* const TH1OrderGame::kSceneFile = "properties\\SceneH_Order.xml";
const char* const TH1OrderGame::kStringsFile = "properties\\localized\\Order.xml";
const char* const TH1OrderGame::kHelpFile = "properties/QuestionHints/Order.xml";
const char* const TH1OrderGame::kGroupName = "MacroHGame";
const char* const TH1OrderGame::kCursorImage = "IMAGE_ORDER_MG_MACHETE_CURSOR";
// The profile stores the stages still to play under this key, not the stages done; a new name
// would make saved progress start again at kStages.
const char* const TH1OrderGame::kProgressKey = "H1Order";
const char* const TH1OrderGame::kTutorialSeen = "TH1OrderGame";
// Each token is a stalactite index, counted from 0, and the seconds until the next note.
// ReadSequence falls back on this text, so it has to parse to at least one note itself.
const char* const TH1OrderGame::kDefaultSequence = "0:1.5   2:0.5   1:1   3:0.8   2:0.5   5:1.5   7:1";

namespace {

const char* const kSequenceVariables[TH1OrderGame::kStages] = {"Sequence1", "Sequence2", "Sequence3"};
const char* const kPlayMelodySound = "SND_ORDER_PLAY_MELODY";
const char* const kBadMoveSound = "SND_ORDER_BAD_MOVE";
const char* const kCounterSound = "SND_ORDER_COUNTER";
const char* const kStartSound = "SND_COMMON_MG_START";
const char* const kFinishSound = "SND_COMMON_MG_FINISH";
const char* const kGoodParticle = "PARTICLE_MARCO_H_SOUND_EFFECT_GOOD";
const char* const kBadParticle = "PARTICLE_MARCO_H_SOUND_EFFECT_BAD";
const char* const kSparkleParticle = "PARTICLE_MARCO_H_WATER_SPARKLE";
// Handed to ShowTutorialMessage as it stands, while the earlier hints are looked up in the scene's
// variables by ReadText.
const char* const kLastTutorialText = "ORDER_HINT_4";
// The hit widgets of scene objects 0 to 9.
constexpr int kFirstObjectWidget = kHitWidgetIdOffset;
constexpr int kLastObjectWidget = kHitWidgetIdOffset + 9;
constexpr float kSkipCountdown = 60.0f;
constexpr float kTutorialDelay = 0.1f;
// Used twice in CompleteSequence, as the delay of the fall and as part of the splash time, so that
// the two stay in step.
constexpr float kCounterFallDelay = 0.5f;
constexpr float kCounterFallTime = 0.5f;
constexpr float kFinishSoundDelay = 0.5f;
constexpr float kCloseDelay = 2.0f;

// A token ends at a blank, a control character or the end; characters up to the blank are
// skipped before it.
bool IsSeparator(char c)
{
    // Without the cast, a byte above 127 would be negative where char is signed and would count as
    // a blank.
    return static_cast<unsigned char>(c) <= ' ' || c == 127;
}

// The leading decimal number as atoi reads it, a value beyond int's range kept beyond 0..7;
// -1 when the text does not start with a number.
long ReadIndex(const std::string& text)
{
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise be taken
    // for this call's.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return -1;
    // Too large and too small values both come back as LONG_MAX, which the caller's range check
    // rejects.
    if (errno == ERANGE)
        return LONG_MAX;
    return value;
}

void PlayOnce(GamesBase& game, const char* id)
{
    game.PlaySoundNamed(id, 0, 1.0, false, 0.0f, false);
}

} // namespace

// --- the melody text ---------------------------------------------------------------------------

std::vector<std::string> TH1OrderGame::ParseSequence(const std::string& text, std::vector<sOrderNote>& notes)
{
    // For "0:1.5 9:1 4" the result is one note, stalactite 0 with a pause of 1.5; "9:1" is
    // returned as rejected, and "4" is dropped without a report because it has no colon.
    notes.clear();
    std::vector<std::string> rejected;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsSeparator(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && !IsSeparator(text[at]))
            ++at;
        // An empty token means that only separators were left before the end of the text.
        if (start == at)
            break;
        const std::string token = text.substr(start, at - start);
        const std::size_t colon = token.find(':');
        if (colon == std::string::npos)
            continue;
        const long index = ReadIndex(token.substr(0, colon));
        // strtof gives 0 when no number follows the colon, so "3:" is a valid note with no pause
        // after it.
        const float seconds = std::strtof(token.c_str() + colon + 1, nullptr);
        // strtof also accepts "nan" and "inf". They are turned away here because clamp would let a
        // NaN through to the command delays.
        if (index < 0 || index >= kStalactites || !std::isfinite(seconds)) {
            rejected.push_back(token);
            continue;
        }
        // A negative pause becomes 0 and one above kLongestPause is cut to it; neither counts as
        // rejected.
        notes.push_back(sOrderNote{static_cast<int>(index), std::clamp(seconds, 0.0f, kLongestPause)});
    }
    return rejected;
}

std::string TH1OrderGame::PicturePath(int index)
{
    // Indices count from 0 but the clips from 1: index 0 is "_root.Stal1Img".
    return "_root.Stal" + std::to_string(index + 1) + "Img";
}

std::string TH1OrderGame::CounterPath(int stagesLeft)
{
    // Takes a count from 1 upwards, not an index, so nothing is added: 3 stages left is
    // "_root.Stal3Bkg".
    return "_root.Stal" + std::to_string(stagesLeft) + "Bkg";
}

// --- construction ------------------------------------------------------------------------------

TH1OrderGame::TH1OrderGame(IGameApp* app) : TakeUseGamesBase(app)
{
    if (gApp != nullptr)
        mResourceGroup = gApp->GetResourceGroup(kGroupName);
    mSubGame.scene = Scene::Create();
    SetCurrentSubGame(&mSubGame);
    // The profile can be edited, and the location's save may lag behind it.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        miStagesLeft = std::clamp(profile->GetInt(kProgressKey, kStages), 0, kStages);
}

TH1OrderGame::~TH1OrderGame()
{
    if (IGameApp* app = GetGameApp())
        app->SetCursorImage(kCursorSlot, nullptr);
    for (boost::shared_ptr<ActiveObject>& stalactite : mStalactites)
        stalactite.reset();
    // mSubGame is destroyed with this class's own members, before the base destructor runs, so the
    // pointer to it has to be dropped first.
    SetCurrentSubGame(nullptr);
}

// --- the screen --------------------------------------------------------------------------------

void TH1OrderGame::OnAddedToManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnAddedToManager(manager);
    // Both flags are reset so that the same object can be shown again; a request left over from
    // the last visit would make DoClose return at once.
    mbCloseRequested = false;
    mbSkipped = false;
    BringFaderToFront();
    ScheduleInitGame();
    if (QueueResourceGroup(mResourceGroup))
        StartBackgroundLoading();
}

void TH1OrderGame::OnRemovedFromManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnRemovedFromManager(manager);
    mbSetUp = false;
    if (IGameApp* app = GetGameApp())
        app->SetCursor(0);
    KeepProgress();
}

void TH1OrderGame::KeepProgress() const
{
    // Changes only the value held by the profile; RequestSave is the one that goes on to write the
    // profile out.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->SetInt(kProgressKey, miStagesLeft);
}

void TH1OrderGame::RequestSave()
{
    KeepProgress();
    WriteCurrentProfile();
}

void TH1OrderGame::ScheduleInitGame()
{
    GetCommandManager().AddCommand(boost::bind(&TH1OrderGame::InitGame, this), 0.0f, GetFadeTime());
}

void TH1OrderGame::Update()
{
    TakeUseGamesBase::Update();
    MarkDirty();
    IGameApp* app = GetGameApp();
    // mCursorImage stays null until InitGame has fetched it, and the cursor is left alone until
    // then.
    if (mCursorImage == nullptr || app == nullptr)
        return;
    // Puts the image back whenever the slot is found empty.
    if (app->GetCursorImage(kCursorSlot) == nullptr)
        app->SetCursorImage(kCursorSlot, mCursorImage);
    // The game's own cursor gives way to cursor 0 while the HUD's menu, its help or a notice is
    // up, and also when custom cursors are switched off.
    const bool hudClear = !mHud || (!mHud->IsMenuShown() && !mHud->IsHelpShown() && !IsNoticeShown());
    app->SetCursor(hudClear && app->GetCustomCursors() ? kCursorSlot : 0);
}

void TH1OrderGame::Draw(Graphics& g)
{
    if (mCurrentSubGame != nullptr && mCurrentSubGame->scene)
        mCurrentSubGame->scene->Draw(g);
    DrawParticles(g);
    DrawOverlays(g);
    TakeUseGamesBase::Draw(g);
}

void TH1OrderGame::ClearScene()
{
    for (boost::shared_ptr<ActiveObject>& stalactite : mStalactites)
        stalactite.reset();
    // OnStalactiteClick dereferences mStalactites[0] while this flag is set, so the flag has to
    // fall together with the pointers.
    mbTutorialZoom = false;
    // The base lets go of the screen's scene as well.
    TakeUseGamesBase::ClearScene();
}

void TH1OrderGame::DoClose()
{
    // Keeps a second close from sending another result or scheduling FinishClose twice.
    if (mbCloseRequested)
        return;
    mbCloseRequested = true;
    const bool solved = miStagesLeft <= 0;
    // A skip takes precedence over the stage count; closing with 2 stages left and no skip sends
    // LEFT.
    SendResult(mbSkipped ? sMinigameResult::SKIPPED : solved ? sMinigameResult::FINISHED : sMinigameResult::LEFT);
    BeforeClose();
    AddDelayedCall(boost::bind(&TH1OrderGame::FinishClose, this, solved), GetFadeTime());
}

void TH1OrderGame::FinishClose(bool solved)
{
    ReportMinigameSolved(solved);
    ReportMinigameFinished(solved);
    CloseScreen();
}

void TH1OrderGame::SkipMinigame()
{
    if (mbCloseRequested)
        return;
    // Sends a stage result for each stage not played, in the order play would have: with 2 left,
    // stage 2 and then stage 1.
    for (int stage = miStagesLeft; stage >= 1; --stage)
        SendResult(sMinigameResult::STAGE, stage);
    // Has to be set before Close, because DoClose chooses its result by it.
    mbSkipped = true;
    mbBusy = true;
    Close();
}

bool TH1OrderGame::ShowHint()
{
    if (mbBusy)
        return false;
    // The hint plays only the rest of the melody: after 2 correct notes of 7 it drops the first 2
    // and plays 5. The input is kept, so the player goes on from the same place.
    const std::size_t entered = mPlayerInput.size();
    StartMelody(false);
    mPlaybackQueue.erase(mPlaybackQueue.begin(),
                         mPlaybackQueue.begin() + static_cast<std::ptrdiff_t>(std::min(entered, mPlaybackQueue.size())));
    return true;
}

void TH1OrderGame::ButtonDepress(int id, int button)
{
    // Clicks on the stalactites are answered by the handlers that InitGame sets, so the ids of
    // scene objects go no further here.
    if (id >= kFirstObjectWidget && id <= kLastObjectWidget)
        return;
    TakeUseGamesBase::ButtonDepress(id, button);
}

void TH1OrderGame::StartSkipCountdown()
{
    if (mHud)
        mHud->StartCountdown(kSkipCountdown, boost::function<void()>());
}

// --- the set-up --------------------------------------------------------------------------------

void TH1OrderGame::InitGame()
{
    ClearScene();
    mSubGame.Reset();
    SetCurrentSubGame(&mSubGame);
    mbBusy = false;
    mbMelodyStarted = false;
    const boost::shared_ptr<Scene> scene = mSubGame.scene;
    scene->Clear();
    scene->SetOwner(this);

    IGameApp* app = GetGameApp();
    if (app != nullptr)
        app->LoadProperties(kStringsFile);
    // The group has been loading since the screen was added; the scene takes its pictures.
    if (mResourceGroup)
        WaitForLoaderIdle();
    if (!scene->LoadFile(kSceneFile)) {
        const std::string& why = scene->GetLoadMessage();
        std::fprintf(stderr, "The melody cannot start: %s does not load%s%s\n", kSceneFile, why.empty() ? "" : ": ",
                     why.c_str());
        // Blocks clicks and hints until the screen has closed.
        mbBusy = true;
        Close();
        return;
    }
    SetCurrentSubGame(&mSubGame);

    // The counter stalactites of the stages played are in the water already.
    for (int counter = kStages; counter >= 2; --counter) {
        // With 1 stage left, counters 3 and 2 are hidden. The loop ends at 2, so counter 1 is not
        // touched.
        if (miStagesLeft < counter) {
            if (const ClipPtr clip = scene->GetClip(CounterPath(counter)))
                clip->SetVisible(false);
        }
    }

    for (int stage = 0; stage < kStages; ++stage)
        ReadSequence(kSequenceVariables[stage], mSequences[stage]);
    mCurrentSequence = StageMelody();
    mPlaybackQueue = mCurrentSequence;
    mPlayerInput.clear();

    mfOscilationDamping = ReadFloat("OscilationDamping", 0.05f);
    mfOscilationScale = ReadFloat("OscilationScale", 5.0f);
    mfOscilationSpeed = ReadFloat("OscilationSpeed", 100.0f);

    scene->ReplaceClipContent("_root.Items", mSubGame.container, "Items", false);
    if (mHud) {
        scene->ReplaceClipContent("_root.Menu", mHud, "Menu", false);
        if (!mHud->GetScene())
            mHud->Build();
    }

    for (int i = 0; i < kStalactites; ++i) {
        const std::string number = std::to_string(i + 1);
        mStalactites[i] = CreateActiveObject("_root", "Stal" + number, "Stal" + number + "Def");
        // The handler carries the index counted from 0, the same numbering the notes use, although
        // the object's name counts from 1.
        if (mStalactites[i])
            mStalactites[i]->SetClickHandler(boost::bind(&TH1OrderGame::OnStalactiteClick, this, i));
    }

    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        mCursorImage = resources->GetImage(kCursorImage);
    if (app != nullptr)
        app->SetCursorImage(kCursorSlot, mCursorImage);

    // The help pages are loaded only when none are set, so a repeated set-up does not load them
    // again.
    if (!HudHasQuestionScene()) {
        const boost::shared_ptr<Scene> help = Scene::Create();
        if (help->LoadFile(kHelpFile))
            SetHudQuestionScene(help);
    }

    ReportMinigameLeft();
    OnSceneReady(true);
    EnableHudMinigameExit(true);
    mbShowTutorial = mbShowTutorial && !IsGameCompleted(kTutorialSeen);
    PlayOnce(*this, kStartSound);
    mbSetUp = true;

    // Without the tutorial the melody starts by itself, so mbMelodyStarted is set and the first
    // click already counts as a note. With it the flag stays false, the first click starts the
    // melody, and the skip countdown waits for TutorialStep5.
    if (!mbShowTutorial) {
        if (mHud)
            mHud->ChangePanelMode(2, boost::bind(&TH1OrderGame::StartSkipCountdown, this));
        StartMelody(false);
        mbMelodyStarted = true;
    } else {
        if (mHud)
            mHud->ChangePanelMode(2, boost::function<void()>());
        AddCommand(
            [this] {
                ShowTutorialPanel(ReadText("TutorialHint1"), boost::bind(&TH1OrderGame::TutorialStep2, this), true,
                                  true);
            },
            0.0f, kTutorialDelay);
    }
}

const std::vector<sOrderNote>& TH1OrderGame::StageMelody() const
{
    // 3 left plays the first melody, 2 the second, 1 the third; 0 the first again.
    return mSequences[((kStages - miStagesLeft) % kStages + kStages) % kStages];
}

void TH1OrderGame::ReadSequence(const std::string& variable, std::vector<sOrderNote>& notes) const
{
    std::string text = kDefaultSequence;
    if (mSubGame.scene)
        mSubGame.scene->QueryVarString(variable, text, kDefaultSequence);
    for (const std::string& token : ParseSequence(text, notes))
        std::fprintf(stderr, "%s: the melody %s leaves out the note '%s' (a stalactite 0 to 7 and a pause)\n",
                     kSceneFile, variable.c_str(), DataText(token).c_str());
    // An empty melody could never be completed: the first click would already be longer than it,
    // and IsInputOnMelody would fail every time.
    if (notes.empty()) {
        std::fprintf(stderr, "%s: the melody %s holds no note; the default melody plays instead\n", kSceneFile,
                     variable.c_str());
        ParseSequence(kDefaultSequence, notes);
    }
}

float TH1OrderGame::ReadFloat(const std::string& name, float def) const
{
    const Scene* scene = mSubGame.scene.get();
    // A variable that is absent yields the default silently; one that is present but cannot be
    // read is reported below.
    if (scene == nullptr || scene->FindVar(name) == nullptr)
        return def;
    const TuningVariables variable = [scene](const std::string& key) {
        std::string text;
        scene->QueryVarString(key, text, std::string());
        return text;
    };
    float value = def;
    std::string error;
    if (!ReadTuningValue(variable, name, value, error)) {
        std::fprintf(stderr, "%s: %s; %g is used\n", kSceneFile, error.c_str(), static_cast<double>(def));
        return def;
    }
    return value;
}

std::string TH1OrderGame::ReadText(const std::string& name) const
{
    std::string text;
    if (mSubGame.scene)
        mSubGame.scene->QueryVarString(name, text, std::string());
    return text;
}

// --- the tutorial ------------------------------------------------------------------------------

void TH1OrderGame::TutorialStep2()
{
    ShowTutorialMessage(ReadText("TutorialHint2"), boost::function<void()>(), false);
    ZoomOnWidgetWithCallback(mStalactites[0].get(), boost::function<void()>(), 0, 1.0f);
    // The tutorial waits here for the player: a click starts the melody, and PlayNextNote calls
    // TutorialStep3 once it has played out.
    mOnPlaybackEnd = boost::bind(&TH1OrderGame::TutorialStep3, this);
}

void TH1OrderGame::TutorialStep3()
{
    // Cleared first, or the end of every later playback would run this step again.
    mOnPlaybackEnd.clear();
    CloseMessage();
    if (mStalactites[0])
        EndZoomOnWidget(mStalactites[0]->GetButton().get());
    ShowTutorialMessage(ReadText("TutorialHint3"), boost::function<void()>(), false);
    ZoomOnWidgetWithCallback(mStalactites[0].get(), boost::bind(&TH1OrderGame::TutorialStep4, this), 0, 1.0f);
    // Set only when the object exists, which lets OnStalactiteClick use mStalactites[0] without a
    // check of its own.
    mbTutorialZoom = mStalactites[0] != nullptr;
    SetHudButtonsHitWhenHidden(false);
}

void TH1OrderGame::TutorialStep4()
{
    CloseMessage();
    ShowTutorialMessage(kLastTutorialText, boost::bind(&TH1OrderGame::TutorialStep5, this), true);
}

void TH1OrderGame::TutorialStep5()
{
    mbShowTutorial = false;
    // InitGame looks this entry up and leaves the tutorial out on later visits.
    AddCompletedGame(kTutorialSeen);
    StartSkipCountdown();
}

// --- the stalactites ---------------------------------------------------------------------------

void TH1OrderGame::ShakeStalactite(int index, bool withSound)
{
    if (index < 0 || index >= kStalactites)
        return;
    if (const ClipPtr clip = mSubGame.scene ? mSubGame.scene->GetClip(PicturePath(index)) : ClipPtr()) {
        const auto waver = boost::make_shared<TWaver>();
        waver->fWaveScaleX = mfOscilationScale;
        waver->fWaveSpeedX = mfOscilationSpeed;
        waver->SetDamping(mfOscilationDamping);
        clip->SetTransModifier(waver);
    }
    // A stalactite without its picture still sounds.
    if (withSound)
        PlayOnce(*this, ("SND_ORDER_SOUND" + std::to_string(index + 1)).c_str());
}

void TH1OrderGame::PlayNote(int index, bool good)
{
    // Comes before the clip is looked up, so a note without its picture still sounds; only the
    // movement and the particles are lost.
    ShakeStalactite(index, true);
    const float speed = ReadFloat("IcycleMoveSpeed", 50.0f);
    const float time = ReadFloat("IcycleMoveTime", 1.0f);
    const ClipPtr clip = mSubGame.scene ? mSubGame.scene->GetClip(PicturePath(index)) : ClipPtr();
    if (!clip)
        return;
    const boost::shared_ptr<TTransform> transform = clip->GetTransformPtr();
    // Two opposite moves of equal length bring the picture back to its place: by default 50 units
    // a second for 0.5 s is 25 units along y, then the same distance back. Unequal halves would
    // let it drift with each note.
    MoveTo(transform, 0.0f, speed, time / 2.0f, 0.0f, true);
    MoveTo(transform, 0.0f, -speed, time / 2.0f, time / 2.0f, true);
    const BrioVector2 at = clip->GetAbsolutePosition();
    SpawnParticles(good ? kGoodParticle : kBadParticle, at.x, at.y, true);
}

void TH1OrderGame::ShakeAllStalactites()
{
    // The shakes are silent because all the notes would otherwise sound at once; one common sound
    // follows instead.
    for (int i = 0; i < kStalactites; ++i)
        ShakeStalactite(i, false);
    PlayOnce(*this, kPlayMelodySound);
}

// --- playing -----------------------------------------------------------------------------------

void TH1OrderGame::StartMelody(bool clearInput)
{
    if (clearInput)
        mPlayerInput.clear();
    // Looked up anew each time, since CompleteSequence lowers miStagesLeft just before it calls
    // this. The queue is a copy to be used up, while mCurrentSequence stays whole for checking the
    // clicks.
    mCurrentSequence = StageMelody();
    mPlaybackQueue = mCurrentSequence;
    AddCommand(boost::bind(&TH1OrderGame::PlayNextNote, this), 0.0f, kMelodyDelay);
    mbBusy = true;
}

void TH1OrderGame::PlayNextNote()
{
    // Runs once more than there are notes; the extra call finds the queue empty and ends the
    // playback. The last note's pause therefore also passes before clicks count: the default
    // melody takes 1.5 + 0.5 + 1 + 0.8 + 0.5 + 1.5 + 1 = 6.8 seconds.
    if (!mPlaybackQueue.empty()) {
        const sOrderNote note = mPlaybackQueue.front();
        PlayNote(note.index, true);
        AddCommand(boost::bind(&TH1OrderGame::PlayNextNote, this), 0.0f, note.seconds);
        mPlaybackQueue.erase(mPlaybackQueue.begin());
        return;
    }
    mbBusy = false;
    if (mOnPlaybackEnd) {
        // Called through a copy because TutorialStep3 clears mOnPlaybackEnd while it is running.
        const boost::function<void()> onEnd = mOnPlaybackEnd;
        onEnd();
    }
}

void TH1OrderGame::OnStalactiteClick(int index)
{
    if (mbBusy || index < 0 || index >= kStalactites)
        return;
    if (!mbMelodyStarted) {
        // The first click after the tutorial's start starts the first melody; it is no note.
        mbMelodyStarted = true;
        ShakeAllStalactites();
        StartMelody(true);
        return;
    }
    // The click is added first and the whole input is then checked. With a melody of 0, 2, 1, the
    // clicks 0 and 2 pass, but a 3 after them fails, wipes the input and replays the melody from
    // its start.
    mPlayerInput.push_back(index);
    if (IsInputOnMelody()) {
        PlayNote(index, true);
        ReportMove(true);
        if (mPlayerInput.size() == mCurrentSequence.size())
            CompleteSequence();
    } else {
        PlayNote(index, false);
        StartMelody(true);
        ReportMove(false);
        PlayOnce(*this, kBadMoveSound);
    }
    // The tutorial's close-up on the first stalactite ends with its click.
    if (mbTutorialZoom && index == 0) {
        mbTutorialZoom = false;
        EndZoomOnWidget(mStalactites[0]->GetButton().get());
    }
}

bool TH1OrderGame::IsInputOnMelody() const
{
    // Tests whether the input is a beginning of the melody; this length check also keeps the loop
    // inside mCurrentSequence.
    if (mPlayerInput.size() > mCurrentSequence.size())
        return false;
    for (std::size_t i = 0; i < mPlayerInput.size(); ++i) {
        if (mPlayerInput[i] != mCurrentSequence[i].index)
            return false;
    }
    return true;
}

void TH1OrderGame::CompleteSequence()
{
    ReportMinigameSolved(true);
    mbBusy = true;
    mPlayerInput.clear();

    // Uses miStagesLeft before it is lowered, so the counter that falls belongs to the stage just
    // played; with 0 left there is none.
    const ClipPtr counter = miStagesLeft >= 1 && miStagesLeft <= kStages && mSubGame.scene
                                ? mSubGame.scene->GetClip(CounterPath(miStagesLeft))
                                : ClipPtr();
    if (counter) {
        const float water = ReadFloat("WaterLevel", 400.0f);
        // One of four speeds, 200, 210, 220 or 230, so the falls differ a little.
        const float speed = 200.0f + 10.0f * static_cast<float>(MinigameRand() % 4);
        const BrioVector2 at = counter->GetAbsolutePosition();
        MoveTo(counter->GetTransformPtr(), 0.0f, speed, kCounterFallTime, kCounterFallDelay, true);
        // The time to reach the water plus the delay before the fall: from y 310 to a water level
        // of 400 at speed 200 it is 90 / 200 + 0.5 = 0.95 seconds. Sound and sparkle both use it.
        const float splash = std::fabs(at.y - water) / speed + kCounterFallDelay;
        PlaySoundNamedLater(splash, kCounterSound, 0, 1.0, false, 0.0f, false);
        AddCommand(boost::bind(&TH1OrderGame::SpawnWaterSparkle, this, at.x, water), 0.0f, splash);
    }

    // Sent before the count drops, so the number names the stage just completed: 3 first, 1 last.
    SendResult(sMinigameResult::STAGE, miStagesLeft);
    // Never below 0: a set-up with no stage left plays the first melody once more and closes.
    miStagesLeft = std::max(miStagesLeft - 1, 0);
    if (miStagesLeft > 0) {
        StartMelody(true);
        return;
    }
    // No melody starts on this path, so mbBusy stays true and clicks and hints are ignored until
    // the close.
    PlaySoundNamedLater(kFinishSoundDelay, kFinishSound, 0, 1.0, false, 0.0f, false);
    AddCommand(boost::bind(&GamesBase::Close, this), 0.0f, kCloseDelay);
}

void TH1OrderGame::SpawnWaterSparkle(float x, float y)
{
    SpawnParticles(kSparkleParticle, x, y, true);
}

// --- the HUD's minigame operations ---------------------------------------------------------------

void TH1OrderGame::EnableHudMinigameExit(bool enable)
{
    // Does nothing when there is no HUD or it is of another type, since the cast then gives null.
    if (TMenuWidget* hud = dynamic_cast<TMenuWidget*>(GetHud().get()))
        hud->EnableMinigameExit(enable);
}

bool TH1OrderGame::HudHasQuestionScene() const
{
    const TMenuWidget* hud = dynamic_cast<const TMenuWidget*>(GetHud().get());
    // Without a TMenuWidget the scene kept in mHelpScene answers instead, so InitGame still loads
    // the help pages only once.
    return hud != nullptr ? hud->GetQuestionScene() != nullptr : mHelpScene != nullptr;
}

void TH1OrderGame::SetHudQuestionScene(const boost::shared_ptr<Scene>& scene)
{
    // Kept for a HUD without help pages (a test's).
    mHelpScene = scene;
    if (TMenuWidget* hud = dynamic_cast<TMenuWidget*>(GetHud().get()))
        hud->SetQuestionScene(0, scene);
}

void TH1OrderGame::SetHudButtonsHitWhenHidden(bool /*hit*/)
{
    // The HUD's switch for its buttons comes with its minigame panel.
}

} // namespace Brio
