#pragma once
// The stalactite melody of location H: eight stalactites hang in a cave, each sounding its own
// note when struck. The screen strikes a melody; the player repeats it by clicking the
// stalactites. Three melodies are played in turn, each repeated one dropping a counter
// stalactite into the water. The stages left live in the player's profile, so a return resumes
// at the same melody; the screen is never written into the game in progress.
//
// Its result: STAGE with the number of the counter stalactite dropped (3, 2, 1) at the end of
// each stage, and once per stage not played when the player skips; at the close, FINISHED when
// no stage is left, SKIPPED after the skip, LEFT otherwise.
//
// It stands on the take-and-use screen rather than the puzzle frame: its close follows the last
// melody at once (the frame closes 2 s after a finish), its scene is ready with the HUD's panel
// reset (the frame's is not), it sets a machete cursor of its own, and its skip closes at once
// after reporting every stage not played.

#include "framework/resources/ResourceGroup.h"
#include "game/core/TakeUseGamesBase.h"

#include <array>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class Image;
class Scene;

// One note of a melody: the stalactite struck (0-based) and the pause after it, before the next
// note or the end of the playback.
struct sOrderNote {
    int index = 0;
    float seconds = 0.0f;

    bool operator==(const sOrderNote& other) const { return index == other.index && seconds == other.seconds; }
};

class TH1OrderGame : public TakeUseGamesBase {
public:
    static constexpr int kStalactites = 8;
    static constexpr int kStages = 3;
    // The longest pause a note may ask for; a longer one is cut to it.
    static constexpr float kLongestPause = 60.0f;
    // Seconds from a melody's start to its first note.
    static constexpr float kMelodyDelay = 2.0f;
    static constexpr int kCursorSlot = 15;
    static const char* const kSceneFile;
    static const char* const kStringsFile;
    static const char* const kHelpFile;
    static const char* const kGroupName;
    static const char* const kCursorImage;
    // The profile integer of the stages left, and the completed-games entry of the tutorial.
    static const char* const kProgressKey;
    static const char* const kTutorialSeen;
    // The melody of a missing or empty "Sequence" variable.
    static const char* const kDefaultSequence;

    // Reads the stages left from the current profile, clamped to 0..3.
    explicit TH1OrderGame(IGameApp* app);
    ~TH1OrderGame() override;

    // Cuts the text into blank-separated "index:seconds" notes. A token without a colon is
    // skipped; a note whose index is not 0..7 or whose pause is not a number is left out and
    // its token returned; a pause is cut to 0..kLongestPause.
    static std::vector<std::string> ParseSequence(const std::string& text, std::vector<sOrderNote>& notes);

    // --- screen operations ---
    const char* GetClassName() const override { return "TH1OrderGame"; }
    // Each push schedules the set-up after the fade time and queues the group for loading.
    void OnAddedToManager(WidgetManager* manager) override;
    // The normal cursor back; the stages left stored in the profile.
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The stages left into the profile, and the profile written: a minigame keeps no game in
    // progress of its own.
    void RequestSave() override;
    // The cursor: the machete while nothing of the HUD is in front.
    void Update() override;
    void Draw(Graphics& g) override;
    void ClearScene() override;
    void StartScreen() override { ScheduleInitGame(); }
    // After the fade time: the statistics of the stages played, then the screen leaves.
    void DoClose() override;
    // The HUD's finish button: a STAGE result for every stage not played, then the close.
    void SkipMinigame() override;
    // The HUD's question button when no help scene is set: nothing.
    void ShowHelp() override {}
    // Replays the rest of the melody from the first note not yet entered; false while busy.
    bool ShowHint() override;
    // The hit widgets of the scene objects (ids kHitWidgetIdOffset + 0..9) are not the screen's buttons.
    void ButtonDepress(int id, int button) override;

    // The set-up: the scene, the counter, the melodies, the stalactites, the cursor, then the
    // tutorial or the first melody.
    virtual void InitGame();
    virtual void StartSkipCountdown();

