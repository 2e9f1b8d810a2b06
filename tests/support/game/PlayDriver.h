#pragma once

// Plays the real game headless, as a player would: the program starts in this process (the
// service registry, the game application, the real main loop, SDL's dummy video driver with the
// software renderer, dummy audio) on the built Game.pak, with a per-user folder of its own and
// fixed random seeds. Time advances only when the script asks, 1/60 s a frame, with no pacing
// and no sleeping; a loading thread or background load that runs is waited for before the next
// frame, so every run of a script sees the same frames. The way to a state a script does not
// watch (the start-up to the main menu, a menu settling) may be fast-forwarded: the same main
// loop with its longest frame step, the frames' draws made but no pixel written, none read back.
//
// The script acts only through input a player has: mouse moves, clicks and drags aimed at the
// on-screen place of a scene clip, a scene object or a widget, keys, typed text, the window's
// close button. A name that is not found fails the script with the names that are there, and
// every failure ends with the last actions taken. The driver records a checksum of every frame
// read back (each of Step's and Watch's, the last of a Run's), every message the game shows and the
// program's exit status.
//
// A failure throws PlayFailure; inside a GoogleTest body it fails the test with its text.
//
//     PlayDriver game;
//     game.Start();
//     game.WaitForLoading();
//     game.WaitForScreen("TMenuScreen");
//     game.Click("_root.Menu.button1");
//     game.PressKey(platform::keys::Escape);

#include "platform/KeyCodes.h"
#include "support/LookupRecorder.h"
#include "tools/makeprofile/ProfileSeed.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Brio {
class ClipBase;
class DrawOwners;
class GameApp;
class IMinigameSolution;
class Widget;
} // namespace Brio
namespace platform {
class AudioDevice;
class RenderDevice;
} // namespace platform

namespace BrioTest {

class RecordingSound;

class PlayFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an action aims at. A text starting with "_root." or "_library." is a clip path of the top
// screen's scene (then of its HUD's scene); any other text is the name of a scene object. A
// number is a button's widget id. At() and AtGui() are points in game and in GUI coordinates.
class Aim {
public:
    enum class Kind { Name, WidgetId, GamePoint, GuiPoint };

    Aim(const char* name) : mKind(Kind::Name), mName(name) {}
    Aim(std::string name) : mKind(Kind::Name), mName(std::move(name)) {}
    Aim(int widgetId) : mKind(Kind::WidgetId), mWidgetId(widgetId) {}
    static Aim At(float x, float y) { return Aim(Kind::GamePoint, x, y); }
    static Aim AtGui(float x, float y) { return Aim(Kind::GuiPoint, x, y); }

    Kind GetKind() const { return mKind; }
    const std::string& GetName() const { return mName; }
    int GetWidgetId() const { return mWidgetId; }
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    std::string Describe() const;

private:
    Aim(Kind kind, float x, float y) : mKind(kind), mX(x), mY(y) {}

    Kind mKind;
    std::string mName;
    int mWidgetId = -1;
    float mX = 0.0f;
    float mY = 0.0f;
};

struct PlayOptions {
    // Seeds the framework's Rand and the C library's rand() at the start.
    unsigned int seed = 20240601;
    // The command line's tail, as a player would give it ("/cutscene properties\\Intro.xml").
    std::string commandLine;
    // A player written into the per-user folder before the start, as tools/makeprofile writes
    // one: the current player, whose "Play" enters the location it names.
    std::optional<Brio::ProfileSeed> profile;
    // The home of the per-user folder ($XDG_DATA_HOME), kept after the run so that another run
    // starts on what this one left; empty: a fresh one, removed when the run ends.
    std::string dataHome;
    // Run reads back each of its frames, as Watch does: for a comparison of every frame two runs
    // present.
    bool watchRuns = false;
};

// A text the fonts drew (UTF-8) and the screen on top when it was first drawn.
struct ShownText {
    std::string text;
    std::string screen;
};

// Whether the widget lies on the GUI layer (its points are the window's, not the zoomed game's).
bool OnGuiLayer(const Brio::Widget& widget);

class PlayDriver {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    // Game seconds a wait allows unless told otherwise.
    static constexpr float kDefaultTimeout = 60.0f;

