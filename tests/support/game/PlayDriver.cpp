/*
 * Runs the real game inside the test's process, one main-loop pass at a time, and plays it by
 * posting window events. Start gives the program its own user folder, registry and a clock that
 * Pass alone advances, so game time follows the script and not the machine. An input goes from an
 * aim to a Target (Resolve), through a redrawn frame that records what owns each pixel
 * (LookAtFrame), to a point a player sees (See), and then out as motion, press and release with a
 * pass after each. Waits repeat Pass until a condition holds or the game time given runs out, and
 * failures throw with the last log lines. End keeps the exit status and puts the process's
 * environment back, after which the actions guarded by RequireRunning fail.
 */
#include "support/game/PlayDriver.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/app/BrioAppBase.h"
#include "framework/core/LookupObserver.h"
#include "framework/app/MainLoop.h"
#include "framework/core/OSServices.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/core/WideText.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/graphics/DrawOwners.h"
#include "framework/graphics/TextObserver.h"
#include "framework/input/ZoomManager.h"
#include "framework/particles/RandomFloat.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/LocationMakers.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/core/MinigameSolution.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "platform/AudioDevice.h"
#include "platform/Events.h"
#include "platform/Mouse.h"
#include "platform/RenderDevice.h"
#include "platform/Window.h"
#include "support/RecordingSound.h"
#include "support/game/Gallery.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <typeinfo>
#include <unordered_set>