    // --- the melody ---
    void ShakeStalactite(int index, bool withSound);
    void PlayNote(int index, bool good);
    void ShakeAllStalactites();
    // The current stage's melody from its first note, kMelodyDelay from now.
    void StartMelody(bool clearInput);
    void PlayNextNote();
    void OnStalactiteClick(int index);
    bool IsInputOnMelody() const;
    void CompleteSequence();

    // --- what tests and the driver look at ---
    int GetStagesLeft() const { return miStagesLeft; }
    bool IsBusy() const { return mbBusy; }
    bool IsMelodyStarted() const { return mbMelodyStarted; }
    // The tutorial has not run to its end for this profile yet.
    bool IsTutorialPending() const { return mbShowTutorial; }
    const std::vector<int>& GetPlayerInput() const { return mPlayerInput; }
    const std::vector<sOrderNote>& GetCurrentSequence() const { return mCurrentSequence; }
    const std::vector<sOrderNote>& GetPlaybackQueue() const { return mPlaybackQueue; }
    const std::vector<sOrderNote>& GetSequence(int stage) const { return mSequences[stage % kStages]; }
    const boost::shared_ptr<ActiveObject>& GetStalactite(int index) const { return mStalactites[index]; }
    const sSubGame& GetSubGame() const { return mSubGame; }
    bool IsSetUp() const { return mbSetUp; }
    // The picture clip of stalactite index (0-based).
    static std::string PicturePath(int index);
    // The counter clip of the stage played with that many stages left.
    static std::string CounterPath(int stagesLeft);

private:
    void KeepProgress() const;
    // The melody of the stage played with the stages left now.
    const std::vector<sOrderNote>& StageMelody() const;
    // A "Sequence" variable of the scene, its rejected notes reported; the default melody when
    // nothing is left of it.
    void ReadSequence(const std::string& variable, std::vector<sOrderNote>& notes) const;
    // A float tuning variable; its default when missing, reported and its default when it is
    // not a number.
    float ReadFloat(const std::string& name, float def) const;
    std::string ReadText(const std::string& name) const;
    void ScheduleInitGame();
    void FinishClose(bool solved);
    void SpawnWaterSparkle(float x, float y);

    // The tutorial's steps.
    void TutorialStep2();
    void TutorialStep3();
    void TutorialStep4();
    void TutorialStep5();

    // The HUD's minigame operations that the HUD does not offer yet: its exit button, its help
    // scene and its buttons' hit-when-hidden switch. Each is the one place to call the HUD from.
    void EnableHudMinigameExit(bool enable);
    bool HudHasQuestionScene() const;
    void SetHudQuestionScene(const boost::shared_ptr<Scene>& scene);
    void SetHudButtonsHitWhenHidden(bool hit);

    std::array<boost::shared_ptr<ActiveObject>, kStalactites> mStalactites;
    ResourceGroupRef mResourceGroup;
    sSubGame mSubGame;
    std::vector<int> mPlayerInput;
    Image* mCursorImage = nullptr;
    int miStagesLeft = kStages;
    float mfOscilationSpeed = 100.0f;
    float mfOscilationScale = 5.0f;
    float mfOscilationDamping = 0.05f;
    bool mbBusy = false;
    bool mbMelodyStarted = false;
    bool mbShowTutorial = true;
    std::vector<sOrderNote> mCurrentSequence;
    std::vector<sOrderNote> mPlaybackQueue;
    std::array<std::vector<sOrderNote>, kStages> mSequences;
    boost::function<void()> mOnPlaybackEnd;

    // The set-up ran since the last push; a close is under way; the tutorial's close-up on
    // stalactite 1 waits for its click.
    bool mbSetUp = false;
    bool mbCloseRequested = false;
    bool mbSkipped = false;
    bool mbTutorialZoom = false;
    // The help scene held for the HUD.
    boost::shared_ptr<Scene> mHelpScene;
};

} // namespace Brio