    explicit PlayDriver(PlayOptions options = PlayOptions());
    // Ends a program still running, as its main loop would.
    ~PlayDriver();
    PlayDriver(const PlayDriver&) = delete;
    PlayDriver& operator=(const PlayDriver&) = delete;

    // The program's start up to its first frame: services, application, per-user folder,
    // window, game data. A start-up that fails ends the program (exit status 1) and throws.
    void Start();
    // The per-user folder of the run (profiles, settings).
    std::string GetUserFolder() const;
    // The game time the run has played, in seconds.
    double GetGameSeconds() const;

    // --- time ---
    // One pass of the main loop each, a frame of kStep unless the window is minimized; each
    // frame read back.
    void Step(int frames = 1);
    // As Step for the seconds' frames, only the last read back: the frames before it are drawn
    // as a wait's are (no pixel written, no checksum, not counted in GetFrameCount).
    void Run(float seconds);
    // As Step for the seconds' frames, each read back: for a check of the frames on the way.
    void Watch(float seconds);
    // Frames until the condition holds (checked before each); fails after timeout game seconds
    // with the text of what was waited for. A wait's frames keep the kStep of game time but are
    // not looked at: their draws are made, no pixel is written, none is read back (no checksum,
    // not counted in GetFrameCount). The Wait* calls below wait the same way.
    void WaitUntil(const std::function<bool()>& done, const std::string& what, float timeout = kDefaultTimeout);
    // As WaitUntil, each frame read back: for a check of the frames on the way.
    void WatchUntil(const std::function<bool()>& done, const std::string& what, float timeout = kDefaultTimeout);
    // Until the top screen has the name: the game's class name of a game screen, else its C++
    // type (with or without its namespace).
    void WaitForScreen(const std::string& name, float timeout = kDefaultTimeout);
    void WatchForScreen(const std::string& name, float timeout = kDefaultTimeout);
    // Until the loading thread has ended and its completion ran.
    void WaitForLoading(float timeout = kDefaultTimeout);
    // Until the program has ended; its exit status.
    int WaitForEnd(float timeout = kDefaultTimeout);
    // Before the process copies itself (RunInCopy): a load under way ends, as before a frame,
    // and the audio device's thread is stopped, so that no other thread holds a lock the copy
    // would wait on. ResumeThreads starts the audio device again (in the copy and here); the
    // sounds keep their place meanwhile.
    void SuspendThreads();
    void ResumeThreads();

    // --- fast-forward: the way to a state the script does not watch ---
    // The main loop's longest frame step (a frame after a stall lasts this long).
    static constexpr float kLongStep = 0.1f;
    // As Run, WaitUntil, WaitForScreen and WaitForEnd, through the same main loop, each frame
    // kLongStep of game time as on a machine too slow for the game, their draws made but no pixel
    // written, none read back: these frames have no checksum and do not count in GetFrameCount.
    // Timeouts are game seconds. What a test checks on the way keeps the 1/60 s frames.
    void FastForward(float seconds);
    void FastForwardUntil(const std::function<bool()>& done, const std::string& what, float timeout = kDefaultTimeout);
    void FastForwardToScreen(const std::string& name, float timeout = kDefaultTimeout);
    int FastForwardToEnd(float timeout = kDefaultTimeout);

    // --- a player's input ---
    void Hover(const Aim& aim);
    void Click(const Aim& aim);
    void RightClick(const Aim& aim);
    // Pressed at from, moved over a few frames, let go at to.
    void Drag(const Aim& from, const Aim& to);
    // The mouse wheel turned by the notches over the aim, positive away from the player.
    void Wheel(const Aim& aim, int notches);
    void PressKey(int key, bool ctrl = false, bool alt = false);
    void TypeText(const std::string& utf8);
    // Letters, digits and spaces typed as a keyboard sends them, each a key down, its text and
    // a key up, all before the next frame, which then runs: a fast typist on a busy machine.
    void TypeKeys(const std::string& ascii);
    // The window's close button.
    void CloseWindow();
    // Takes the inventory's item of that name onto the cursor.
    void PickItem(const std::string& itemName);
    // A text or trophy pop-up over the top screen that takes every click closed with a click,
    // as a player closes it before the next move.
    void CloseCatchingText();
    // Uses the held item on what the aim names; fails when no item is held.
    void UseHeldItemOn(const Aim& aim);
    // Waits for the HUD's finish/skip button of the minigame on top and clicks it.
    void SkipMinigame(float timeout = kDefaultTimeout);
    // Plays the moves the top minigame's own solver gives, until it has none left or the
    // minigame has left the top; the frames between the moves are waited as WaitUntil's.
    void SolveMinigame(float timeout = kDefaultTimeout);
    // The same with the moves a test plans for a minigame that has no solver of its own.
    void SolveMinigame(const Brio::IMinigameSolution& solution, float timeout = kDefaultTimeout);