namespace BrioTest {

namespace {

// Sets a flag for a scope and gives it back its value at the end, also when a failure throws.
class FlagScope {
public:
    // The old value is read in the initialiser list, before the body overwrites the flag. Scopes
    // on one flag can be nested, each giving back what it found, as long as they end in reverse
    // order.
    FlagScope(bool& flag, bool value) : mFlag(flag), mWas(flag) { mFlag = value; }
    ~FlagScope() { mFlag = mWas; }
    // A copy would write the old value back a second time, at the end of its own life.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    // Held by reference, so the flag has to outlive the scope; here the flags are members of the
    // driver.
    bool& mFlag;
    bool mWas;
};

// Callbacks the saves wrote without a registered name ("Saving boost::function failed") since the
// last look: they are gone after a load, and the run fails.
std::size_t gUnnamedCallbacksSeen = 0;

// Turns the program's running count into the number added since the last call. With 5 seen and 7
// now it returns 2, and a second call straight after returns 0.
std::size_t UnnamedCallbacksSaved()
{
    const std::size_t count = Brio::GetUnmatchedCallbackCount();
    // A test may have set the count back to 0.
    const std::size_t unnamed = count > gUnnamedCallbacksSeen ? count - gUnnamedCallbacksSeen : 0;
    // Stored also when the count went down: after a reset from 7 to 0, seen here, a later count of
    // 1 is reported as 1, where the old base of 7 would hide it.
    gUnnamedCallbacksSeen = count;
    return unnamed;
}

// Also recorded as a failure of the test running, so that a script that catches the driver's
// failures (as random play does for an input that misses) still fails.
std::string UnnamedCallbacksFailure(std::size_t unnamed)
{
    const std::string text = "a save wrote " + std::to_string(unnamed)
                             + " callback(s) without a registered name (\"Saving boost::function failed\"): gone after a load";
    // ADD_FAILURE marks the test without leaving the function. The callers hand the returned text
    // to Fail, which throws and so stops the action as well.
    ADD_FAILURE() << text;
    return text;
}

// The game reads a clock that starts here and not at 0. GetGameSeconds and the sound recorder
// count from the ticks alone, so their times start at 0.
constexpr double kClockStart = 1000.0;
// The driver's clock counts sixtieths of a second: one a frame, six a fast-forwarded frame.
constexpr long long kTicksPerSecond = 60;
// Half a tick is added before the cut to a whole number, since a float product can fall just under
// it: a step of 0.1 s gives 6 + 0.5, cut to 6.
constexpr long long kTicksPerLongStep = static_cast<long long>(PlayDriver::kLongStep * kTicksPerSecond + 0.5f);
// One fast-forwarded pass moves the clock by this step, so it has to be the very value the
// application takes as its longest. A change of one of them alone stops the build.
static_assert(PlayDriver::kLongStep == Brio::BrioAppBase::kLongestStep, "the main loop's longest step");
// Names listed in a failure, at most.
constexpr std::size_t kListed = 60;
// Frames a drag takes between its press and its release.
constexpr int kDragFrames = 6;
// Moves a solver may give before the driver gives up on it.
constexpr int kMostSolverMoves = 5000;

// Writes names for a failure's text, cut at kListed: 75 names give the first 60 and then ", ...
// (75 in all)".
std::string Join(const std::vector<std::string>& names)
{
    // A word in place of nothing, so that a message such as "items there: " does not end in a bare
    // colon.
    if (names.empty())
        return "none";
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kListed; ++i)
        text += (i ? ", " : "") + names[i];
    if (names.size() > kListed)
        text += ", ... (" + std::to_string(names.size()) + " in all)";
    return text;
}

std::string Number(float value)
{
    char text[32];
    // %g drops trailing zeros, so 30 reads "30" and not "30.000000", and with its six significant
    // digits the text fits the 32 characters.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The HUD's buttons whose pictures are clips beside their own (properties\Menu.xml): the journal
// with its open and closed animations and its new-note glow, the hint button with its compass.
const std::pair<const char*, const char*> kHudButtonPictures[] = {
    {"_root.Note", "_root.NoteOpen"},    {"_root.Note", "_root.NoteClosed"}, {"_root.Note", "_root.NoteFader"},
    {"_root.Hint", "_root.Compass"},     {"_root.Hint", "_root.CompassIm"},
};

// Decides whether Resolve looks a name up as a clip or as a scene object. rfind from position 0
// tests the start of the name alone, and the dot belongs to the prefix: "_root.Note" is a clip's
// path, "_rooted" an object's name.
bool IsClipPath(const std::string& name)
{
    return name == "_root" || name == "_library" || name.rfind("_root.", 0) == 0 || name.rfind("_library.", 0) == 0;
}

// Walks the tree depth first, a parent before its children, and collects full names for a
// failure's text. The clip it is called with is not listed itself. A null clip adds nothing, so
// the callers pass a scene's root untested.
void ListClips(const Brio::ClipPtr& clip, std::vector<std::string>& out)
{
    if (!clip)
        return;
    for (int i = 0; i < clip->GetChildCount(); ++i) {
        const Brio::ClipPtr child = clip->GetChild(i);
        if (!child)
            continue;
        out.push_back(child->GetFullName());
        ListClips(child, out);
    }
}

// The first button of the id in the subtree, preferring one a click reaches.
void FindButtons(const Brio::WidgetContainer& container, int id, std::vector<Brio::ButtonWidget*>& found,
                 std::vector<std::string>& ids)
{
    // Keeps each match, in tree order, and leaves the choice among them to Resolve. ids takes the
    // id of each button met, matching or not, so that a failure can say which ids there are.
    for (Brio::Widget* child : container.GetChildren()) {
        if (auto* button = dynamic_cast<Brio::ButtonWidget*>(child)) {
            ids.push_back(std::to_string(button->GetId()));
            if (button->GetId() == id)
                found.push_back(button);
        }
        FindButtons(*child, id, found, ids);
    }
}

// The state a click needs, wherever it lands: enabled, shown or set to be hit while hidden, and
// attached to a widget manager. Where in its rectangle the widget takes the click is left to
// HitPoints.
bool Clickable(const Brio::Widget& widget)
{
    return !widget.IsDisabled() && (widget.IsVisible() || widget.GetHitWhenHidden()) && widget.GetManager();
}

// Whether a widget drawn after this one in the same container takes clicks at the point of the
// container (the one a click there reaches first).
bool CoveredAt(const Brio::Widget& widget, int x, int y)
{
    // Looks at the later siblings alone. A cover in another branch of the tree is not found here;
    // CheckTaker asks the widget manager itself before the press.
    const Brio::WidgetContainer* parent = widget.GetParent();
    if (!parent)
        return false;
    const auto& children = parent->GetChildren();
    const auto self = std::find(children.begin(), children.end(), &widget);
    if (self == children.end())
        return false;
    for (auto it = std::next(self); it != children.end(); ++it) {
        const Brio::Widget& other = **it;
        const int ox = static_cast<int>(other.mX);
        const int oy = static_cast<int>(other.mY);
        // Judged by the rectangle, with the right and bottom edges outside it: a sibling at x 10
        // that is 20 wide covers 10 to 29.
        if (Clickable(other) && other.mMouseVisible && x >= ox && y >= oy && x < ox + other.mWidth &&
            y < oy + other.mHeight)
            return true;
    }
    return false;
}

// The points of the widget (widget-manager coordinates) that its hit test takes: the centre when
// it does, then those of a grid over it, the ones no widget above it covers first (a player
// clicks the part of a thing they see).
std::vector<Brio::BrioVector2> HitPoints(Brio::Widget& widget)
{
    // Three coordinate systems meet here: candidates are local to the widget, as its hit test
    // takes them, origin shifts them to the manager's coordinates for the result, and left and top
    // shift them to the parent's for CoveredAt.
    const Brio::Point origin = widget.GetAbsPos();
    // At least 1, so that a widget without a size still puts the local point (0, 0) before its hit
    // test.
    const int w = std::max(widget.mWidth, 1);
    const int h = std::max(widget.mHeight, 1);
    const int left = static_cast<int>(widget.mX);
    const int top = static_cast<int>(widget.mY);
    constexpr int kGrid = 16;
    // The centre comes first, then 15 x 15 inner points. The grid lines run from 1 to 15
    // sixteenths, which leaves the edges out: a width of 160 gives 10, 20 and so on up to 150.
    std::vector<std::pair<int, int>> candidates = {{w / 2, h / 2}};
    for (int gy = 1; gy < kGrid; ++gy)
        for (int gx = 1; gx < kGrid; ++gx)
            candidates.emplace_back(w * gx / kGrid, h * gy / kGrid);
    std::vector<Brio::BrioVector2> uncovered, covered;
    for (const auto& [x, y] : candidates) {
        if (!widget.IsPointVisible(x, y))
            continue;
        const Brio::BrioVector2 at(static_cast<float>(origin.mX + x), static_cast<float>(origin.mY + y));
        (CoveredAt(widget, left + x, top + y) ? covered : uncovered).push_back(at);
    }
    // Covered points are kept, but last: the cover was judged by its rectangle and not by its hit
    // test, so such a point may still be free.
    uncovered.insert(uncovered.end(), covered.begin(), covered.end());
    return uncovered;
}

// The first of them, as a player aims at a thing without looking (false: none).
bool HitPoint(Brio::Widget& widget, Brio::BrioVector2& point)
{
    // When the hit test takes no candidate, point keeps its value and the answer is false;
    // CollectClickable then leaves that button out.
    const std::vector<Brio::BrioVector2> points = HitPoints(widget);
    if (points.empty())
        return false;
    point = points.front();
    return true;
}

// A dynamic_cast of null gives null, so callers pass TopScreen() untested and check the result
// once.
Brio::GamesBase* AsGame(Brio::Widget* screen)
{
    return dynamic_cast<Brio::GamesBase*>(screen);
}

// Null at the first gap in the chain: no game screen, no HUD, or a HUD without a scene. The
// pointer owns nothing, so callers use it at once and ask again after a pass.
Brio::Scene* HudScene(Brio::GamesBase* game)
{
    return game && game->GetHud() ? game->GetHud()->GetScene().get() : nullptr;
}

// The processor time this thread has used, in seconds: a pass's cost whatever else the machine
// runs meanwhile.
double ThreadSeconds()
{
    // Seconds and nanoseconds joined: 2 s and 500000000 ns give 2.5. Pass uses the difference of
    // two readings taken on the same thread.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A hash of the frame's bytes: the standard library's, which runs over eight bytes at a time.
std::uint64_t Checksum(const std::vector<std::uint32_t>& pixels)
{
    // Views the pixels as bytes without copying them: 100 pixels make 400 bytes. std::hash
    // promises equal results for equal bytes within one run of a program, so the sums compare
    // frames with one another and are not for storing.
    const std::string_view bytes(reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof pixels[0]);
    return std::hash<std::string_view>()(bytes);
}

} // namespace

// A widget counts as being on the GUI layer when it or an ancestor is marked so. A container on
// the way up that is no widget, such as the widget manager, is passed over. The answer decides
// whether a point needs GuiToWindow or GameToWindow.
bool OnGuiLayer(const Brio::Widget& widget)
{
    for (const Brio::WidgetContainer* at = &widget; at; at = at->GetParent()) {
        const auto* w = dynamic_cast<const Brio::Widget*>(at);
        if (w && w->GetGuiLayer())
            return true;
    }
    return false;
}

// Words the aim by the kind it was made with: the id 12 reads "widget 12", a game point "(400,
// 300)". The switch has no default label, so a compiler can warn of a kind added without a case.
std::string Aim::Describe() const
{
    switch (mKind) {
    case Kind::Name: return mName;
    case Kind::WidgetId: return "widget " + std::to_string(mWidgetId);
    case Kind::GamePoint: return "(" + Number(mX) + ", " + Number(mY) + ")";
    case Kind::GuiPoint: return "GUI (" + Number(mX) + ", " + Number(mY) + ")";
    }
    return std::string();
}

// The registry of the real program, with OS services whose clock is the driver's and whose
// message boxes are recorded.
class PlayDriver::DriverSystem : public Brio::WinSystem {
public:
    // The services through which the program would meet the outside world, answered so that a run
    // neither waits nor blocks.
    class Services : public Brio::WinServices {
    public:
        // After 90 ticks this reads 1001.5. The time stands still within a pass and between
        // passes, however long the test itself takes.
        double GetTime() override { return kClockStart + static_cast<double>(ticks) / kTicksPerSecond; }
        // Returns at once: the clock moves by passes, so waiting would change nothing for the
        // game.
        void Sleep(int) override {}
        // A real box would hold the run until someone closed it. The text waits in messages until
        // Pass or End moves it to the log.
        void ShowMessage(std::string text) override { messages.push_back(std::move(text)); }

        // Pass adds 1 or kTicksPerLongStep to it; all other uses read it.
        long long ticks = 0;
        std::vector<std::string> messages;
    };

    // The base class's call comes first, since the sound service it leaves in mSound is what the
    // recorder wraps below.
    void CreateServices() override
    {
        WinSystem::CreateServices();
        services = std::make_shared<Services>();
        // The registry and the driver share one object: the game reads its clock there, and Pass
        // moves it through services.
        mServices = services;
        // The real sound service behind a recorder, which stamps each call with the game time.
        sounds = std::make_shared<RecordingSound>(mSound, [clock = services] {
            // The lambda holds the services by a shared pointer, so the clock stays valid for as
            // long as the recorder lives.
            return static_cast<double>(clock->ticks) / kTicksPerSecond;
        });
        mSound = sounds;
    }
    // Null when no main loop is set or it is of another class. Pass and the input methods use it
    // without a test and so rely on a Start that went through.
    Brio::WinMainLoop* Loop() const { return dynamic_cast<Brio::WinMainLoop*>(mMainLoop.get()); }
    Brio::GameApp* App() const { return dynamic_cast<Brio::GameApp*>(mApplication.get()); }

    // The object behind mServices under its own type, which gives the driver access to the ticks
    // and the messages.
    std::shared_ptr<Services> services;
    std::shared_ptr<RecordingSound> sounds;
};

// What the program sees of the process while it runs: its per-user folder, the headless drivers
// and the registry; all put back when the run ends.
struct PlayDriver::Environment {
    // Members are made in the order of their declaration, which puts home before xdg: the folder
    // exists when its path goes into the variable. They are destroyed in reverse, so the variable
    // is put back before the folder object goes.
    explicit Environment(const std::string& dataHome)
        : xdg("XDG_DATA_HOME", dataHome.empty() ? home.Path().c_str() : dataHome.c_str()),
          video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy"), savedSystem(Brio::gSystem)
    {
    }
    // The body runs before the members are destroyed, so the registry is back before the variables
    // are. The driver's own mSystem keeps its registry alive after that, for GetGameSeconds and
    // GetSounds.
    ~Environment() { Brio::gSystem = savedSystem; }

    // The user folder of a run whose options name none.
    TempFolder home;
    ScopedEnv xdg;
    ScopedEnv video;
    ScopedEnv audio;
    std::shared_ptr<Brio::System> savedSystem;
};

// What Resolve makes of an aim: where to click, how to recognise the thing in a drawn frame, and
// who has to take the click. See may move window to another point. The pointers are borrowed from
// the game, so a target is used within the action that resolved it and not kept.
struct PlayDriver::Target {
    // The point aimed at (window coordinates): the first of points that shows the target.
    Brio::BrioVector2 window;
    // The name it goes by in the log and in failures.
    std::string what;
    // Its points that take a click, best first (window coordinates).
    std::vector<Brio::BrioVector2> points;
    // The drawables (of Brio::DrawOwners) that show it; empty for a bare point, which must show
    // something the top screen draws.
    std::vector<const void*> shows;
    // Its widget, whose hit test takes any other point aimed at; null: a point anywhere.
    Brio::Widget* widget = nullptr;
    // Tells See which pair of conversions fits the target's coordinates: the GUI layer's or the
    // game's.
    bool gui = false;
    // For an invisible button no clip holds: the screen whose own drawing shows it (its scene
    // beneath the button, without the HUD's scene) and the HUD scene's root.
    const void* ownScreen = nullptr;
    const void* hudRoot = nullptr;
    // A scene object aimed at by its name.
    std::string objectName;
};

// Frames of the longest step, not read back, while it lives; the log says how many ran.
class PlayDriver::FastForwarding {
public:
    // mFirst holds the frame count at the start, for the difference the destructor logs. The
    // former flag is kept so that a nested scope does not end the outer one.
    FastForwarding(PlayDriver& driver, const std::string& what)
        : mDriver(driver), mFirst(driver.mFastFrames), mWasFastForwarding(driver.mFastForwarding)
    {
        mDriver.Note("fast-forward " + what);
        mDriver.mFastForwarding = true;
    }
    // Runs also when a wait inside throws, so a fast-forward that timed out leaves the driver at
    // its former speed. The failure's text was built before that, hence without the line noted
    // here.
    ~FastForwarding()
    {
        mDriver.mFastForwarding = mWasFastForwarding;
        mDriver.Note("fast-forwarded " + std::to_string(mDriver.mFastFrames - mFirst) + " frames of " +
                     Number(kLongStep) + " s");
    }
    FastForwarding(const FastForwarding&) = delete;
    FastForwarding& operator=(const FastForwarding&) = delete;

private:
    PlayDriver& mDriver;
    int mFirst;
    bool mWasFastForwarding;
};

PlayDriver::PlayDriver(PlayOptions options) : mOptions(std::move(options)) {}

// Ends a run the test left open, as after an early return. An exception must not leave a
// destructor, since that ends the process; it is dropped, and mEnded is set by hand because End
// may not have been reached.
PlayDriver::~PlayDriver()
{
    if (mStarted && !mEnded && mSystem) {
        try {
            End(mSystem->Finish());
        } catch (...) {
            mEnded = true;
        }
    }
}

// The way out for a script that cannot go on. It always throws, so code after a call does not run,
// and the log lines in the text show what led there.
void PlayDriver::Fail(const std::string& text) const
{
    throw PlayFailure(text + "\nLast actions:\n" + LastActions());
}

namespace {

// Whether the widget draws nothing of its own now: hidden, or a button with no picture for its
// present state (a hot spot that lights up only under the pointer).
bool DrawsNothing(Brio::Widget& widget)
{
    if (!widget.mVisible)
        return true;
    auto* button = dynamic_cast<Brio::ButtonWidget*>(&widget);
    if (!button)
        return false;
    if (button->mBtnNoDraw)
        return true;
    // A button without a single picture is not counted as empty. One that has pictures, but none
    // for its normal state, is empty while it is neither hovered nor pressed and its over picture
    // has an alpha of 0.
    const bool pictures = button->HaveNormalImage() || button->HaveOverImage() || button->HaveDownImage();
    return pictures && !button->HaveNormalImage() && !button->IsOver() && button->GetOverAlpha() <= 0.0 &&
           !button->IsButtonDown();
}

// Makes one aim for each button that could take a click now, at its best point. The points stay in
// their layer's own coordinates, and Resolve converts them when the aim is used. A child passed
// over while the mouse is exclusive takes its subtree with it.
void CollectClickable(Brio::WidgetContainer& container, std::vector<Aim>& aims)
{
    for (Brio::Widget* child : container.GetChildren()) {
        // While the container's mouse is exclusive, the hit search skips the others.
        if (container.mExclusiveMouse && !child->mExclusiveAllowed)
            continue;
        auto* button = dynamic_cast<Brio::ButtonWidget*>(child);
        Brio::BrioVector2 point;
        if (button && Clickable(*button) && HitPoint(*button, point))
            aims.push_back(OnGuiLayer(*button) ? Aim::AtGui(point.x, point.y) : Aim::At(point.x, point.y));
        CollectClickable(*child, aims);
    }
}

} // namespace

std::vector<Aim> PlayDriver::ClickableButtons() const
{
    // Stays empty for a game that does not run, where App() would fail.
    std::vector<Aim> aims;
    if (IsRunning())
        CollectClickable(*App().GetWidgetManager(), aims);
    return aims;
}

// Each line starts with the driver's frame count at that moment, as in "120 click ...", which ties
// the log to the recorded frames.
void PlayDriver::Note(const std::string& text)
{
    mLog.push_back(std::to_string(GetFrameCount()) + " " + text);
}

std::string PlayDriver::LastActions(std::size_t count) const
{
    std::string text;
    // Compared before subtracting, as the sizes are unsigned: with 5 lines and a count of 20 the
    // difference would wrap around. All 5 are given then, oldest first.
    const std::size_t from = mLog.size() > count ? mLog.size() - count : 0;
    for (std::size_t i = from; i < mLog.size(); ++i)
        text += "  " + mLog[i] + "\n";
    return text;
}

// Turns a call at the wrong time into a failure that names the action. Methods that use mSystem
// call it first, since before Start that pointer is null. The exit status in the second text helps
// to see why the game is gone.
void PlayDriver::RequireRunning(const char* action) const
{
    if (!mStarted)
        Fail(std::string(action) + ": the game was not started");
    if (mEnded)
        Fail(std::string(action) + ": the game has ended (exit status " + std::to_string(mExitStatus) + ")");
}

// Counts game time, not frames: 10 fast-forwarded frames make 1 s. It can be read after the end,
// as End leaves mSystem in place; before Start it is 0.
double PlayDriver::GetGameSeconds() const
{
    return mSystem ? static_cast<double>(mSystem->services->ticks) / kTicksPerSecond : 0.0;
}

// Tests for the recorder and not for a running game, so that a test can look at the sounds after
// the game has ended.
const RecordingSound& PlayDriver::GetSounds() const
{
    if (!mSystem || !mSystem->sounds)
        Fail("GetSounds: the game was not started");
    return *mSystem->sounds;
}

int PlayDriver::SoundId(const std::string& resourceId) const
{
    RequireRunning("SoundId");
    const auto resources = Brio::System::GetResourceManager();
    // -1 stands for no resource manager to ask.
    return resources ? resources->GetSoundId(resourceId) : -1;
}

bool PlayDriver::IsRunning() const
{
    return mStarted && !mEnded;
}

// Fails in place of returning null, so callers get a reference and need no test of their own.
Brio::GameApp& PlayDriver::App() const
{
    RequireRunning("App");
    return *mSystem->App();
}

// Each text the fonts draw while the program runs, once, with whether it is an id or a file
// name shown raw: shaped as an id (capitals, digits and underscores, with an underscore), a key
// of the application's string tables, or a name ending in a data file's extension.
class PlayDriver::TextRecord : public Brio::ITextObserver {
public:
    // Registers itself with the fonts. The screen's name is kept by reference to the driver's
    // mTopName, so each text is filed under the screen noted as being on top, without this class
    // being told of changes.
    explicit TextRecord(const std::string& topScreen) : mTopScreen(topScreen) { Brio::SetTextObserver(this); }
    ~TextRecord() override { Uninstall(); }
    // Called by End and again by the destructor; setting null twice changes nothing. The lists
    // stay readable afterwards.
    void Uninstall() { Brio::SetTextObserver(nullptr); }

    void OnTextDrawn(const std::wstring& text) override
    {
        // A text is usually drawn again in each frame. The first time counts, so it stays filed
        // under the screen that showed it first.
        if (!mSeen.insert(text).second)
            return;
        ShownText shown{Brio::Utf16ToUtf8(text), mTopScreen};
        // A raw text goes into both lists; it is copied here before the line below moves it away.
        if (IsRaw(shown.text))
            mRaw.push_back(shown);
        mTexts.push_back(std::move(shown));
    }

    const std::vector<ShownText>& Texts() const { return mTexts; }
    const std::vector<ShownText>& Raw() const { return mRaw; }

private:
    static bool IsRaw(const std::string& text)
    {
        // Blanks around the text are ignored, and a text of blanks alone is not raw.
        const std::size_t start = text.find_first_not_of(' ');
        const std::size_t end = text.find_last_not_of(' ');
        if (start == std::string::npos)
            return false;
        const std::string word = text.substr(start, end - start + 1);
        // "MENU_PLAY" passes. "Score_1" fails for its small letters, "PLAY" for want of an
        // underscore, and "_ROOT" for starting with one.
        const bool idShaped = word.find('_') != std::string::npos && word.front() != '_' &&
                              word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
        if (idShaped || word.rfind("L#", 0) == 0)
            return true;
        std::string lower = word;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Compared in small letters, so "HERO.PNG" counts. The word has to be longer than the
        // extension: ".png" by itself does not count.
        for (const char* extension : {".xml", ".png", ".jpg", ".txt", ".wav", ".ogg", ".pak", ".locsave"})
            if (lower.size() > std::strlen(extension) &&
                lower.compare(lower.size() - std::strlen(extension), std::string::npos, extension) == 0)
                return true;
        // The key is looked up as written, not in small letters. Without an application there are
        // no tables to ask, and the text passes.
        return Brio::gApp != nullptr && Brio::gApp->GetStrings().count(word) != 0;
    }

    const std::string& mTopScreen;
    std::unordered_set<std::wstring> mSeen;
    std::vector<ShownText> mTexts;
    std::vector<ShownText> mRaw;
};

const std::vector<ShownText>& PlayDriver::GetShownTexts() const
{
    // Before Start there is no record; the static empty list gives the returned reference
    // something that outlives the call.
    static const std::vector<ShownText> kNone;
    return mTexts ? mTexts->Texts() : kNone;
}

std::vector<ShownText> PlayDriver::GetRawTextsShown() const
{
    return mTexts ? mTexts->Raw() : std::vector<ShownText>();
}

// A run repeats when its random draws do, so the C library's generator, Brio's and the random
// floats are all set from the one seed. Start calls this before the start-up and again after it.
void PlayDriver::SeedGenerators()
{
    std::srand(mOptions.seed);
    Brio::SRand(mOptions.seed);
    Brio::SeedRandomFloat(mOptions.seed);
}

// Sets things up in the order they depend on one another: the user folder and variables, the
// recorders, the player's profile, the registry with its factories, then the start-up itself. When
// the start-up goes wrong the run is ended before the failure is thrown, so the environment is
// back and the destructor has nothing to finish.
void PlayDriver::Start()
{
    if (mStarted)
        Fail("Start: the game was started already");
    // Set before the work begins, so a driver whose start failed cannot be started a second time.
    mStarted = true;
    // The result is dropped on purpose: callbacks counted by earlier runs in the same process are
    // not charged to this one.
    UnnamedCallbacksSaved();
    // The locations of this build, as the program's entry registers them.
    Brio::RegisterLocationMakers();
    // Comes before GameUserFolder is asked and before the program reads the variables.
    mEnvironment = std::make_unique<Environment>(mOptions.dataHome);
    // Taken while the variables hold and kept for GetUserFolder, which can be asked after they are
    // put back.
    mUserFolder = Brio::GameUserFolder();
    // Both recorders are in place before the program exists, so that they hear its start-up too.
    mLookups = std::make_unique<LookupRecorder>();
    mTexts = std::make_unique<TextRecord>(mTopName);
    // Written before the start-up, so that the profile is there when the program first looks for
    // one. A failure here comes before the registry is made, and the destructor then has no
    // program to end.
    if (mOptions.profile) {
        std::string error;
        if (!Brio::WriteProfileSeed(Brio::GameUserFolder(), *mOptions.profile, error))
            Fail("Start: the player's profile cannot be written: " + error);
        Note("profile \"" + mOptions.profile->name + "\" in " + mOptions.profile->location);
    }
    mSystem = std::make_shared<DriverSystem>();
    // The program reaches its services through this global, so it is set before the start-up.
    // Environment has saved the former value.
    Brio::gSystem = mSystem;
    SeedGenerators();

    const std::string tail = mOptions.commandLine;
    // The program's renderer, as its entry hands it over.
    mSystem->SetRendererFactory([] { return std::make_shared<Brio::D3D9Renderer>(); });
    mSystem->SetApplicationFactory([tail](std::shared_ptr<Brio::IApplication>& app) {
        auto game = std::make_shared<Brio::GameApp>();
        // Its command line, not the test process's.
        game->ParseCmdLineFrom("\"brio_game\"" + (tail.empty() ? std::string() : " " + tail));
        app = game;
    });
    // A copy, since argv needs characters that can be written to and end in a zero. With an empty
    // command line the one argument is an empty string. The list ends in a null pointer, as main's
    // does.
    std::vector<char> argument(tail.begin(), tail.end());
    argument.push_back('\0');
    char* argv[] = {argument.data(), nullptr};
    Note(tail.empty() ? "start" : "start with \"" + tail + "\"");
    // Two ways to fail end with a status set here: -1 when no application was made, 1 when an
    // exception came out of the start-up. A game that quits by itself during the start-up is
    // handled below and gets its status from Finish.
    try {
        if (!mSystem->Start(1, argv)) {
            End(-1);
            Fail("Start: the game made no application");
        }
    } catch (const PlayFailure&) {
        // The failure thrown above comes after End(-1), so it passes unchanged and the run is not
        // ended twice.
        throw;
    } catch (const std::exception& e) {
        Note(std::string("fatal: ") + e.what());
        mSystem->Shutdown();
        End(1);
        Fail(std::string("Start: the start-up failed: ") + e.what());
    }
    Brio::GameApp* app = mSystem->App();
    if (app->ShouldQuit()) {
        End(mSystem->Finish());
        Fail("Start: the game ended during its start-up");
    }
    // Frames follow the script, not the display.
    if (const auto renderer = Brio::System::GetRenderer())
        renderer->SetVSync(false);
    // Start-up drew from the generators: the script starts from the seed.
    SeedGenerators();
    // The window gets the input focus, as a player's first click gives it.
    platform::Event focus;
    focus.kind = platform::EventKind::FocusGained;
    // The event waits in the queue until the first pass takes it.
    platform::PushEvent(focus, mSystem->Loop()->GetWindow()->Id());
    // Notes the screen that is on top already. If that is a change, mTopChanged stays set and the
    // first pass tells the observer.
    ObserveScreens();
}

std::string PlayDriver::GetUserFolder() const
{
    return mUserFolder;
}

// Closes a run once the program has finished or could not start. It needs mSystem and both
// recorders, which Start makes before it can get here. All three stay afterwards, so the clock,
// the sounds, the lookups and the texts can still be asked about.
void PlayDriver::End(int status)
{
    mEnded = true;
    mExitStatus = status;
    // Boxes shown while the program shut down came after the last pass had emptied this list.
    for (std::string& text : mSystem->services->messages) {
        Note("message box: " + text);
        mMessages.push_back(std::move(text));
    }
    mSystem->services->messages.clear();
    Note("ended with exit status " + std::to_string(status));
    mLookups->Uninstall();
    mTexts->Uninstall();
    // Comes last, as it gives gSystem and the variables back to the test process.
    mEnvironment.reset();
}

// One frame of the program with the driver's bookkeeping around it: finish loads, move the clock,
// run the loop once, record the frame, gather message boxes, see whether the game ended, note a
// change of screen. Step, Run and the waits all come down to this call, so a rule kept here holds
// for them too.
void PlayDriver::Pass()
{
    Brio::GameApp* app = mSystem->App();
    // A load under way ends before the frame, whatever the machine's speed.
    app->WaitForLoadingThread();
    // The loader is waited for beside the application's loading thread. The frame in which a load
    // is complete then does not hang on how the threads were scheduled.
    if (Brio::gLoaderBusy)
        Brio::WaitForLoaderIdle();
    // Moved before the pass, so that the frame already sees the new time: 1/60 s later, or six
    // times that in a fast-forward.
    mSystem->services->ticks += mFastForwarding ? kTicksPerLongStep : 1;
    // A fast-forwarded frame's draws are made, but no pixel of it is written: nobody sees it,
    // and the next frame read back draws everything again.
    const bool unseen = mFastForwarding || mUnwatched;
    // Set on each pass, since the mode can change from one to the next and LookAtFrame turns the
    // skipping off.
    if (platform::RenderDevice* device = Device())
        device->SetPixelsSkipped(unseen);
    Brio::WinMainLoop* loop = mSystem->Loop();
    const double passStart = ThreadSeconds();
    const bool more = loop->RunPass();
    const double passSeconds = ThreadSeconds() - passStart;
    // Keeps the costliest pass so far, with the screens that were up after it, joined as "A > B"
    // in the order the application lists them.
    if (passSeconds > mLongestPass) {
        mLongestPass = passSeconds;
        mLongestPassScreens.clear();
        for (const std::string& name : ScreenNames())
            mLongestPassScreens += (mLongestPassScreens.empty() ? "" : " > ") + name;
    }
    // A pass that ended the loop or ran minimised adds neither a checksum nor a fast frame, so
    // both counts stay counts of frames.
    if (more && !loop->IsMinimizedNow()) {
        if (unseen)
            ++mFastFrames;
        else
            RecordFrame();
    }
    // Emptied after each pass, so that a box is logged at the frame that showed it.
    for (std::string& text : mSystem->services->messages) {
        Note("message box: " + text);
        mMessages.push_back(std::move(text));
    }
    mSystem->services->messages.clear();
    // Once the game wants to end, its screens are not looked at any more: End runs and the
    // function returns before ObserveScreens.
    if (!more || app->ShouldQuit()) {
        if (loop->FrameFailed())
            Note("the frame failed");
        End(mSystem->Finish());
        // Asked after Finish, so that saves made while the program closes count too.
        if (const std::size_t unnamed = UnnamedCallbacksSaved())
            Fail(UnnamedCallbacksFailure(unnamed));
        return;
    }
    ObserveScreens();
    // Comes after ObserveScreens, so the log lines in the failure already name the present screen.
    if (const std::size_t unnamed = UnnamedCallbacksSaved())
        Fail(UnnamedCallbacksFailure(unnamed));
    if (mTopChanged) {
        // Cleared before the call, because the observer may run passes of its own, and those come
        // through here again.
        mTopChanged = false;
        NotifyObserver("screen");
    }
}

// The observer hears "screen" after a pass that changed the top screen, and the verb, such as
// "click", "drag" or "key", once such an input is done. An empty function turns it off.
void PlayDriver::SetInputObserver(std::function<void(const std::string& what)> observer)
{
    mObserver = std::move(observer);
}

// mObserving keeps an observer that clicks or steps from being called within its own call; what it
// does there goes unreported. The scope clears the flag also when the observer throws.
void PlayDriver::NotifyObserver(const std::string& what)
{
    if (!mObserver || mObserving || mEnded)
        return;
    const FlagScope observing(mObserving, true);
    mObserver(what);
}

// Null for another renderer or one without a device. Pass and RecordFrame then leave out what
// needs pixels, while LookAtFrame fails.
platform::RenderDevice* PlayDriver::Device()
{
    const auto renderer = std::dynamic_pointer_cast<Brio::D3D9Renderer>(Brio::System::GetRenderer());
    return renderer ? renderer->GetDevice() : nullptr;
}

// Reads the viewport, not the whole window, and adds one checksum for each call. It is 0 when
// there is no device, no area or no successful read, so that an index into mChecksums stays a
// frame's number.
void PlayDriver::RecordFrame()
{
    const auto zoom = Brio::System::GetZoomManager();
    platform::RenderDevice* device = Device();
    std::uint64_t checksum = 0;
    if (device && zoom) {
        const Brio::ZoomRect& view = zoom->GetViewport();
        const int x = static_cast<int>(view.x);
        const int y = static_cast<int>(view.y);
        const int w = static_cast<int>(view.width);
        const int h = static_cast<int>(view.height);
        if (w > 0 && h > 0) {
            // A member used again for each frame, so its memory is kept while the size stays the
            // same.
            mPixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            mPixelsWidth = w;
            if (device->ReadBackBuffer(x, y, w, h, mPixels.data()))
                checksum = Checksum(mPixels);
        }
    }
    mChecksums.push_back(checksum);
}

// Logs changes and not states, by comparing with what the last call remembered. Start calls it
// once, Pass after each frame the game survives.
void PlayDriver::ObserveScreens()
{
    Brio::Widget* top = TopScreen();
    const std::string name = top ? ScreenName(*top) : std::string("(no screen)");
    if (name != mTopName) {
        mTopName = name;
        mTopChanged = true;
        Note("screen " + name + " on top");
    }
    const Brio::GamesBase* game = AsGame(top);
    // One rule for both hints: a visible hint with a text id is noted once and then left alone
    // while the same id stays up. When it goes, shown is emptied, so the same message coming up
    // again later is noted again.
    const auto watch = [this](const Brio::Hint* hint, std::string& shown, const char* kind) {
        const bool visible = hint && hint->IsVisible() && !hint->GetTextId().empty();
        if (!visible) {
            shown.clear();
            return;
        }
        if (hint->GetTextId() == shown)
            return;
        shown = hint->GetTextId();
        mMessages.push_back(std::string(kind) + " " + shown);
        Note(std::string(kind) + " " + shown);
    };
    // A top screen that is no game passes null, which empties the remembered ids.
    watch(game ? &game->GetMessageHint() : nullptr, mShownMessage, "message");
    watch(game ? &game->GetTutorialHint() : nullptr, mShownTutorial, "tutorial");
}

// The record outlives the game, so a test can ask after the end; before Start the answer is an
// empty list.
std::vector<MissedLookup> PlayDriver::GetMissedLookups() const
{
    return mLookups ? mLookups->Misses() : std::vector<MissedLookup>();
}

std::vector<MissedLookup> PlayDriver::GetUnexpectedLookups(const std::vector<ExpectedMiss>& expected) const
{
    return mLookups ? mLookups->Unexpected(expected) : std::vector<MissedLookup>();
}

// Stops early when the game ends on the way. That is no failure here, so callers look at mEnded
// before they go on.
void PlayDriver::Step(int frames)
{
    RequireRunning("Step");
    for (int i = 0; i < frames && !mEnded; ++i)
        Pass();
}

// The game time of one pass, by which Run and the waits turn seconds into a number of frames. In a
// fast-forward 1 s makes 10 passes, so the same wait covers the same game time with less work.
float PlayDriver::FrameStep() const
{
    return mFastForwarding ? kLongStep : kStep;
}

void PlayDriver::Run(float seconds)
{
    RequireRunning("Run");
    // Rounded, since a float quotient can fall just under a whole number: 0.5 s in steps of 1/60 s
    // gives 30 and not 29.
    const int frames = static_cast<int>(std::lround(seconds / FrameStep()));
    if (frames <= 0)
        return;
    {
        const FlagScope unwatched(mUnwatched, !mOptions.watchRuns);
        // Counts from 1 and so leaves one pass for the line after the scope: 30 frames make 29
        // here, unwatched unless the options say otherwise, and a last one that is drawn and
        // recorded. A script that looks after Run thus finds a fresh frame, fast-forwarding apart.
        for (int i = 1; i < frames && !mEnded; ++i)
            Pass();
    }
    if (!mEnded)
        Pass();
}

// Like Run, but without the unwatched stretch: outside a fast-forward the frames are read back and
// get a checksum.
void PlayDriver::Watch(float seconds)
{
    Step(static_cast<int>(std::lround(seconds / FrameStep())));
}

// Asks done before the first pass, so a condition that holds already costs no frame. It is also
// asked before mEnded is looked at: a pass that fulfils the condition and ends the game counts as
// success.
void PlayDriver::Wait(const std::function<bool()>& done, const std::string& what, float timeout, bool watched)
{
    RequireRunning(("wait for " + what).c_str());
    const FlagScope unwatched(mUnwatched, !watched);
    const int frames = static_cast<int>(std::lround(timeout / FrameStep()));
    // One question more than passes: with 3 frames done is asked before each of the three and once
    // after the last.
    for (int i = 0; i <= frames; ++i) {
        if (done())
            return;
        if (mEnded)
            Fail("waiting for " + what + ": the game ended (exit status " + std::to_string(mExitStatus) + ")");
        if (i < frames)
            Pass();
    }
    Fail("waiting for " + what + ": not after " + Number(timeout) + " s; screens: " + Join(ScreenNames()));
}

void PlayDriver::WaitUntil(const std::function<bool()>& done, const std::string& what, float timeout)
{
    Wait(done, what, timeout, false);
}

void PlayDriver::WatchUntil(const std::function<bool()>& done, const std::string& what, float timeout)
{
    Wait(done, what, timeout, true);
}

std::function<bool()> PlayDriver::ScreenOnTop(PlayDriver& driver, const std::string& name)
{
    // A name matches in full or by the part after the last "::": "Brio::Menu" is found as "Menu"
    // too, but not as "enu". The top screen is fetched at each call, as it can change from pass to
    // pass.
    return [&driver, name] {
        Brio::Widget* top = driver.TopScreen();
        if (!top)
            return false;
        const std::string full = ScreenName(*top);
        const std::size_t colon = full.rfind("::");
        return full == name || (colon != std::string::npos && full.substr(colon + 2) == name);
    };
}

void PlayDriver::WaitForScreen(const std::string& name, float timeout)
{
    Note("wait for screen " + name);
    Wait(ScreenOnTop(*this, name), "screen " + name + " on top", timeout, false);
}

// The same wait with its frames read back, so that ChecksumsSince covers them.
void PlayDriver::WatchForScreen(const std::string& name, float timeout)
{
    Note("watch for screen " + name);
    Wait(ScreenOnTop(*this, name), "screen " + name + " on top", timeout, true);
}

// Brings what works beside the game's thread to rest: loads are run to their end, then the audio
// device is suspended. With a device held already a second call changes nothing, so one
// ResumeThreads undoes several calls.
void PlayDriver::SuspendThreads()
{
    RequireRunning("SuspendThreads");
    Brio::GameApp* app = mSystem->App();
    app->WaitForLoadingThread();
    if (Brio::gLoaderBusy)
        Brio::WaitForLoaderIdle();
    if (mSuspendedAudio)
        return;
    mSuspendedAudio = platform::AudioDevice::Current();
    if (mSuspendedAudio)
        mSuspendedAudio->Suspend();
}

void PlayDriver::ResumeThreads()
{
    // The device leaves the member before Resume is tried, so after a failure it is not held any
    // longer and the next SuspendThreads starts anew. Without a suspended device nothing happens.
    const std::shared_ptr<platform::AudioDevice> device = std::move(mSuspendedAudio);
    mSuspendedAudio.reset();
    std::string error;
    if (device && !device->Resume(&error))
        Fail("ResumeThreads: " + error);
}

// The splashes over, the loading done and no load under way have to hold at the same check,
// between two passes.
void PlayDriver::WaitForLoading(float timeout)
{
    Note("wait for the loading thread");
    // A thread that ran has ended before the frame, whose update then ran its completion.
    WaitUntil([this] { return App().AreSplashesDone() && App().IsLoadingDone() && !App().IsLoading(); },
              "the end of the loading thread", timeout);
}

// Leaves RequireRunning out: a game that has ended already is what is waited for, and its status
// is returned at once.
int PlayDriver::WaitForEnd(float timeout)
{
    Note("wait for the end");
    if (!mStarted)
        Fail("wait for the end: the game was not started");
    const int frames = static_cast<int>(std::lround(timeout / FrameStep()));
    for (int i = 0; i < frames && !mEnded; ++i)
        Pass();
    if (!mEnded)
        Fail("waiting for the end: still running after " + Number(timeout) + " s; screens: " + Join(ScreenNames()));
    return mExitStatus;
}

// --- fast-forward -------------------------------------------------------------------------------

void PlayDriver::FastForward(float seconds)
{
    RequireRunning("fast-forward");
    // Has to exist before Run counts its frames, since FrameStep gives the long step while it
    // lives: 3 s take 30 passes.
    const FastForwarding fast(*this, Number(seconds) + " s");
    Run(seconds);
}

void PlayDriver::FastForwardUntil(const std::function<bool()>& done, const std::string& what, float timeout)
{
    RequireRunning(("fast-forward to " + what).c_str());
    // The timeout still counts game seconds; it is reached in fewer passes.
    const FastForwarding fast(*this, "to " + what);
    WaitUntil(done, what, timeout);
}

void PlayDriver::FastForwardToScreen(const std::string& name, float timeout)
{
    RequireRunning(("fast-forward to the screen " + name).c_str());
    const FastForwarding fast(*this, "to the screen " + name);
    WaitForScreen(name, timeout);
}

int PlayDriver::FastForwardToEnd(float timeout)
{
    const FastForwarding fast(*this, "to the end");
    return WaitForEnd(timeout);
}

// --- input ------------------------------------------------------------------------------------

void PlayDriver::MovePointer(int x, int y)
{
    // The window system moves its pointer and reports the motion, as for a player's hand.
    platform::WarpPointer(mSystem->Loop()->GetWindow()->Id(), x, y);
}

// Queues one event and runs no pass. The caller runs the pass that handles it and so decides how
// many frames lie between a press and its release.
void PlayDriver::Send(int kind, int x, int y, int button)
{
    platform::Event event;
    event.kind = static_cast<platform::EventKind>(kind);
    event.x = x;
    event.y = y;
    event.button = button;
    if (!platform::PushEvent(event, mSystem->Loop()->GetWindow()->Id()))
        Fail("the window system refused an event");
}

// Turns an aim into window points and a list of drawables to recognise it by, from the game's
// present state. A point needs no lookup, a widget id is searched in the manager's tree, and a
// name is a clip path or else a scene object. A thing that is absent, or whose widget takes no
// click now, fails here with a text that says what was found.
PlayDriver::Target PlayDriver::Resolve(const Aim& aim) const
{
    Brio::GameApp& app = App();
    const auto zoom = Brio::System::GetZoomManager();
    Brio::Widget* top = TopScreen();
    const std::string topName = top ? ScreenName(*top) : std::string("(no screen)");
    Brio::GamesBase* game = AsGame(top);
    // The screen's scene comes first and the HUD's second. The loop over clip paths relies on this
    // order and takes index 1 to mean the HUD.
    Brio::Scene* const scenes[2] = {game ? game->GetScene() : nullptr, HudScene(game)};
    Target target;
    // Without a zoom manager the point is taken as a window point already.
    const auto fromGame = [&](const Brio::BrioVector2& p) { return zoom ? zoom->GameToWindow(p) : p; };
    const auto fromGui = [&](const Brio::BrioVector2& p) { return zoom ? zoom->GuiToWindow(p) : p; };
    // Fills the target from a widget. The routes by id, by clip and by object all come here when
    // they end at a widget, so the same tests hold for them.
    const auto onWidget = [&](Brio::Widget& widget, const std::string& what) {
        if (!Clickable(widget))
            Fail(what + " on " + topName + " cannot be clicked now: " +
                 (widget.GetManager() ? (widget.IsDisabled() ? "disabled" : "hidden") : "not on screen"));
        const std::vector<Brio::BrioVector2> points = HitPoints(widget);
        if (points.empty()) {
            const Brio::Point at = widget.GetAbsPos();
            Fail(what + " on " + topName + " takes clicks nowhere in its rectangle (" + std::to_string(at.mX) + ", " +
                 std::to_string(at.mY) + ", " + std::to_string(widget.mWidth) + " x " +
                 std::to_string(widget.mHeight) + ")");
        }
        // Asked of the widget and not of the scene it was found in, as this settles which
        // conversion its points need.
        target.gui = OnGuiLayer(widget);
        for (const Brio::BrioVector2& point : points)
            target.points.push_back(target.gui ? fromGui(point) : fromGame(point));
        target.window = target.points.front();
        target.widget = &widget;
        target.what = what;
        // An invisible button shows as the clip it lies over.
        target.shows.push_back(WidgetKey(widget));
        // Both scenes are searched, since a clip of either may hold the widget.
        for (Brio::Scene* scene : scenes)
            if (scene)
                ClipsHolding(scene->GetRoot(), widget, target.shows);
        // A button that draws nothing of its own laid over a board the screen draws (its cells'
        // pictures in no clip of the button) shows as what the screen itself draws there.
        if (DrawsNothing(widget) && target.shows.size() == 1 && top && widget.GetParent() == top->GetParent()) {
            // Reached when shows holds the widget's own key alone, so that no clip was found to
            // hold it, and when it lies beside the top screen in the same container and not inside
            // the screen.
            target.ownScreen = WidgetKey(*top);
            if (scenes[1])
                target.hudRoot = ClipKey(scenes[1]->GetRoot().get());
        }
    };
    // An object with a button on screen is clicked through that button; another is aimed at by its
    // position in the world, a single point. In both cases its own key and its clip's are added,
    // since its picture may be drawn under either.
    const auto onObject = [&](Brio::BaseObject& object, const std::string& what) {
        const std::shared_ptr<Brio::ButtonEx>& button = object.GetButton();
        if (button && button->GetManager()) {
            onWidget(*button, what);
        } else {
            target.window = fromGame(Brio::GetWorldPosition(object));
            target.points = {target.window};
            target.what = what;
        }
        target.shows.push_back(static_cast<const Brio::BaseObject*>(&object));
        // While this lives, a clip that is not found is not recorded as a missed lookup: an object
        // need not have one.
        const Brio::OptionalLookup mayMiss;
        if (const Brio::ClipPtr clip = object.FindClip())
            target.shows.push_back(ClipKey(clip.get()));
    };

    switch (aim.GetKind()) {
    case Aim::Kind::GamePoint:
        target.window = fromGame(Brio::BrioVector2(aim.GetX(), aim.GetY()));
        target.points = {target.window};
        target.what = aim.Describe();
        return target;
    case Aim::Kind::GuiPoint:
        target.window = fromGui(Brio::BrioVector2(aim.GetX(), aim.GetY()));
        target.points = {target.window};
        target.what = aim.Describe();
        target.gui = true;
        return target;
    case Aim::Kind::WidgetId: {
        std::vector<Brio::ButtonWidget*> found;
        std::vector<std::string> ids;
        FindButtons(*app.GetWidgetManager(), aim.GetWidgetId(), found, ids);
        if (found.empty())
            Fail("no widget with the id " + std::to_string(aim.GetWidgetId()) + " on " + topName +
                 "; button ids there: " + Join(ids));
        // An id can occur more than once in the tree, so the first button that can take a click
        // wins. When none can, the first one found goes to onWidget, whose failure says what is in
        // the way.
        const auto reachable = std::find_if(found.begin(), found.end(), [](Brio::ButtonWidget* b) { return Clickable(*b); });
        onWidget(**(reachable != found.end() ? reachable : found.begin()), aim.Describe());
        return target;
    }
    case Aim::Kind::Name: break;
    }

    const std::string& name = aim.GetName();
    if (IsClipPath(name)) {
        for (int i = 0; i < 2; ++i) {
            if (!scenes[i])
                continue;
            Brio::ClipPtr clip;
            if (i == 0 && scenes[1]) {
                // The HUD's clips are looked for in the screen's scene first: a miss there is no miss
                // of the data while the HUD's scene is still to be asked.
                const Brio::OptionalLookup fallsThrough;
                clip = scenes[i]->GetClip(name);
            } else {
                // In the HUD's scene, or with no HUD to ask afterwards, a miss counts as a missed
                // lookup.
                clip = scenes[i]->GetClip(name);
            }
            if (!clip)
                continue;
            const bool hud = i == 1;
            const std::string what = name + (hud ? " (HUD)" : "");
            // What the clip carries decides how it is aimed at: a controller or follower by its
            // widget, a render delegate by its object, and a clip with neither by its own
            // position.
            const boost::shared_ptr<Brio::TClipContent> content = clip->GetContent();
            if (const auto controller = boost::dynamic_pointer_cast<Brio::TWidgetControler>(content);
                controller && controller->GetWidget()) {
                onWidget(*controller->GetWidget(), what);
            } else if (const auto follower = boost::dynamic_pointer_cast<Brio::TWidgetUpdatable>(content);
                       follower && follower->GetWidget()) {
                onWidget(*follower->GetWidget(), what);
            } else if (const auto delegate = boost::dynamic_pointer_cast<Brio::BaseObject::BaseRenderDelegate>(content);
                       delegate && Brio::GetBaseObject(delegate->GetObjectId())) {
                onObject(*Brio::GetBaseObject(delegate->GetObjectId()), what);
            } else {
                // A plain clip has no hit test to ask, so its position is the one point given. See
                // may still move the aim to another place where the clip shows.
                target.window = hud ? fromGui(clip->GetAbsolutePosition()) : fromGame(clip->GetAbsolutePosition());
                target.points = {target.window};
                target.what = what;
                target.gui = hud;
            }
            target.shows.push_back(ClipKey(clip.get()));
            // A button of the HUD whose pictures are clips of their own shows as any of them.
            if (hud)
                for (const auto& [button, picture] : kHudButtonPictures)
                    if (name == button)
                        if (const Brio::ClipPtr shown = scenes[1]->GetClip(picture))
                            target.shows.push_back(ClipKey(shown.get()));
            return target;
        }
        // No scene had the clip. The failure lists the paths of both scenes, so that a misspelt
        // one can be found by reading it.
        std::vector<std::string> clips;
        if (scenes[0])
            ListClips(scenes[0]->GetRoot(), clips);
        std::string text = "no clip \"" + name + "\" on " + topName;
        text += scenes[0] ? "; its scene has: " + Join(clips) : std::string("; it has no scene");
        if (scenes[1]) {
            std::vector<std::string> hudClips;
            ListClips(scenes[1]->GetRoot(), hudClips);
            text += "; its HUD has: " + Join(hudClips);
        }
        Fail(text);
    }

    // A scene object: the first one a click can reach, one lying in the scene before one of the
    // same name in the inventory or the hand (three boards taken one by one: the first taken sits
    // in the inventory, whose button takes clicks too).
    const auto rank = [](const Brio::BaseObject& object) {
        const bool reachable = object.GetButton() && Clickable(*object.GetButton());
        const auto* item = dynamic_cast<const Brio::Item*>(&object);
        // A thing that is no item cannot be carried and counts as lying in the scene.
        const bool inScene = !item || (item->GetState() != Brio::Item::kInInventory &&
                                       item->GetState() != Brio::Item::kHeld &&
                                       item->GetState() != Brio::Item::kSlotOnGui);
        // Being reachable weighs more: an item in the inventory that can be clicked (2) beats one
        // in the scene that cannot (1). Between two that can be clicked the scene decides, 3
        // against 2.
        return (reachable ? 2 : 0) + (inScene ? 1 : 0);
    };
    Brio::BaseObject* chosen = nullptr;
    std::vector<std::string> names;
    // Goes through the whole table and skips its gaps. names collects each object met, for the
    // failure's text.
    for (int id = 0; id < Brio::kObjectTableSize; ++id) {
        Brio::BaseObject* object = Brio::GetBaseObject(id);
        if (!object)
            continue;
        names.push_back(object->GetName());
        if (object->GetName() != name)
            continue;
        // Strictly greater, so that among equals the one with the lowest id stays.
        if (!chosen || rank(*object) > rank(*chosen))
            chosen = object;
    }
    if (!chosen) {
        std::sort(names.begin(), names.end());
        Fail("no scene object \"" + name + "\" on " + topName + "; objects there: " + Join(names));
    }
    onObject(*chosen, name);
    // Set on this route alone. CheckTaker uses it to accept the button of another object with the
    // same name.
    target.objectName = name;
    return target;
}

// --- what the player sees ---------------------------------------------------------------------

namespace {

// A point shows a thing when the square of pixels this far around it all show it: a sliver
// thinner than that is nothing a player sees.
constexpr int kSeenRadius = 3;

// The class name in readable form, without a leading "Brio::". __cxa_demangle allocates with
// malloc, hence the free. On failure it gives null, which free accepts, and the mangled name is
// used.
std::string TypeName(const void* object, const std::type_info& type)
{
    (void)object;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    if (name.rfind("Brio::", 0) == 0)
        name = name.substr(6);
    return name;
}

// Whether the clip's content keeps the widget on it.
bool HoldsWidget(const Brio::Clip& clip, const Brio::Widget& widget)
{
    // A clip without content gives null casts and so answers false; the widgets are compared by
    // address.
    const boost::shared_ptr<Brio::TClipContent> content = clip.GetContent();
    const auto controller = boost::dynamic_pointer_cast<Brio::TWidgetControler>(content);
    const auto follower = boost::dynamic_pointer_cast<Brio::TWidgetUpdatable>(content);
    return (controller && controller->GetWidget().get() == &widget) ||
           (follower && follower->GetWidget().get() == &widget);
}

} // namespace

// A drawable is recognised by its address, and one object can have several, one for each base
// class. The pointer is brought to Clip first, the type DescribeOwner and See cast the void
// pointer back to. A base that is no Clip gives null.
const void* PlayDriver::ClipKey(const Brio::ClipBase* clip)
{
    return dynamic_cast<const Brio::Clip*>(clip);
}

// The address of the WidgetContainer part, since that is the type the void pointer is cast back
// to. The address of another base could differ and match no entry.
const void* PlayDriver::WidgetKey(const Brio::Widget& widget)
{
    return static_cast<const Brio::WidgetContainer*>(&widget);
}

// Adds the key of each clip in this tree that holds the widget, the given clip included. Resolve
// passes Target::shows as out, so See accepts pixels drawn by these clips as the target.
void PlayDriver::ClipsHolding(const Brio::ClipPtr& clip, const Brio::Widget& widget, std::vector<const void*>& out)
{
    const auto holds = [&widget](const Brio::ClipPtr& c) {
        const boost::shared_ptr<Brio::TClipContent> content = c ? c->GetContent() : nullptr;
        const auto controller = boost::dynamic_pointer_cast<Brio::TWidgetControler>(content);
        const auto follower = boost::dynamic_pointer_cast<Brio::TWidgetUpdatable>(content);
        return (controller && controller->GetWidget().get() == &widget) ||
               (follower && follower->GetWidget().get() == &widget);
    };
    if (!clip)
        return;
    if (holds(clip))
        out.push_back(ClipKey(clip.get()));
    for (int i = 0; i < clip->GetChildCount(); ++i) {
        const Brio::ClipPtr child = clip->GetChild(i);
        ClipsHolding(child, widget, out);
        // An invisible button laid over pictures drawn just before it at its place (a board's
        // cell: its base and its piece, then the button) shows as them.
        if (widget.mVisible || !holds(child))
            continue;
        // Goes back from the clip just before the button and ends at the first one that is null or
        // lies elsewhere. With the children base, piece and button at one place both pictures are
        // added, while the neighbouring cell before them is not.
        for (int j = i - 1; j >= 0; --j) {
            const Brio::ClipPtr picture = clip->GetChild(j);
            if (!picture || picture->GetPosition().x != child->GetPosition().x ||
                picture->GetPosition().y != child->GetPosition().y)
                break;
            out.push_back(ClipKey(picture.get()));
        }
    }
}

// Draws the present state once more outside the main loop, with an owner number kept for each
// pixel, and copies numbers and colours into the mSight members. No pass runs and the clock stands
// still. See and DescribeOwner read these copies, so this has to be called before them.
void PlayDriver::LookAtFrame()
{
    platform::RenderDevice* device = Device();
    const auto zoom = Brio::System::GetZoomManager();
    if (!device || !zoom)
        Fail("the frame a player sees cannot be looked at: the game draws without the software renderer");
    const Brio::ZoomRect& view = zoom->GetViewport();
    mSightX = static_cast<int>(view.x);
    mSightY = static_cast<int>(view.y);
    // A negative size counts as 0, which keeps the buffers' sizes valid; reading is then left out
    // and the look fails.
    mSightWidth = std::max(static_cast<int>(view.width), 0);
    mSightHeight = std::max(static_cast<int>(view.height), 0);
    // Made once and kept for later looks. The callback tells the device the number under which the
    // next pixels are drawn, and asks for the device each time.
    if (!mDrawOwners)
        mDrawOwners = std::make_unique<Brio::DrawOwners>([](std::uint32_t entry) {
            if (platform::RenderDevice* d = Device())
                d->SetDrawOwner(entry);
        });
    Brio::GameApp& app = App();
    // As in Pass, loads end first, so that none is at work while the screens are drawn.
    app.WaitForLoadingThread();
    if (Brio::gLoaderBusy)
        Brio::WaitForLoaderIdle();
    // The state the last frame drew, drawn once more with its pixels, each marked with what
    // shows there. A frame draws the screens that changed; this one draws them all.
    device->SetPixelsSkipped(false);
    // Switched on for this one draw and off again below. The numbers of an earlier look are
    // forgotten before new ones are given out.
    device->SetOwnersKept(true);
    mDrawOwners->Forget();
    Brio::DrawOwners::Install(mDrawOwners.get());
    // Takes the owners out also when drawing throws. On the normal path they are out before the
    // pixels are read, and setting null once more changes nothing.
    struct Uninstall {
        ~Uninstall() { Brio::DrawOwners::Install(nullptr); }
    } uninstall;
    for (Brio::Widget* screen : app.GetWidgetManager()->GetChildren())
        if (screen->mVisible)
            screen->MarkDirty();
    app.Draw();
    Brio::DrawOwners::Install(nullptr);
    // 0 is the number of a pixel on which nothing was drawn.
    mSightOwners.assign(static_cast<std::size_t>(mSightWidth) * static_cast<std::size_t>(mSightHeight), 0u);
    const bool read = mSightWidth > 0 && mSightHeight > 0 &&
                      device->ReadOwners(mSightX, mSightY, mSightWidth, mSightHeight, mSightOwners.data());
    mSightPixels.resize(mSightOwners.size());
    // The colours serve the picture See writes when it fails. If they cannot be read the look
    // still counts, while owners that cannot be read are a failure.
    if (read && !device->ReadBackBuffer(mSightX, mSightY, mSightWidth, mSightHeight, mSightPixels.data()))
        mSightPixels.clear();
    // Comes before the test of read, so that the device no longer keeps owners when Fail throws.
    device->SetOwnersKept(false);
    if (!read)
        Fail("the frame a player sees cannot be looked at: its owners cannot be read");
}

// Says in words what an owner number stands for: the thing itself, then the screen it was drawn
// in, as in "the clip _root.Door of Hall". It holds for the numbers of the last LookAtFrame while
// the things drawn still live, as entries carry plain pointers.
std::string PlayDriver::DescribeOwner(std::uint32_t entry) const
{
    if (entry == 0)
        return "nothing";
    const Brio::DrawOwners& owners = *mDrawOwners;
    const auto describe = [&](const Brio::DrawOwners::Entry& e) -> std::string {
        switch (e.kind) {
        case Brio::DrawOwners::Kind::Clip: {
            // The void pointer goes back to the type ClipKey gave it; the entry's kind tells which
            // cast fits.
            const auto* clip = static_cast<const Brio::Clip*>(e.drawable);
            Brio::GamesBase* game = AsGame(TopScreen());
            const Brio::Scene* hud = HudScene(game);
            const bool inHud = hud && clip->GetScene().get() == hud;
            return "the clip " + clip->GetFullName() + (inHud ? " (HUD)" : "");
        }
        case Brio::DrawOwners::Kind::Widget: {
            const auto* container = static_cast<const Brio::WidgetContainer*>(e.drawable);
            const auto* widget = dynamic_cast<const Brio::Widget*>(container);
            if (!widget)
                return "the widget manager";
            // App() fails for a game that has ended, so the screens are asked for while it runs.
            if (IsRunning()) {
                const auto& screens = App().GetScreens();
                if (std::any_of(screens.begin(), screens.end(), [&](const auto& s) { return s.get() == widget; }))
                    return "the screen " + ScreenName(*widget);
            }
            std::string name = "the widget " + TypeName(widget, typeid(*widget));
            if (const auto* button = dynamic_cast<const Brio::ButtonWidget*>(widget))
                name += " (id " + std::to_string(button->GetId()) + ")";
            return name;
        }
        case Brio::DrawOwners::Kind::Object:
            return "the object " + static_cast<const Brio::BaseObject*>(e.drawable)->GetName();
        }
        return std::string();
    };
    std::string text = describe(owners.Get(entry));
    // The screen it belongs to: the outermost widget it draws within.
    std::uint32_t outer = 0;
    // Each entry knows the one it was drawn within. Going up until 0, the last widget met is the
    // outermost.
    for (std::uint32_t at = entry; at; at = owners.Get(at).parent)
        if (owners.Get(at).kind == Brio::DrawOwners::Kind::Widget)
            outer = at;
    // Left out when the entry is that outermost widget itself, which would read "the screen Hall
    // of Hall".
    if (outer && outer != entry) {
        const auto* widget = dynamic_cast<const Brio::Widget*>(static_cast<const Brio::WidgetContainer*>(owners.Get(outer).drawable));
        if (widget)
            text += " of " + ScreenName(*widget);
    }
    return text;
}

// Answers whether a player could see the thing now, and a hidden one gives false without a failure
// from See. A thing that does not exist, or whose widget cannot be clicked, still fails in
// Resolve.
bool PlayDriver::Sees(const Aim& aim)
{
    RequireRunning("look");
    Target target = Resolve(aim);
    LookAtFrame();
    return See(target, false);
}

// Works out for each owner number whether it shows the target, then looks for a place where the
// target is plainly visible: its own points in their order, else the nearest other one. The place
// found goes into target.window, which the click then uses. Without one the answer is false, or
// with required a failure that says what is there.
bool PlayDriver::See(Target& target, bool required) const
{
    const Brio::DrawOwners& owners = *mDrawOwners;
    const std::uint32_t count = owners.Count();
    // Whether each entry shows the target: it is one of its drawables, or draws within one.
    std::vector<char> shows(static_cast<std::size_t>(count) + 1, 0);
    // Whether each entry is the own drawing of target.ownScreen: within it, in no other widget
    // and not in the HUD's scene.
    std::vector<char> own(static_cast<std::size_t>(count) + 1, 0);
    // Relies on a parent having a lower number than what is drawn within it, so that shows and own
    // are settled for the parent when the child's turn comes. Index 0, nothing drawn, stays 0 in
    // both.
    for (std::uint32_t e = 1; e <= count; ++e) {
        const Brio::DrawOwners::Entry& entry = owners.Get(e);
        // A widget's entry counts when it is the screen itself, which cuts off the widgets inside
        // it together with their clips. Other entries take the value of their parent, except the
        // HUD's root, whose 0 passes down to all beneath it.
        if (target.ownScreen)
            own[e] = entry.kind == Brio::DrawOwners::Kind::Widget
                         ? entry.drawable == target.ownScreen
                         : own[entry.parent] && entry.drawable != target.hudRoot;
        // Drawing within something that shows the target shows it as well. The last test also
        // finds a clip that holds the widget but lies in neither of the two scenes Resolve
        // searched.
        shows[e] = shows[entry.parent] || own[e] ||
                   std::find(target.shows.begin(), target.shows.end(), entry.drawable) != target.shows.end() ||
                   (target.widget && entry.kind == Brio::DrawOwners::Kind::Clip &&
                    HoldsWidget(*static_cast<const Brio::Clip*>(entry.drawable), *target.widget));
    }
    const auto inside = [&](int x, int y) {
        return x >= mSightX && y >= mSightY && x < mSightX + mSightWidth && y < mSightY + mSightHeight;
    };
    // Row by row: in a view at (0, 0) that is 800 wide, the pixel (5, 2) is element 1605. Callers
    // make sure first that the pixel is inside the view.
    const auto ownerAt = [&](int x, int y) {
        return mSightOwners[static_cast<std::size_t>(y - mSightY) * mSightWidth + static_cast<std::size_t>(x - mSightX)];
    };
    const auto at = [](const Brio::BrioVector2& p) {
        return std::make_pair(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    };
    // A bare point only has to lie on the screen.
    if (target.shows.empty()) {
        const auto [x, y] = at(target.window);
        if (!inside(x, y) && required)
            Fail(target.what + " lies outside the screen (" + std::to_string(mSightX) + ", " + std::to_string(mSightY) +
                 ", " + std::to_string(mSightWidth) + " x " + std::to_string(mSightHeight) + ")");
        return inside(x, y);
    }
    // All 7 x 7 pixels around the point have to show the target. Pixels outside the view count
    // against it, so a point less than 3 pixels from the edge fails.
    const auto seen = [&](int x, int y) {
        for (int dy = -kSeenRadius; dy <= kSeenRadius; ++dy)
            for (int dx = -kSeenRadius; dx <= kSeenRadius; ++dx)
                if (!inside(x + dx, y + dy) || !shows[ownerAt(x + dx, y + dy)])
                    return false;
        return true;
    };
    // The points come best first, so the first visible one is taken, even if another shows more of
    // the target.
    for (const Brio::BrioVector2& point : target.points) {
        const auto [x, y] = at(point);
        if (seen(x, y)) {
            target.window = point;
            return true;
        }
    }

    // Another point of it that a player sees, the nearest to the first: within its widget (where
    // the widget's hit test takes it), else anywhere on the screen.
    const auto zoom = Brio::System::GetZoomManager();
    int left = mSightX, top = mSightY, right = mSightX + mSightWidth, bottom = mSightY + mSightHeight;
    Brio::Point origin;
    if (target.widget && zoom) {
        // Narrows the search to the widget's rectangle in window pixels, cut to the view. The
        // origin is kept for the hit test further down, which needs local coordinates.
        origin = target.widget->GetAbsPos();
        const auto toWindow = [&](float x, float y) {
            return target.gui ? zoom->GuiToWindow(x, y) : zoom->GameToWindow(x, y);
        };
        const Brio::BrioVector2 a = toWindow(static_cast<float>(origin.mX), static_cast<float>(origin.mY));
        const Brio::BrioVector2 b = toWindow(static_cast<float>(origin.mX + target.widget->mWidth),
                                             static_cast<float>(origin.mY + target.widget->mHeight));
        // The smaller and the larger of the two corners hold whichever way the conversion turns
        // them; floor and ceil take in pixels the edge cuts through.
        left = std::max(left, static_cast<int>(std::floor(std::min(a.x, b.x))));
        top = std::max(top, static_cast<int>(std::floor(std::min(a.y, b.y))));
        right = std::min(right, static_cast<int>(std::ceil(std::max(a.x, b.x))));
        bottom = std::min(bottom, static_cast<int>(std::ceil(std::max(a.y, b.y))));
    }
    const auto [firstX, firstY] = at(target.window);
    bool found = false;
    long long best = 0;
    if (left < right && top < bottom) {
        // Pixels that show it, then those whose rows and then columns around show it too.
        const int w = right - left, h = bottom - top;
        // For each pixel, how many in a row from it to the right show the target, counted from the
        // right edge: a row that shows as 0 1 1 1 0 gives 0 3 2 1 0. A square can then be tested
        // with one look for each row.
        std::vector<int> run(static_cast<std::size_t>(w) * h, 0);
        for (int y = top; y < bottom; ++y) {
            int length = 0;
            for (int x = right - 1; x >= left; --x) {
                length = shows[ownerAt(x, y)] ? length + 1 : 0;
                run[static_cast<std::size_t>(y - top) * w + (x - left)] = length;
            }
        }
        // A square of side pixels at (x - r, y) shows it where side rows from y down each have
        // side pixels from x - r on that show it; its centre is (x, y + r).
        const int side = 2 * kSeenRadius + 1;
        // With left at 100 the first x is 103, whose square starts in column 100. The rows are
        // taken from the bottom up, so that column holds how many rows from y down are wide
        // enough.
        for (int x = left + kSeenRadius; x + kSeenRadius < right; ++x) {
            int column = 0;
            for (int y = bottom - 1; y >= top; --y) {
                column = run[static_cast<std::size_t>(y - top) * w + (x - kSeenRadius - left)] >= side ? column + 1 : 0;
                if (column < side)
                    continue;
                const int cy = y + kSeenRadius;
                // Squares of distances order the points as the distances would, without a root;
                // they are computed in long long so that they do not overflow an int.
                const long long d = static_cast<long long>(x - firstX) * (x - firstX) +
                                    static_cast<long long>(cy - firstY) * (cy - firstY);
                // This cheap test comes before the widget's hit test, which is then asked just for
                // points nearer than the best so far.
                if (found && d >= best)
                    continue;
                if (target.widget && zoom) {
                    const Brio::BrioVector2 p = target.gui ? zoom->WindowToGui(static_cast<float>(x), static_cast<float>(cy))
                                                           : zoom->WindowToGame(static_cast<float>(x), static_cast<float>(cy));
                    // Rounded down and not cut: with the origin at 0, -0.5 becomes -1 and is
                    // refused, where a cast would make it 0 and take it.
                    const int lx = static_cast<int>(std::floor(p.x)) - origin.mX;
                    const int ly = static_cast<int>(std::floor(p.y)) - origin.mY;
                    if (lx < 0 || ly < 0 || lx >= target.widget->mWidth || ly >= target.widget->mHeight ||
                        !target.widget->IsPointVisible(lx, ly))
                        continue;
                }
                found = true;
                best = d;
                target.window = Brio::BrioVector2(static_cast<float>(x), static_cast<float>(cy));
            }
        }
    }
    if (found || !required)
        return found;
    std::string why;
    // Outside the view comes first, as ownerAt has no value to give there. Then the owner of the
    // pixel tells a sliver, an empty place and a cover apart.
    if (!inside(firstX, firstY))
        why = "it lies outside the screen";
    else if (const std::uint32_t owner = ownerAt(firstX, firstY); shows[owner])
        why = "only a sliver of it shows";
    else if (owner == 0)
        why = "nothing is drawn there";
    else
        why = DescribeOwner(owner) + " lies over it";
    // The frame the player saw, for people to look at.
    const std::filesystem::path picture = GalleryFolder() / "unseen" / (PictureFileName(target.what) + ".png");
    // The path is added when the picture could be written, so the message does not point to a file
    // that is not there.
    if (WritePng(picture, mSightPixels, mSightWidth))
        why += " (the frame: " + picture.string() + ")";
    Fail(target.what + " on " + (TopScreen() ? ScreenName(*TopScreen()) : std::string("(no screen)")) +
         " cannot be seen at (" + std::to_string(firstX) + ", " + std::to_string(firstY) + "): " + why);
}

// The steps before an input: find the thing, draw the frame, choose a visible point. A failure in
// any of them comes before the pointer has moved.
void PlayDriver::MouseAction(const Aim& aim, int button, const char* verb)
{
    RequireRunning(verb);
    Target target = Resolve(aim);
    LookAtFrame();
    See(target);
    MouseAction(target, button, verb);
}

// Names what would take a click, for CheckTaker's failure. It adds the rectangle and "not drawn",
// since the taker may be something that does not show in the picture.
std::string PlayDriver::DescribeWidget(const Brio::Widget& widget) const
{
    if (IsRunning()) {
        const auto& screens = App().GetScreens();
        if (std::any_of(screens.begin(), screens.end(), [&](const auto& s) { return s.get() == &widget; }))
            return "the screen " + ScreenName(widget);
    }
    std::string name = "the widget " + TypeName(&widget, typeid(widget));
    if (const auto* button = dynamic_cast<const Brio::ButtonWidget*>(&widget))
        name += " (id " + std::to_string(button->GetId()) + ")";
    const Brio::Point at = widget.GetAbsPos();
    name += " at (" + std::to_string(at.mX) + ", " + std::to_string(at.mY) + ", " + std::to_string(widget.mWidth) +
            " x " + std::to_string(widget.mHeight) + ")";
    if (!widget.mVisible)
        name += ", not drawn";
    // The screen it lies in, when it is not one of the manager's own.
    const Brio::Widget* outer = nullptr;
    for (const Brio::WidgetContainer* at = widget.GetParent(); at; at = at->GetParent())
        if (const auto* w = dynamic_cast<const Brio::Widget*>(at))
            outer = w;
    if (outer)
        name += " of " + ScreenName(*outer);
    return name;
}

// Asks the widget manager who would take a click under the pointer, and fails unless it is the
// target's widget, something inside it or a namesake's button. It reads the manager's last mouse
// position, so the pointer has to be moved and a pass run before it; x and y serve the message.
void PlayDriver::CheckTaker(const Target& target, int x, int y) const
{
    // A bare point is the script's own: whatever is there takes it.
    if (target.shows.empty())
        return;
    Brio::WidgetManager& manager = *App().GetWidgetManager();
    // An item held rides on the pointer: its button takes the click and the game uses it on what
    // lies under it, which is what is asked here.
    Brio::Widget* held = nullptr;
    if (const auto* game = dynamic_cast<const Brio::TakeUseGamesBase*>(TopScreen()))
        if (game->GetHeldItem() && game->GetHeldItem()->GetButton())
            held = game->GetHeldItem()->GetButton().get();
    // The held item's button is taken out of the hit test for one question and then gets its
    // former value back, so one that took no mouse before takes none after.
    const bool heldTakesMouse = held && held->mMouseVisible;
    if (held)
        held->mMouseVisible = false;
    Brio::Widget* taker = manager.GetWidgetAt(manager.GetLastMouseX(), manager.GetLastMouseY(), nullptr, nullptr);
    if (held)
        held->mMouseVisible = heldTakesMouse;
    // The target's widget takes it, or a widget inside it; a target without a widget of its own
    // (a clip, an object the screen hit-tests) is clicked through the screen on top.
    const Brio::Widget* owner = target.widget ? target.widget : TopScreen();
    for (const Brio::WidgetContainer* at = taker; at; at = at->GetParent())
        if (at == owner)
            return;
    // Another scene object of the same name (one of three boards) is the thing named all the same.
    if (taker && !target.objectName.empty())
        for (int id = 0; id < Brio::kObjectTableSize; ++id)
            if (const Brio::BaseObject* object = Brio::GetBaseObject(id))
                if (object->GetName() == target.objectName && object->GetButton().get() == taker)
                    return;
    Fail(target.what + " on " + (TopScreen() ? ScreenName(*TopScreen()) : std::string("(no screen)")) +
         " does not take a click at (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
         (taker ? DescribeWidget(*taker) + " takes it" : std::string("nothing takes it")));
}

// Move, press and release each get a pass, so the game meets them in separate frames. The game may
// end in any of these passes, hence the tests of mEnded before its window or screens are used
// again.
void PlayDriver::MouseAction(const Target& target, int button, const char* verb)
{
    const int x = static_cast<int>(std::lround(target.window.x));
    const int y = static_cast<int>(std::lround(target.window.y));
    Note(std::string(verb) + " " + target.what + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    MovePointer(x, y);
    Step();
    if (mEnded)
        return;
    CheckTaker(target, x, y);
    // A negative button means a hover: the pointer has moved and the taker has been checked, but
    // nothing is pressed and the observer is not told of an input.
    if (button < 0)
        return;
    Send(static_cast<int>(platform::EventKind::ButtonDown), x, y, button);
    Step();
    if (mEnded)
        return;
    Send(static_cast<int>(platform::EventKind::ButtonUp), x, y, button);
    Step();
    NotifyObserver(verb);
}

void PlayDriver::Hover(const Aim& aim)
{
    MouseAction(aim, -1, "hover");
}

void PlayDriver::Click(const Aim& aim)
{
    // 0 is the main button, 1 in RightClick the other one, and -1 in Hover none.
    MouseAction(aim, 0, "click");
}

void PlayDriver::RightClick(const Aim& aim)
{
    MouseAction(aim, 1, "right-click");
}

// Both ends are resolved and have to be visible in one drawn frame before anything is pressed. Who
// takes the click is checked at the start; the end is checked for being seen.
void PlayDriver::Drag(const Aim& from, const Aim& to)
{
    RequireRunning("drag");
    Target start = Resolve(from);
    Target end = Resolve(to);
    LookAtFrame();
    See(start);
    See(end);
    Note("drag " + start.what + " to " + end.what);
    const auto at = [](float v) { return static_cast<int>(std::lround(v)); };
    MovePointer(at(start.window.x), at(start.window.y));
    Step();
    if (mEnded)
        return;
    CheckTaker(start, at(start.window.x), at(start.window.y));
    Send(static_cast<int>(platform::EventKind::ButtonDown), at(start.window.x), at(start.window.y), 0);
    Step();
    // The way is cut into six equal parts with a pass for each: from x 100 to 160 the pointer
    // stops at 110, 120 and so on. The last part has t = 1 and lands on the end, where the button
    // is let go.
    for (int i = 1; i <= kDragFrames && !mEnded; ++i) {
        const float t = static_cast<float>(i) / kDragFrames;
        MovePointer(at(start.window.x + (end.window.x - start.window.x) * t),
                    at(start.window.y + (end.window.y - start.window.y) * t));
        Step();
    }
    if (mEnded)
        return;
    Send(static_cast<int>(platform::EventKind::ButtonUp), at(end.window.x), at(end.window.y), 0);
    Step();
    NotifyObserver("drag");
}

// Goes without See and CheckTaker, so the target need not be visible, and the observer is not
// told. The sign of notches is passed on as it is.
void PlayDriver::Wheel(const Aim& aim, int notches)
{
    RequireRunning("wheel");
    const Target target = Resolve(aim);
    const int x = static_cast<int>(std::lround(target.window.x));
    const int y = static_cast<int>(std::lround(target.window.y));
    Note("wheel " + std::to_string(notches) + " over " + target.what + " at (" + std::to_string(x) + ", " +
         std::to_string(y) + ")");
    // The pointer gets there with a pass of its own; the wheel event follows in the next.
    MovePointer(x, y);
    Step();
    if (mEnded)
        return;
    platform::Event event;
    event.kind = platform::EventKind::Wheel;
    event.x = x;
    event.y = y;
    event.wheel = notches;
    if (!platform::PushEvent(event, mSystem->Loop()->GetWindow()->Id()))
        Fail("the window system refused an event");
    Step();
}

// Down and up are sent in two frames. A code for which SDL has no key fails before either is sent.
// The up event is the same object with its kind changed, so it carries the same key and modifiers.
void PlayDriver::PressKey(int key, bool ctrl, bool alt)
{
    RequireRunning("press key");
    Note("key " + std::to_string(key) + (ctrl ? " with Ctrl" : "") + (alt ? " with Alt" : ""));
    platform::Event event;
    event.kind = platform::EventKind::KeyDown;
    event.key = key;
    event.ctrl = ctrl;
    event.alt = alt;
    const std::uint32_t window = mSystem->Loop()->GetWindow()->Id();
    if (platform::SdlKeyFromKeyCode(key) == 0 || !platform::PushEvent(event, window))
        Fail("no key has the code " + std::to_string(key));
    Step();
    if (mEnded)
        return;
    event.kind = platform::EventKind::KeyUp;
    platform::PushEvent(event, window);
    Step();
    NotifyObserver("key");
}

// Sends the whole text as one input event without key presses, so code that waits for a key going
// down hears nothing. TypeKeys sends both.
void PlayDriver::TypeText(const std::string& utf8)
{
    RequireRunning("type");
    Note("type \"" + utf8 + "\"");
    platform::Event event;
    event.kind = platform::EventKind::Text;
    event.text = utf8;
    if (!platform::PushEvent(event, mSystem->Loop()->GetWindow()->Id()))
        Fail("the window system refused the text");
    Step();
}

// Queues down, text and up for each character and runs one pass for all of them, where PressKey
// gives the two key events a frame each.
void PlayDriver::TypeKeys(const std::string& ascii)
{
    RequireRunning("type keys");
    Note("type keys \"" + ascii + "\"");
    const std::uint32_t window = mSystem->Loop()->GetWindow()->Id();
    for (const char c : ascii) {
        // A letter's key code is that of its capital, so "a" and "A" press the same key. The text
        // event carries the character as written, and no Shift is sent.
        const int key = std::toupper(static_cast<unsigned char>(c));
        platform::Event event;
        event.key = key;
        event.kind = platform::EventKind::KeyDown;
        // Takes letters, digits and the blank. Another character fails when its turn comes, with
        // the ones before it already queued.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ')
            Fail(std::string("type keys: no key types \"") + c + "\"");
        if (platform::SdlKeyFromKeyCode(key) == 0 || !platform::PushEvent(event, window))
            Fail("no key has the code " + std::to_string(key));
        platform::Event text;
        text.kind = platform::EventKind::Text;
        text.text = std::string(1, c);
        platform::PushEvent(text, window);
        event.kind = platform::EventKind::KeyUp;
        platform::PushEvent(event, window);
    }
    Step();
    NotifyObserver("key");
}

// A request and one pass. Whether and when the game ends is left to the game; WaitForEnd waits for
// it.
void PlayDriver::CloseWindow()
{
    RequireRunning("close the window");
    Note("close the window");
    Send(static_cast<int>(platform::EventKind::CloseRequest), 0, 0);
    Step();
}

// Finds the place by its group's name, clicks the first item there and makes sure that something
// is held afterwards. The same name given to Click would choose a reachable object lying in the
// scene before one in the inventory.
void PlayDriver::PickItem(const std::string& itemName)
{
    RequireRunning("pick item");
    Brio::Widget* top = TopScreen();
    auto* game = dynamic_cast<Brio::TakeUseGamesBase*>(top);
    const std::string topName = top ? ScreenName(*top) : std::string("(no screen)");
    if (!game || !game->GetInventory())
        Fail("pick item " + itemName + ": " + topName + " has no inventory");
    const Brio::Inventory& inventory = *game->GetInventory();
    // The group names met so far, for the failure's text; the item in the hand is not meant.
    std::vector<std::string> held;
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place) {
        const Brio::Inventory::sGroup& group = inventory.GetGroup(place);
        if (group.items.empty())
            continue;
        held.push_back(group.name);
        if (group.name != itemName)
            continue;
        // The first item of the place, where it shows.
        const auto zoom = Brio::System::GetZoomManager();
        const auto fromGui = [&](const Brio::BrioVector2& p) { return zoom ? zoom->GuiToWindow(p) : p; };
        Target target;
        target.what = "the item " + itemName;
        target.gui = true;
        target.shows.push_back(static_cast<const Brio::BaseObject*>(group.items.front().get()));
        const std::shared_ptr<Brio::ButtonEx>& button = group.items.front()->GetButton();
        // The points are converted from the GUI layer below, so a button that is not on that layer
        // is not used.
        if (button && button->GetManager() && OnGuiLayer(*button)) {
            for (const Brio::BrioVector2& point : HitPoints(*button))
                target.points.push_back(fromGui(point));
            target.widget = button.get();
            target.shows.push_back(WidgetKey(*button));
        }
        // Without a button that takes clicks, the middle of the place is aimed at.
        if (target.points.empty())
            target.points.push_back(fromGui(inventory.GetPlaceCenter(place)));
        target.window = target.points.front();
        LookAtFrame();
        See(target);
        MouseAction(target, 0, "click");
        // mEnded is tested first, as the screen must not be asked once the click has ended the
        // game.
        if (!mEnded && !game->GetHeldItem())
            Fail("pick item " + itemName + ": the click on its place left nothing held");
        return;
    }
    Fail("no item \"" + itemName + "\" in the inventory of " + topName + "; items there: " + Join(held));
}

// An ordinary click, since the item rides on the pointer and CheckTaker looks past its button. The
// test before it turns a forgotten PickItem into a clear failure, where the click alone would act
// with an empty hand.
void PlayDriver::UseHeldItemOn(const Aim& aim)
{
    RequireRunning("use the held item");
    auto* game = dynamic_cast<Brio::TakeUseGamesBase*>(TopScreen());
    if (!game || !game->GetHeldItem())
        Fail("use the held item on " + aim.Describe() + ": no item is held");
    Click(aim);
}

void PlayDriver::SkipMinigame(float timeout)
{
    static const char* const kButton = "_root.MinigameEndButt.ButtonClip.Button";
    static constexpr float kEndButtonSettle = 1.0f;
    Note("skip the minigame");
    // Looks the button up at each question, as the HUD and its clip may appear while the wait
    // runs. Without a HUD, clip or widget the answer is false and the wait goes on.
    const auto shown = [this] {
        Brio::Scene* hud = HudScene(AsGame(TopScreen()));
        const Brio::ClipPtr clip = hud ? hud->GetClip(kButton) : Brio::ClipPtr();
        const auto controller =
            clip ? boost::dynamic_pointer_cast<Brio::TWidgetControler>(clip->GetContent()) : nullptr;
        return controller && controller->GetWidget() && Clickable(*controller->GetWidget());
    };
    WaitUntil(shown, std::string("the HUD's finish/skip button ") + kButton, timeout);
    // It slides in and settles.
    Run(kEndButtonSettle);
    // The path is resolved after the wait, so the click aims at where the button stands then.
    Click(kButton);
}

void PlayDriver::SolveMinigame(float timeout)
{
    RequireRunning("solve the minigame");
    Brio::Widget* top = TopScreen();
    // A cast across from the widget to the solver's interface; null when the screen on top does
    // not offer one, or when there is no screen.
    auto* solution = dynamic_cast<Brio::IMinigameSolution*>(top);
    if (!solution)
        Fail("solve the minigame: " + (top ? ScreenName(*top) : std::string("(no screen)")) + " has no solver");
    SolveMinigame(*solution, timeout);
}

// Plays a solver's moves through real input, and asks it for more after each batch until it gives
// none or the screen is no longer on top. planned need not be the screen itself, but has to live
// as long as the screen stays on top.
void PlayDriver::SolveMinigame(const Brio::IMinigameSolution& planned, float timeout)
{
    RequireRunning("solve the minigame");
    Brio::Widget* top = TopScreen();
    if (!top)
        Fail("solve the minigame: no screen");
    const Brio::IMinigameSolution* solution = &planned;
    const std::string name = ScreenName(*top);
    Note("solve " + name);
    // Compares addresses and does not look into the screen. The solver and the game are used after
    // this test has passed, since either may be gone once the screen is closed.
    const auto stillTop = [this, top] { return !mEnded && TopScreen() == top; };
    // An id of 0 or more wins, then a name that is not empty; the point is what is left.
    const auto aimOf = [](const Brio::sMinigameAim& aim) {
        if (aim.widgetId >= 0)
            return Aim(aim.widgetId);
        if (!aim.name.empty())
            return Aim(aim.name);
        return Aim::At(aim.x, aim.y);
    };
    // A player moves once the board has come out of the screen's black.
    Brio::GamesBase* const game = AsGame(top);
    WaitUntil([&] { return !stillTop() || !game || !game->IsOverlayFading(); }, name + " revealed", timeout);
    int played = 0;
    while (stillTop()) {
        // The screen going away ends the wait too. Otherwise a minigame that closes itself would
        // be asked when it is gone.
        WaitUntil([&] { return !stillTop() || solution->IsReadyForMove(); }, name + " ready for a move", timeout);
        if (!stillTop())
            return;
        const std::vector<Brio::sMinigameMove> moves = solution->GetSolution();
        // An empty list ends the play without a failure: the solver has nothing more to give.
        // Whether the minigame counts as solved is for the test to check.
        if (moves.empty())
            return;
        for (const Brio::sMinigameMove& move : moves) {
            // Counted over all batches, so a solver whose moves lead nowhere ends in a failure
            // after 5000 and not in an endless loop.
            if (++played > kMostSolverMoves)
                Fail("solve " + name + ": its solver gave more than " + std::to_string(kMostSolverMoves) + " moves");
            WaitUntil([&] { return !stillTop() || solution->IsReadyForMove(); }, name + " ready for a move", timeout);
            if (!stillTop())
                return;
            // A text that came up since the last move would take the next click in place of the
            // board. Closing it runs passes, hence the test of the screen after it.
            CloseCatchingText();
            if (!stillTop())
                return;
            switch (move.kind) {
            case Brio::sMinigameMove::kClick: Click(aimOf(move.at)); break;
            case Brio::sMinigameMove::kRightClick: RightClick(aimOf(move.at)); break;
            case Brio::sMinigameMove::kDrag: Drag(aimOf(move.at), aimOf(move.to)); break;
            }
        }
    }
}

// Closes a message, tutorial or trophy with a click in the middle, provided that an undrawn widget
// as large as the screen takes clicks there. A text that lets clicks through is left alone, as the
// click would then reach the board.
void PlayDriver::CloseCatchingText()
{
    Brio::GamesBase* game = AsGame(TopScreen());
    if (!game)
        return;
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(game->GetHud().get());
    // The top screen is compared first, so that game is not asked once another screen has come on
    // top.
    const auto covered = [&] {
        return TopScreen() == game &&
               (game->IsMessageVisible() || game->IsTutorialVisible() || (hud && hud->IsTrophyShown()));
    };
    if (!covered())
        return;
    // A trophy's pop-up takes its closing click once it has stood its least time.
    if (hud && hud->IsTrophyShown())
        WaitUntil([&] { return !covered() || !hud->IsTrophyShown() || hud->GetTrophyMinTime() <= 0.0f; },
                  "the trophy pop-up's least time", 10.0f);
    // The text or pop-up may have gone by itself during the wait; a click now would hit the board.
    if (!covered())
        return;
    Brio::WidgetManager& manager = *App().GetWidgetManager();
    const int cx = App().GetWidth() / 2;
    const int cy = App().GetHeight() / 2;
    const Brio::Widget* taker = manager.GetWidgetAt(cx, cy, nullptr, nullptr);
    // A click catcher: drawn nowhere, over the whole screen.
    if (!taker || taker->mVisible || taker->mWidth < App().GetWidth() || taker->mHeight < App().GetHeight())
        return;
    Note("close what takes every click");
    Click(Aim::At(static_cast<float>(cx), static_cast<float>(cy)));
    // The next move must meet a free board, so the method returns when the text has gone and fails
    // if it still stands after 5 s of game time.
    WaitUntil([&] { return !covered(); }, "the text or pop-up closed", 5.0f);
}

// Hands the screen over and runs no pass, so a script goes on with a wait for the screen. The name
// is noted first, as the pointer is moved away in the call.
void PlayDriver::PushScreen(std::shared_ptr<Brio::Widget> screen, bool replace)
{
    RequireRunning("push a screen");
    Note("push " + (screen ? ScreenName(*screen) : std::string("(none)")) + " (test only)");
    App().PushScreenDeferred(std::move(screen), replace);
}

// --- observations -------------------------------------------------------------------------------

Brio::Widget* PlayDriver::TopScreen() const
{
    // Null before the start and after the end, so conditions in a wait can ask it at any time.
    return IsRunning() ? mSystem->App()->GetTopScreen() : nullptr;
}

std::vector<std::string> PlayDriver::ScreenNames() const
{
    std::vector<std::string> names;
    if (IsRunning())
        for (const auto& screen : mSystem->App()->GetScreens())
            names.push_back(ScreenName(*screen));
    return names;
}

// A game screen gives the name it reports itself. Another widget gives its full type name with the
// namespace, which is why ScreenOnTop also compares the part after the last "::".
std::string PlayDriver::ScreenName(const Brio::Widget& screen)
{
    if (const auto* game = dynamic_cast<const Brio::GamesBase*>(&screen))
        return game->GetClassName();
    const char* mangled = typeid(screen).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::vector<std::uint64_t> PlayDriver::ChecksumsSince(int frame) const
{
    // frame is a frame count taken earlier. A count equal to the present one gives an empty list,
    // as nothing was read back since, and a number out of range does too.
    if (frame < 0 || frame > GetFrameCount())
        return {};
    return std::vector<std::uint64_t>(mChecksums.begin() + frame, mChecksums.end());
}

} // namespace BrioTest
