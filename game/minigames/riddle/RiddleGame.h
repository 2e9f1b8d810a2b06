#pragma once
// The riddle chest: a chest whose eight movable teeth carry letters. A question is shown and
// the player spells its answer by switching the letters on the teeth; each solved riddle
// lights one of four signs, and after the fourth the chest opens on the item it keeps. The
// riddles solved live in the player's profile; the screen is never written into the game in
// progress.
//
// Its result, once, as the chest opens: FINISHED after the fourth riddle, SKIPPED after the
// HUD's finish/skip button; LEFT at a close before that.
//
// It stands on the take-and-use screen rather than the puzzle frame: its win opens the chest and
// closes when the chest has opened (the frame closes 2 s after a finish), its tutorial is
// recorded as "AncientChest" (the frame records the class name), and a location may keep the
// resource group itself.

#include "framework/resources/ResourceGroup.h"
#include "game/core/TakeUseGamesBase.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ButtonWidget;
class ClipBase;
class Scene;
class TRenderableString;

class TRiddleGame : public TakeUseGamesBase {
public:
    static constexpr int kTeeth = 8;
    static constexpr int kRows = 4;
    static constexpr int kRiddles = 4;
    static constexpr int kFirstToothButton = 6531;
    // Deals tried before a deal that spells the answer is kept.
    static constexpr int kMaxDeals = 100;
    static constexpr float kNextRiddleDelay = 3.0f;
    static constexpr float kHintLetterDelay = 1.0f;
    static constexpr float kSkipCountdown = 60.0f;
    static const char* const kGroupName;
    static const char* const kCommonStringsFile;
    static const char* const kHelpFile;
    static const char* const kToothImage;
    static const char* const kAnswerFont;
    static const char* const kQuestionFont;
    // The completed-games entry of the tutorial.
    static const char* const kTutorialSeen;
    // Letters a tooth is given beyond an answer's own when the answer has fewer than four.
    static const wchar_t* const kSpareLetters;

    using Letters = std::array<std::array<wchar_t, kTeeth>, kRows>;

    // The set ("D", "F", "G"), its localized table ("Riddle_D"...), the application and whether
    // the screen takes the group "RiddleMinigame" itself. Reads the riddles solved from the
    // current profile, clamped to 0..3.
    TRiddleGame(const std::string& setName, const std::string& textTable, IGameApp* app, bool ownResources);
    ~TRiddleGame() override;

    // The profile integer of the set's riddles solved.
    std::string ProgressKey() const { return msSetName + GetClassName(); }
    std::string SceneFile() const { return "properties\\SceneRiddle_" + msSetName + ".xml"; }
    std::string StringsFile() const { return "properties\\localized\\" + msTextTable + ".xml"; }

    // --- screen operations ---
    const char* GetClassName() const override { return "TRiddleGame"; }
    void OnAddedToManager(WidgetManager* manager) override;
    // The riddles solved (at most 3) stored in the profile.
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The riddles solved into the profile, and the profile written: a minigame keeps no game in
    // progress of its own.
    void RequestSave() override;
    void Update() override;
    void Draw(Graphics& g) override;
    void StartScreen() override;
    // After the fade time the screen goes and the statistics hear whether it was solved.
    void DoClose() override;
    // The HUD's finish button: the chest opens, unsolved.
    void SkipMinigame() override;
    // The HUD's question button when no help scene is set: nothing.
    void ShowHelp() override {}
    // Puts right letters on some wrong teeth; refused while the input is locked.
    bool ShowHint() override;
    void ButtonDepress(int id, int button) override;

    // --- set-up ---
    void BuildScene();
    void BuildToothButtons();
    void BuildQuestionTexts();
    void PrepareRiddle(bool deal);
    void DealLetters();
    void ShowQuestion();
    void ShowAnswer();

    // --- play ---
    void OnToothClick(int id);
    void SetToothLetter(wchar_t letter, int tooth);
    bool IsAnswerSpelled() const;
    std::wstring GetWrongLetters() const;
    void RiddleSolved();
    void NewRiddle();
    void LightSign(int riddle);
    void UnlockInput() { mbInputLocked = false; }
    void Win(bool solved);
    float OpenChest();
    void HintTooth(int tooth);
    void TutorialStep(int step);
    void StartSkipCountdownIfSeen();

    // --- what tests and the driver look at ---
    int GetRiddle() const { return miRiddle; }
    bool IsInputLocked() const { return mbInputLocked; }
    bool IsSetUp() const { return mbTextsBuilt; }
    const std::wstring& GetAnswer() const { return msAnswer; }
    int GetAnswerLength() const { return miAnswerLength; }
    const Letters& GetLetters() const { return mLetters; }
    bool IsLetterFixed(int tooth) const { return tooth >= 0 && tooth < kTeeth && mbLetterFixed[tooth]; }
    // The button id of a tooth of the answer.
    int ToothButtonId(int tooth) const { return kFirstToothButton + AnswerOffset() + tooth; }
    const std::vector<std::pair<std::string, std::string>>& GetRiddles() const { return mRiddles; }
    const std::vector<std::shared_ptr<ButtonWidget>>& GetToothButtons() const { return mToothButtons; }
    const std::vector<boost::shared_ptr<TRenderableString>>& GetQuestionTexts() const { return mQuestionTexts; }
    const sSubGame& GetSubGame() const { return mSubGame; }
    const boost::shared_ptr<Scene>& GetScene() const { return mScene; }
    bool IsWon() const { return mbWon; }

private:
    void KeepProgress() const;
    // The first tooth of the answer: the answer is centred on the eight teeth.
    int AnswerOffset() const { return (kTeeth - miAnswerLength) / 2; }
    float ToothWidth() const;
    float AnswerFontHeight() const;
    void LightSolvedSign(int riddle);
    boost::shared_ptr<TTransformTree> AnswerTree(bool shadow) const;
    void ApplyHintLetter(int riddle, int tooth);
    void FinishClose();

    ResourceGroupRef mResourceGroup;
    bool mbOwnResources = false;
    std::string msSetName;
    std::string msTextTable;
    boost::shared_ptr<Scene> mScene;
    sSubGame mSubGame;
    bool mbInputLocked = false;
    int miRiddle = 0;
    std::array<boost::shared_ptr<ClipBase>, kTeeth> mTeeth;
    std::array<bool, kTeeth> mbLetterFixed{};
    bool mbSolved = false;
    std::vector<std::pair<std::string, std::string>> mRiddles;
    bool mbTextsBuilt = false;
    std::wstring msAnswer;
    Letters mLetters{};
    std::vector<boost::shared_ptr<TRenderableString>> mQuestionTexts;
    int miAnswerLength = 0;
    std::vector<std::shared_ptr<ButtonWidget>> mToothButtons;

    // The chest is opening; a second win or skip does nothing.
    bool mbWon = false;
    bool mbCloseRequested = false;
    // The HUD's busy count this screen holds while the chest opens.
    bool mbHudHeld = false;
    // Where the scene file puts the answer and its shadow (local), and the answer on screen.
    BrioVector2 mAnswerAt;
    BrioVector2 mShadowAt;
    BrioVector2 mAnswerAbsolute;
};

} // namespace Brio