    // Whether a player sees what the aim names in the frame shown now, as an action aimed at it
    // would look (the state drawn once more; no time passes). A name that is not there fails.
    bool Sees(const Aim& aim);

    // --- for tests only: a screen that no player path reaches yet ---
    void PushScreen(std::shared_ptr<Brio::Widget> screen, bool replace = false);

    // --- for tests that look at the game between a script's steps ---
    // Called after each click, drag and key of a script (a hover is none) with "click",
    // "right-click", "drag" or "key", and after the frame that brought another screen on top
    // with "screen"; the observer may play frames and inputs of its own, which call it no more.
    // An empty function ends it.
    void SetInputObserver(std::function<void(const std::string& what)> observer);

    // --- what happened ---
    bool IsRunning() const;
    bool HasEnded() const { return mEnded; }
    // -1 while running.
    int GetExitStatus() const { return mExitStatus; }
    // The running application; fails once the program has ended.
    Brio::GameApp& App() const;
    Brio::Widget* TopScreen() const;
    // Bottom first.
    std::vector<std::string> ScreenNames() const;
    static std::string ScreenName(const Brio::Widget& screen);
    // Frames presented and read back (fast-forwarded ones are not).
    int GetFrameCount() const { return static_cast<int>(mChecksums.size()); }
    // One per presented frame read back, in order.
    const std::vector<std::uint64_t>& GetFrameChecksums() const { return mChecksums; }
    // The checksums from that frame on.
    std::vector<std::uint64_t> ChecksumsSince(int frame) const;
    // The pixels of the last frame read back (0xAARRGGBB, row by row from the top), and its size.
    const std::vector<std::uint32_t>& GetLastFramePixels() const { return mPixels; }
    int GetLastFrameWidth() const { return mPixelsWidth; }
    // Frames drawn but not read back (fast-forwarded and waited ones).
    int GetUnseenFrameCount() const { return mFastFrames; }
    // The application's messages (message boxes) and the texts the game screens showed
    // ("message TEXT_ID", "tutorial TEXT_ID"), in order.
    const std::vector<std::string>& GetMessages() const { return mMessages; }
    // One line per action, frame and screen change: "12 click _root.Ok at (512, 384)".
    const std::vector<std::string>& GetActionLog() const { return mLog; }
    // Every sound the program played and stopped, by sound id, stamped with the game seconds.
    const RecordingSound& GetSounds() const;
    // The sound id of a sound resource ("SND_COMMON_CLICK"); -1 when there is none.
    int SoundId(const std::string& resourceId) const;
    // The names the program looked up from its start on and did not find (clips, library
    // elements, scene variables, resource ids, string ids, data files), each once, in order.
    std::vector<MissedLookup> GetMissedLookups() const;
    // Those that no expected miss covers; LookupRecorder::Describe lists them.
    std::vector<MissedLookup> GetUnexpectedLookups(const std::vector<ExpectedMiss>& expected) const;
    // Every text the fonts drew visibly from the start on, each once, in the order first drawn.
    const std::vector<ShownText>& GetShownTexts() const;
    // Those a player should never read: a resource or string id, or a file name, shown raw.
    std::vector<ShownText> GetRawTextsShown() const;
    std::string LastActions(std::size_t count = 12) const;
    // Every button a click reaches now (the top screen's, its HUD's, dialogs'), each as an aim at
    // a point of it that takes the click, in the order the widget manager holds them.
    std::vector<Aim> ClickableButtons() const;
    // The longest pass of the main loop (update and draw) in seconds of this thread's processor
    // time since the start or the last reset, and the screens then, bottom first.
    double GetLongestPassSeconds() const { return mLongestPass; }
    const std::string& GetLongestPassScreens() const { return mLongestPassScreens; }
    void ResetLongestPass() { mLongestPass = 0.0; }

private:
    class DriverSystem;
    struct Target;
    class FastForwarding;
    class TextRecord;

