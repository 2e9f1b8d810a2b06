#pragma once
// The wheels board: a monument with a ring of stone wheels around a middle symbol. Clicking a
// stone turns it one step and its neighbour in the ring one step the other way; a stage is
// solved when every stone shows the middle symbol. Three stages of 4, 5 and 6 stones are
// played, each scrambled from the solved board by turns of the game itself, so every stage can
// be solved; after the third the board hands over to location E. Bats and flies pass over the
// monument now and then.
//
// The board keeps no statistics record and never becomes the current game: it joins and leaves
// the widget manager as a plain game widget. That is why it stands on GamesBase and not on the
// puzzle frame, whose push opens a statistics record and whose update makes it the current
// game. It sends no result: nothing opens it, and it hands over to location E itself.

#include "framework/resources/ResourceGroup.h"
#include "game/core/GamesBase.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Brio {

class ButtonEx;
class Image;
class TTransformTree;
class noxParticleSystem;

class TWheelsBoard : public GamesBase {
public:
    static const char* const kSceneFile;
    static const char* const kStringsFile;
    static const char* const kGroupName;
    static const char* const kNextLocation;

    // The stones of the first stage and the count that ends the game.
    static constexpr int kFirstStones = 4;
    static constexpr int kEndStones = 7;
    // Pictures per stone (its places hold at most this many) and positions of a stone.
    static constexpr int kPictures = 4;
    static constexpr int kPositions = 4;
    // Seconds a step of a stone takes, and from a solved stage to the next one.
    static constexpr float kStepSeconds = 0.7f;
    static constexpr float kNextStageDelay = 5.0f;
    // The stones' buttons send this id + the stone's index: the HUD's buttons, which send id 0
    // to the screen, then turn no stone.
    static constexpr int kStoneButtonId = 20000;
    static constexpr int StoneButtonId(int stone) { return kStoneButtonId + stone; }
    // The board's origin on the screen; the stones are placed from it.
    static constexpr float kBoardX = 512.0f;
    static constexpr float kBoardY = 384.0f;

    // One stone of the ring.
    struct sStone {
        int one = 1;
        bool direction = true;   // the way the stone last turned: set after a backward step
        int link = 0;            // the next stone of the ring, which turns the other way with it
        int busy = 0;            // turns still animating
        int positions = kPositions;
        int position = 0;        // the symbol the stone shows
        int frames = kPictures;
        int frame = 0;           // the picture shown
    };

    // The offset of stone index (from 0) of a ring of count stones from the board's origin.
    static BrioVector2 StonePlace(int count, int index);

    explicit TWheelsBoard(IGameApp* app);
    ~TWheelsBoard() override;

    const char* GetClassName() const override { return "TWheelsBoard"; }

    // --- widget and screen operations ---
    // The HUD, the flies, the first stage after the fade time, the bat and the group's load.
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    // While playing, a solved board ends the stage.
    void Update() override;
    void Draw(Graphics& g) override;
    void KeyDown(int /*key*/) override {}
    // The stage is built again after the fade time, its stones not taking clicks meanwhile.
    void StartScreen() override;
    // After the fade time the board leaves the stack.
    void DoClose() override;
    // A stone's button (StoneButtonId): the left button (flag clear) turns the stone back and its
    // neighbour on, any other the other way. 10001 builds the stage again while it is played.
    void ButtonDepress(int id, int button) override;

    // --- the stage ---
    void BuildScene();
    // The built stage scrambled, or taking clicks when it is not solved.
    void Start();
    // Stone i and its linked stone turn opposite ways (turn > 0: stone i steps back); nothing
    // when either is still turning. Animated turns keep both busy for a step's time.
    virtual void TurnStones(int stone, float turn, bool instant);
    void StepStone(int stone, bool backward, bool instant);
    bool IsSolved() const;
    // Picture count x stone count x 2 instant turns of stones drawn by Rand, never the same stone
    // twice in a row; then AfterScramble.
    void Scramble();
    // A scramble that ended solved starts again; otherwise the stage is played.
    void AfterScramble();
    void OnStageSolved();
    // The stones' buttons, from the last stone down to the first one that has no tree.
    void DisableStoneButtons(bool disabled);
    void ShowStonePictures();
    // The flies' effect at the right edge, launched again now and then.
    void LaunchFlies();
    void ChangeBusy(int stone, bool up);
    // A bat over the monument, sent again now and then.
    void FlyBat();

    // --- what the board shows ---
    int GetStoneCount() const { return mStoneCount; }
    int GetPictureCount() const { return mPictureCount; }
    int GetTarget() const { return mTarget; }
    bool IsPlaying() const { return mPlaying; }
    const std::vector<sStone>& GetStones() const { return mStones; }
    const boost::shared_ptr<Scene>& GetBoardScene() const { return mBoardScene; }
    const std::shared_ptr<ButtonEx>& GetStoneButton(int stone) const;
    // The tree that shows the stone's picture; empty for a stone the stage has not.
    boost::shared_ptr<TTransformTree> GetStoneTree(int stone) const;
    // The stone's picture k (from 0); null when the data has none.
    Image* GetStonePicture(int stone, int k) const;

protected:
    std::vector<sStone> mStones;
    int mStoneCount = kFirstStones;
    int mPictureCount = kPictures;
    int mTarget = 0;
    bool mPlaying = false;

private:
    // Where the game goes when the third stage is solved: the next location from the
    // application's location factory, pushed over the board, which leaves the stack.
    void OpenNextLocation();
    // The stone's picture number frame as one cell strip: row 1 plays it bottom up.
    void ShowStonePicture(int stone, int frame, int row);
    // The buttons of the last build leave the widget manager.
    void DropStoneButtons();
    void RemoveScreen();

    boost::shared_ptr<Scene> mBoardScene;
    boost::shared_ptr<TTransformTree> mBoardTree;
    boost::shared_ptr<TTransformTree> mFliesTree;
    std::shared_ptr<noxParticleSystem> mFlies;
    std::vector<boost::shared_ptr<TTransformTree>> mStoneTrees;
    std::vector<std::array<Image*, kPictures>> mStonePictures;
    std::vector<std::shared_ptr<ButtonEx>> mStoneButtons;
    ResourceGroupRef mGroup;
    bool mCloseRequested = false;
};

} // namespace Brio
