#pragma once
// The cutscene player: a game screen that plays a cutscene script over a scene file. It shows
// the script's frames one after another, each for its time, animates their images, texts and
// clips on the screen's timed commands, plays their sounds, lets a click jump over the skip
// ranges, offers a skip button, and at its end runs its continuation and leaves the screen
// stack.

#include "framework/input/ZoomManager.h"
#include "framework/resources/ResourceGroup.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/cutscenes/CutsceneScript.h"

#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class BrioTransform2D;

class Cutscene : public TakeUseGamesBase, public CutsceneScript {
public:
    // The simple timer that is the cutscene's clock.
    static const char* const kClockTimer;
    // The scene's skip button, its description and hover image, and the clip shown while a
    // click can skip.
    static const char* const kSkipObject;
    static const char* const kSkipDescription;
    static const char* const kSkipHoverImage;
    static const char* const kClickToContinue;

    // Nothing is read yet.
    Cutscene(IGameApp* app, std::string scriptPath, std::string sceneFile);
    ~Cutscene() override;

    // The statistics know a cutscene by the base's name.
    const char* GetClassName() const override { return "GamesBase"; }

    void SetOnEnd(boost::function<void()> callback) { mOnEnd = std::move(callback); }
    void SetFadeOutOnEnd(bool fadeOut) { mFadeOutOnEnd = fadeOut; }
    // The group loaded while the cutscene lives and the atlas set loaded with it; null: none.
    void SetResources(const char* group, const char* atlas);
    bool IsRunning() const { return mRunning; }

    // Reads the script named at construction; a script that does not read is reported with
    // its path and the reader's message, and what was read before the error plays.
    bool PreLoadMap();
    // Shows the first frame.
    void Start();
    // What a cutscene shown as a screen does when it begins: the script, the disabled HUD, the
    // fade overlay hidden, the first frame, the music, the scene with its skip button, the view
    // and the clock.
    void Setup();
    // The switch to the next frame; after the last one the cutscene finishes.
    void NextFrame();
    // The skip button: made inactive, then the end.
    void Skip();
    // Ends the cutscene: its continuation runs and the screen leaves the stack, at once or,
    // with fade-out on end, on the next update.
    void Finish();

    // --- widget and screen operations ---
    // Queues Setup and the loading of the cutscene's group.
    void OnAddedToManager(WidgetManager* manager) override;
    void UpdateTime(float dt) override;
    void Draw(Graphics& g) override;
    // Keys do nothing.
    void KeyDown(int /*key*/) override {}
    using TakeUseGamesBase::MouseUp;
    // A click inside a skip range jumps to the range's end.
    void MouseUp(int x, int y) override;
    // The view the scene's zoom variables gave; the default view before Setup.
    void GetZoomAreas(ZoomAreas& areas) override;
    // The screen goes after its fade time.
    void DoClose() override;

    int GetCurrentFrame() const { return mCurrentFrame; }
    const std::string& GetScriptPath() const { return mScriptPath; }
    const std::string& GetSceneFile() const { return mSceneFile; }
    const std::string& GetGroupName() const { return mGroupName; }
    const std::string& GetAtlasFile() const { return mAtlasFile; }
    bool GetFadeOutOnEnd() const { return mFadeOutOnEnd; }
    const boost::shared_ptr<ActiveObject>& GetSkipButton() const { return mSkipButton; }
    const sSubGame& GetSubGame() const { return mSubGame; }

private:
    // Every command the frame's elements start; each is kept in the frame commands.
    void StartFrameElements(const Frame& frame);
    void StartImageFades(const FrameImage& image);
    void StartMoves(const FrameBase& element);
    void StartZooms(const FrameBase& element);
    void StartRotations(const FrameBase& element);
    void StartTextFades(const Frame& frame);
    CommandPtr Keep(CommandPtr command);
    // The skipped time runs through every frame switch inside it, in order.
    void RunSkippedTime(float seconds);
    // The end after the fade time: the continuation, then the removal.
    void EndAfterFade();
    void RemoveSelf();
    void DrawFrame(Graphics& g, const Frame& frame, const BrioTransform2D& parent);
    bool HasValidFrame() const;

    std::string mGroupName;
    std::string mAtlasFile;
    ResourceGroupRef mGroup;
    sSubGame mSubGame;
    std::string mSceneFile;
    std::string mScriptPath;
    int mCurrentFrame = 0;
    bool mRunning = false;
    // Set by Finish, cleared by Start: a cutscene ends once.
    bool mEnded = false;
    CommandPtr mNextFrameCommand;
    std::vector<CommandPtr> mFrameCommands;
    boost::function<void()> mOnEnd;
    bool mFadeOutOnEnd = true;
    ZoomAreas mZoomDefinition;
    boost::shared_ptr<ActiveObject> mSkipButton;
    // While the screen's own update runs, and whether Setup ran inside it: the clock then
    // starts with the next update, together with the first frame's commands.
    bool mInUpdate = false;
    bool mClockStartsNextUpdate = false;
};

} // namespace Brio