    [[noreturn]] void Fail(const std::string& text) const;
    void Note(const std::string& text);
    void RequireRunning(const char* action) const;
    // One pass of the main loop and what it presented.
    void Pass();
    // The renderer's device; null before the start or on another renderer.
    static platform::RenderDevice* Device();
    void End(int status);
    void ObserveScreens();
    void RecordFrame();
    // The C library's generator, Rand's and the particles' own, each from the run's seed.
    void SeedGenerators();
    void MovePointer(int x, int y);
    void Send(int kind, int x, int y, int button = 0);
    Target Resolve(const Aim& aim) const;
    void MouseAction(const Aim& aim, int button, const char* verb);
    // The move to the target's point, then the button pressed and let go (button -1: none).
    void MouseAction(const Target& target, int button, const char* verb);

    // --- what the player sees ---
    // Draws the state the last frame showed once more, its pixels written, and keeps the owner
    // of each pixel of the game's viewport: which clip, widget or scene object shows there.
    void LookAtFrame();
    // Aims at a point of the target that the frame shows: the first of its points that does,
    // else the nearest other point of it a player sees. When there is none, fails with the thing
    // lying over it when required, else returns false.
    bool See(Target& target, bool required = true) const;
    std::string DescribeOwner(std::uint32_t entry) const;
    std::string DescribeWidget(const Brio::Widget& widget) const;
    // With the pointer at the target's point: fails unless the click there is taken by the
    // target's widget or one inside it (by the screen on top for a target without a widget),
    // naming what takes it instead.
    void CheckTaker(const Target& target, int x, int y) const;
    // The keys of drawables as Brio::DrawOwners records them.
    static const void* ClipKey(const Brio::ClipBase* clip);
    static const void* WidgetKey(const Brio::Widget& widget);
    // Adds the clips of the subtree whose content holds the widget.
    static void ClipsHolding(const boost::shared_ptr<Brio::ClipBase>& clip, const Brio::Widget& widget,
                             std::vector<const void*>& out);
    // The game time of one frame: kStep, or kLongStep while fast-forwarding.
    float FrameStep() const;

    PlayOptions mOptions;
    struct Environment;
    std::unique_ptr<Environment> mEnvironment;
    // Installed while the program runs.
    std::unique_ptr<LookupRecorder> mLookups;
    std::unique_ptr<TextRecord> mTexts;
    std::shared_ptr<DriverSystem> mSystem;
    std::shared_ptr<platform::AudioDevice> mSuspendedAudio;
    bool mStarted = false;
    bool mEnded = false;
    int mExitStatus = -1;
    std::vector<std::uint64_t> mChecksums;
    std::vector<std::string> mMessages;
    std::vector<std::string> mLog;
    std::vector<std::uint32_t> mPixels;
    int mPixelsWidth = 0;
    std::string mTopName;
    std::string mShownMessage;
    std::string mShownTutorial;
    bool mFastForwarding = false;
    // Frames of the 1/60 s step that no check looks at (a wait): drawn without pixels and not
    // read back, as fast-forwarded ones.
    bool mUnwatched = false;
    void Wait(const std::function<bool()>& done, const std::string& what, float timeout, bool watched);
    void NotifyObserver(const std::string& what);
    std::function<void(const std::string&)> mObserver;
    bool mObserving = false;
    bool mTopChanged = false;
    static std::function<bool()> ScreenOnTop(PlayDriver& driver, const std::string& name);
    int mFastFrames = 0;
    std::string mUserFolder;
    std::unique_ptr<Brio::DrawOwners> mDrawOwners;
    // The owners of the viewport's pixels in the frame last looked at, and the viewport.
    std::vector<std::uint32_t> mSightOwners;
    std::vector<std::uint32_t> mSightPixels;
    int mSightX = 0;
    int mSightY = 0;
    int mSightWidth = 0;
    int mSightHeight = 0;
    double mLongestPass = 0.0;
    std::string mLongestPassScreens;
};

} // namespace BrioTest
