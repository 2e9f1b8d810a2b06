/*
 * Carries the application from start to end: command line and settings, the timed step and drawing
 * of each frame, sound volumes, the loading thread and the localized texts. Init reads the
 * settings, hands the volumes to the sound services and may start the loading thread; after that
 * UpdateFrame turns the clock into a step for Update, and DrawFrame draws and then deletes the
 * deferred objects. The main thread and the loading thread meet in a few flags: loading started,
 * in progress, done or aborted, and quit requested. Shutdown waits for background loading before
 * it releases the resource and widget managers, so later calls must expect both to be null.
 */
#include "framework/core/BrioAppBase.h"

#include "framework/core/Buffer.h"
#include "framework/core/LookupObserver.h"
#include "framework/core/OSServices.h"
#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"
#include "framework/core/CritSect.h"
#include "framework/core/MemoryTracker.h"
#include "framework/core/Profiler.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/core/WideText.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Renderer.h"
#include "framework/input/BrioAppInputListener.h"
#include "framework/input/InputManager.h"
#include "framework/input/WidgManInputListener.h"
#include "framework/input/ZoomManager.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/resources/PakInterface.h"
#include "framework/resources/PropertiesParser.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/CommandLine.h"
#include "platform/Signals.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace Brio {

// The constructor sets it, and the destructor clears it only while it still points to the dying
// object.
BrioAppBase* gApp = nullptr;
// A second share of the registry's manager. Shutdown has to drop it, or the manager would outlive
// the registry's own release of it.
std::shared_ptr<ResourceManager> gResourceManager;
// Seconds of play, the sum of the frames' steps after the limit of kLongestStep but before the
// time scale: slow motion does not slow what is timed by it.
float gGameTime = 0.0f;
namespace {
// A program's game clock starts at 0.
const ProgramStateReset gGameTimeReset([] { gGameTime = 0.0f; });
} // namespace
std::string gCmdLineCutscene;
// Kept apart from the name, because the switch may be given with nothing behind it.
bool gCmdLineCutsceneGiven = false;
bool gCmdLineHOSceneGiven = false;

namespace {

// Clears a flag when the scope ends, whichever way it ends.
class ClearOnExit {
public:
    // Holds a reference, so the flag must outlive the scope.
    explicit ClearOnExit(std::atomic<bool>& flag) : mFlag(flag) {}
    ~ClearOnExit() { mFlag = false; }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    std::atomic<bool>& mFlag;
};

// A volume factor as the settings store it: x 100, truncated toward zero. The product is
// taken in double precision, so that 0.29 (a little less in single precision) gives 28.
int VolumeSetting(float volume)
{
    // LoadSettings divides by 100 again, so a volume of 0.29 is stored as 28 and comes back as
    // 0.28.
    return static_cast<int>(static_cast<double>(volume) * 100.0);
}

// An optional sign and decimal digits, nothing else, within the int range.
bool ParseDecimal(const std::string& text, int& out)
{
    // On failure out keeps its old value, so a caller's default survives a bad text.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Refuses an empty text as well as a lone sign.
    if (i == text.size())
        return false;
    // The limit is tested after each digit, so the wider type cannot overflow however long the
    // text is. One more than INT_MAX passes the loop because it is valid with a minus sign:
    // -2147483648 is accepted, and 2147483648 is refused after the sign has been applied.
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

BrioAppBase::BrioAppBase() : mWidgetManager(std::make_shared<WidgetManager>(this))
{
    gApp = this;
    // System::Start creates the resource manager before it calls the application factory, so an
    // application made there finds it. Made earlier, it would keep an empty pointer.
    gResourceManager = System::GetResourceManager();
    mResourceManager = gResourceManager;
    // The switches are those of this application's own command line.
    gCmdLineCutscene.clear();
    gCmdLineCutsceneGiven = false;
    gCmdLineHOSceneGiven = false;
}

BrioAppBase::~BrioAppBase()
{
    // The stop check calls back into this object, and the manager may live on in the registry.
    // After Shutdown the pointer is already null and there is nothing to detach.
    if (mResourceManager)
        mResourceManager->SetStopCheck(nullptr);
    mResourceGroups.Clear();
    // Another application may have been constructed since and have taken the pointer over.
    if (gApp == this)
        gApp = nullptr;
}

void BrioAppBase::ParseCommandLine(int argc, char** argv)
{
    // Counts from 0 because RunProgram passes no program name: its first entry is already the text
    // of the arguments. A null entry is handled as an empty parameter, which matches no switch.
    for (int i = 0; i < argc; ++i)
        HandleCmdLineParam(argv[i] ? argv[i] : "");
}

void BrioAppBase::HandleCmdLineParam(const std::string& param)
{
    static const std::string kTestScreen = "-show_test_screen";
    // Only the beginning is compared, since the number is attached directly: "-show_test_screen12"
    // leaves "12" for ParseDecimal. A space before the number makes it unreadable, and mTestScreen
    // then keeps its value.
    if (param.compare(0, kTestScreen.size(), kTestScreen) == 0) {
        const std::string number = param.substr(kTestScreen.size());
        if (!ParseDecimal(number, mTestScreen))
            std::fprintf(stderr, "-show_test_screen: '%s' is not a number\n", number.c_str());
    } else if (param == "-atlas_only") {
        mAtlasOnly = true;
    }
}

void BrioAppBase::ParseCmdLine()
{
    ParseCmdLineFrom(platform::ProcessCommandLine());
}

// Cuts off the program's own name and parses the rest. For "/opt/my game/run" in quotes followed
// by a=1, the search for the separating space starts behind the closing quote, so the space inside
// the path does not count. With an unclosed quote nothing is parsed.
void BrioAppBase::ParseCmdLineFrom(const std::string& commandLine)
{
    std::size_t from = 0;
    bool tail = true;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t quote = commandLine.find('"', 1);
        if (quote == std::string::npos)
            tail = false;
        else
            from = quote + 1;
    }
    if (tail) {
        const std::size_t space = commandLine.find(' ', from);
        if (space != std::string::npos)
            ParseCmdLineString(commandLine.substr(space + 1));
    }
    // Set even when there was nothing to parse, so that InitApp does not read the process's
    // command line over a line given here.
    mCmdLineParsed = true;
}

void BrioAppBase::ParseCmdLineString(const std::string& text)
{
    // Either switch claims the whole text, and no name and value pairs are read from it then. The
    // cutscene switch is tried first, so a text holding both sets only the cutscene.
    if (HandleCutsceneSwitch(text) || HandleHOSwitch(text))
        return;
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    // Splits the text into name=value tokens. With a=1 b="x y", the space after 1 ends the first
    // token and the closing quote ends the second, giving HandleParam the pairs a, 1 and b, x y.
    // The end of the text closes a token too.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool ended = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            // Only the closing quote ends a token; the opening one starts a stretch in which
            // spaces belong to the text.
            ended = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            ended = true;
        } else if (c == '=') {
            inValue = true;
        } else {
            (inValue ? value : name) += c;
        }
        // With an empty name nothing is reset: a value carries into the next token.
        if ((ended || i + 1 == text.size()) && !name.empty()) {
            HandleParam(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

bool BrioAppBase::HandleCutsceneSwitch(const std::string& text)
{
    static const std::string kSwitch = "/cutscene";
    const std::size_t at = text.find(kSwitch);
    if (at == std::string::npos)
        return false;
    // Everything behind the switch is the name, inner spaces included: "/cutscene intro" gives
    // "intro".
    gCmdLineCutscene = TrimString(text.substr(at + kSwitch.size()));
    gCmdLineCutsceneGiven = true;
    return true;
}

bool BrioAppBase::HandleHOSwitch(const std::string& text)
{
    // Found anywhere in the text and only in capitals; what surrounds it is ignored.
    if (text.find("/HO") == std::string::npos)
        return false;
    gCmdLineHOSceneGiven = true;
    return true;
}

void BrioAppBase::SaveSettings()
{
    // An application that ends before reading its settings leaves them as they are.
    const std::shared_ptr<IConfiguration> config = System::GetProfileManager();
    if (!config || !mSettingsLoaded)
        return;
    config->SetInt("MasterVolume", VolumeSetting(mMasterVolume));
    config->SetInt("MusicVolume", VolumeSetting(mMusicVolume));
    config->SetInt("SfxVolume", VolumeSetting(mSfxVolume));
    // Automatic mutes are taken out, so that ending the program while it is minimized is not
    // stored as the player's wish. One mute by the player and two automatic ones make 3 - 2 = 1,
    // stored as muted; the two automatic ones alone are stored as 0.
    config->SetInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    config->SetInt("CustomCursors", GetCustomCursorsEnabled() ? 1 : 0);
    // LoadSettings writes 1 and this writes 0: a stored 1 means that no save has completed the run
    // that loaded the settings.
    config->SetInt("InProgress", 0);
    config->SaveCurrentProfile();
}

// Fills the fields only. The sound services learn of the volumes and of the mute when InitApp
// calls the three volume setters afterwards.
void BrioAppBase::LoadSettings()
{
    const std::shared_ptr<IConfiguration> config = System::GetProfileManager();
    if (!config)
        return;
    int value = 0;
    config->GetInt("MasterVolume", value, 100);
    mMasterVolume = static_cast<float>(value / 100.0);
    config->GetInt("MusicVolume", value, 100);
    mMusicVolume = static_cast<float>(value / 100.0);
    config->GetInt("SfxVolume", value, 100);
    mSfxVolume = static_cast<float>(value / 100.0);
    config->GetInt("Muted", value, 0);
    // A negative count from a damaged file would never mute.
    mMuteCount = std::max(value, 0);
    // A stored mute is the player's own, so none of it counts as automatic.
    mAutoMuteCount = 0;
    config->GetInt("CustomCursors", value, 1);
    SetCustomCursorsEnabled(value != 0);
    config->SetInt("InProgress", 1);
    config->SaveCurrentProfile();
    // From here on SaveSettings may write; before this the fields hold defaults that would replace
    // the player's values.
    mSettingsLoaded = true;
}

void BrioAppBase::Init()
{
    // The target is made before InitApp, so a failure leaves here before LoadSettings has marked
    // the settings as in progress.
    if (mUseBackRenderTarget) {
        const auto renderer = System::GetRenderer();
        std::shared_ptr<Image> target = renderer ? renderer->CreateImage() : nullptr;
        if (!target || !target->CreateRenderTarget(mWidth, mHeight))
            throw std::runtime_error("create back render target failed");
        mBackRenderTarget = std::move(target);
    }
    InitApp();
    Start();
}

void BrioAppBase::InitApp()
{
    // The thread that runs InitApp counts as the main thread for RequestQuit and IsStopRequested.
    // It is recorded ahead of the early return, so both can tell the threads apart even when the
    // program is already ending.
    mMainThread = std::this_thread::get_id();
    mMainThreadKnown = true;
    // A program that is already quitting reads no settings, and SaveSettings then leaves the
    // stored ones alone.
    if (mQuitRequested)
        return;
    LoadSettings();
    if (!mCmdLineParsed)
        ParseCmdLine();
    if (auto services = System::GetServices())
        mRandomSeed = static_cast<int>(services->GetTime());
    SRand(static_cast<unsigned int>(mRandomSeed));
    const Rect area(0, 0, mWidth, mHeight);
    mWidgetManager->SetMouseRects(area, area);
    // These calls look like assignments to themselves, but they pass the loaded values on to the
    // sound services. The master volume is passed as 0 when the settings were loaded muted.
    SetSfxVolume(mSfxVolume);
    SetMusicVolume(mMusicVolume);
    SetMasterVolume(mMasterVolume);
    // A list read during the start-up or the loading ends early when the program is ending.
    if (mResourceManager)
        mResourceManager->SetStopCheck([this] { return IsStopRequested(); });
    if (auto input = System::GetInputManager()) {
        input->AddListener(std::make_shared<WidgManInputListener>(mWidgetManager));
        input->AddListener(std::make_shared<BrioAppInputListener>(this));
    }
    mWidgetManager->SetMouseRects(area, area);
}

void BrioAppBase::Start()
{
    // Asked again after InitApp, so that a quit requested during it starts no loading thread.
    if (mQuitRequested)
        return;
    if (mStartLoadingAtStart)
        StartLoadingThread();
}

void BrioAppBase::UpdateFrame()
{
    const auto services = System::GetServices();
    const double now = services ? services->GetTime() : 0.0;
    float dt = 0.0f;
    // The first frame has no earlier time to measure from and gets a step of 0.
    if (!mFirstFrame)
        dt = static_cast<float>(now - mLastFrameTime);
    // This also ends the start-up phase in which IsStopRequested looks at the termination request
    // itself.
    mFirstFrame = false;
    mLastFrameTime = now;
    // A clock never goes back, but a step must never be negative whatever the clock does.
    if (dt < 0.0f)
        dt = 0.0f;

    mFpsTime += dt;
    // One second is subtracted instead of setting the sum to 0, so the rest counts for the next
    // second. From 0, a frame of 3.5 seconds leaves 2.5, and the next two frames each close a
    // second of their own.
    if (mFpsTime >= 1.0f) {
        mFpsTime -= 1.0f;
        mLastFps = mFrameCount;
        mFrameCount = 0;
    }

    // Limited only after the frame counter has taken the real time: a long stall lowers the shown
    // rate but moves the game by no more than kLongestStep.
    if (dt > kLongestStep)
        dt = kLongestStep;
    const float step = dt * mTimeScale;
    // An inactive application skips Update as a whole, so the end of loading and a deferred close
    // also wait until it is active again.
    if (mActive)
        Update(step);
    // The whole tree is redrawn every frame.
    if (mWidgetManager)
        mWidgetManager->MarkAllDirty();
    gGameTime += dt;
    if (auto zoom = System::GetZoomManager())
        zoom->UpdateAnimation(step);
}

void BrioAppBase::Update(float step)
{
    // The loading thread only sets mLoadingDone. Its completion is handled here on the updating
    // thread, and mCompletionHandled keeps that to one time, because mLoadingDone stays set.
    if (mLoadingDone && !mCompletionHandled) {
        // Takes back the raised priority that StartLoadingThread gave to the thread that called
        // it.
        SetCurrentThreadPriority(0);
        mCompletionHandled = true;
        mPriorityRaised = false;
        LoadingThreadCompleted();
    }
    // Waits for the group under way, not for the whole loading: the close may run between two
    // groups.
    if (mCloseDeferred && !mLoadingInProgress) {
        mCloseDeferred = false;
        OnClose();
    }
    // Minimizing stops widgets, music and sounds, while the two steps above still run.
    if (!mMinimized) {
        if (mWidgetManager) {
            mWidgetManager->UpdateFrame();
            mWidgetManager->UpdateFrameTime(step);
        }
        if (auto music = System::GetMusicInterface())
            music->Update(step);
        if (auto sound = System::GetSoundManager())
            sound->Update(step);
    }
}

void BrioAppBase::DrawFrame()
{
    Draw();
    // After the drawing, so that an object queued during the update is still whole while Draw
    // runs.
    DeleteDeferred();
}

void BrioAppBase::Draw()
{
    const auto renderer = System::GetRenderer();
    if (!renderer) {
        // Frames are counted without a renderer too, which keeps the measured rate meaningful.
        ++mFrameCount;
        return;
    }
    // A: the part of the game area on screen; B: where it lands in the window.
    const auto zoom = System::GetZoomManager();
    // Without a zoom manager the visible area and the viewport are both the whole game area, which
    // makes every scale below 1.
    const ZoomRect whole{0.0, 0.0, static_cast<double>(mWidth), static_cast<double>(mHeight)};
    const ZoomRect area = zoom ? zoom->GetVisibleArea() : whole;
    const ZoomRect view = zoom ? zoom->GetViewport() : whole;

    Graphics g;
    GuiGraphics& gui = GetGuiGraphics(g);
    // Drops what the GUI layer still has queued. Its queue is drawn by Flush, after the widgets
    // and thus above them.
    gui.ClearQueue();
    renderer->SetScale(1.0f, 1.0f);
    renderer->SetClearColor(0xFF000000);
    renderer->SetAlphaBlending(true);

    if (!mUseBackRenderTarget || !mBackRenderTarget) {
        renderer->SetRenderTarget(nullptr);
        renderer->BeginFrame();
        // Whatever clip the last frame left, this one starts unclipped.
        renderer->ResetClipRect();
        renderer->Clear();
        renderer->ClearDepth();
        // Window pixels per game pixel: a visible area 512 wide in a viewport 1024 wide gives 2.
        // An empty area falls back to 1 instead of dividing by zero.
        const float sx = area.width > 0.0 ? static_cast<float>(view.width / area.width) : 1.0f;
        const float sy = area.height > 0.0 ? static_cast<float>(view.height / area.height) : 1.0f;
        renderer->SetScale(sx, sy);
        // The area's offset is multiplied by the scale because the translation works on scaled
        // coordinates. With a scale of 2, area.x 100 and view.x 10, game x 150 lands at 150 * 2 -
        // 200 + 10 = 110.
        renderer->SetWorld(MakeTranslationMatrix4(static_cast<float>(-area.x) * sx, static_cast<float>(-area.y) * sy, 0.0f) *
                           MakeTranslationMatrix4(static_cast<float>(view.x), static_cast<float>(view.y), 0.0f));
        if (mWidgetManager)
            mWidgetManager->DrawScreen();
        // Back to neutral, or the zoom would also move and scale the GUI layer.
        renderer->SetWorld(cMatrix4x4());
        renderer->SetScale(1.0f, 1.0f);

        // The GUI layer, unzoomed, in the viewport as the zoom manager last computed it: GUI
        // coordinates span it, as they do for the mouse.
        const ZoomRect guiView = zoom ? zoom->GetViewport() : whole;
        // Remembered for after the flush: the cursor and the debug overlay are placed in the
        // window, not in the game's viewport.
        int vx = 0, vy = 0, vw = 0, vh = 0;
        renderer->GetViewport(vx, vy, vw, vh);
        renderer->SetViewport(TruncateToInt(guiView.x), TruncateToInt(guiView.y), TruncateToInt(guiView.width),
                              TruncateToInt(guiView.height));
        // Depends on the viewport and the game's size, not on the visible area, so zooming in does
        // not enlarge the GUI. A game 1024 wide in a viewport 1536 wide gives 1.5.
        renderer->SetScale(mWidth > 0 ? static_cast<float>(view.width / mWidth) : 1.0f,
                           mHeight > 0 ? static_cast<float>(view.height / mHeight) : 1.0f);
        gui.Flush();
        renderer->SetScale(1.0f, 1.0f);
        renderer->SetViewport(vx, vy, vw, vh);
        // A clip left by the GUI would otherwise cut the cursor and the overlay.
        renderer->ResetClipRect();
    } else if (!mWidgetManager || !mWidgetManager->HasScreenToDraw()) {
        // Nothing of the game to draw: the back render target would hold the clear colour
        // alone, and its copy would lay that colour over the viewport, which the window's own
        // clear has done. The window is the frame. (A frame that draws goes through the target
        // even unscaled: drawn into the window, a horizontal edge on a pixel centre falls on
        // the other side.)
        renderer->SetRenderTarget(nullptr);
        renderer->BeginFrame();
        renderer->ResetClipRect();
    } else {
        // Here the game is drawn at its own size without zoom; the zoom comes from the source
        // rectangle of the copy further down.
        renderer->SetRenderTarget(mBackRenderTarget.get());
        renderer->BeginFrame();
        renderer->ResetClipRect();
        renderer->Clear();
        if (mWidgetManager)
            mWidgetManager->DrawScreen();
        gui.Flush();
        // Ends the target's own frame before the target is used as the picture in the window's
        // frame.
        renderer->EndFrame();

        // The game's picture cut to the visible area and scaled into the letterboxed viewport.
        renderer->SetRenderTarget(nullptr);
        renderer->BeginFrame();
        renderer->ResetClipRect();
        ImageDrawParams params;
        // The mask names the fields that count. Blending is named and switched off, so the copy
        // replaces the window's pixels whatever alpha the target holds.
        params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kSourcePixels |
                       ImageDrawParams::kBlend;
        params.mWidth = static_cast<float>(view.width);
        params.mHeight = static_cast<float>(view.height);
        params.mSource = FRect(static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                               static_cast<float>(area.height));
        params.mBlend = false;
        renderer->DrawImage(mBackRenderTarget.get(), static_cast<float>(view.x), static_cast<float>(view.y), params);
    }

    // Drawn last, so that the cursor lies above the game and the debug text above both.
    DrawCustomCursor(*renderer);
    DrawDebugOverlay(g, *renderer);
    // Closes the window's frame, which each of the three branches above has left open.
    renderer->EndFrame();
    // Shown by the next frame's overlay.
    mMemoryStat = renderer->GetMemoryStat();
    mAtlasStat = renderer->GetAtlasStat(0.0f);
    ++mFrameCount;
}

void BrioAppBase::DrawCustomCursor(Renderer& renderer)
{
    const auto input = System::GetInputManager();
    // With mSystemCursorEnabled off there is no cursor of either kind, since UseSystemCursor
    // refuses as well. With it on but no image for the current cursor, UseSystemCursor answers
    // true and this draws nothing, so the two do not appear together.
    if (!input || !input->IsMouseInside() || !mSystemCursorEnabled || !GetCustomCursorsEnabled())
        return;
    Image* image = GetCursorImage(mCursor);
    if (!image)
        return;
    const auto zoom = System::GetZoomManager();
    // The zoom manager's position is already in window coordinates, which this drawing needs.
    const BrioVector2 position = zoom ? zoom->GetCursorWindowPos() : input->GetMousePosition();
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kSourcePixels;
    params.mWidth = image->GetCelWidth();
    params.mHeight = image->GetCelHeight();
    params.mSource = GetAnimFrameRect(image);
    renderer.DrawImageTransformed(image, MakeTranslationMatrix3(position.x, position.y), params);
}

void BrioAppBase::DrawDebugOverlay(Graphics& g, Renderer& renderer)
{
    if (!mShowFps || !gResourceManager)
        return;
    const std::shared_ptr<Font> font = gResourceManager->GetFont("FONT_DEFAULT");
    if (!font)
        return;
    g.SetFont(font.get());
    const float line = font->GetHeight();
    const std::wstring fps = StringToWString(StrFormat("FPS %d", mLastFps));
    const std::wstring stats = StringToWString(StrFormat("Atl:%d  Mem:%d KB", mAtlasStat, mMemoryStat / 1024));
    const std::wstring vsync = StringToWString(StrFormat(" VSync is %s", renderer.IsVSync() ? "on" : "off"));
    g.SetColor(Color::White);
    g.DrawString(fps, 32, 32, -1, nullptr);
    // The black copy one pixel down and to the right is drawn first and serves as a shadow that
    // keeps the white text readable on bright scenes.
    g.SetColor(Color::Black);
    g.DrawString(stats, 33, 65, -1, nullptr);
    g.SetColor(Color::White);
    g.DrawString(stats, 32, 64, -1, nullptr);
    g.SetColor(Color::Black);
    g.DrawString(vsync, 33, line + 65, -1, nullptr);
    g.SetColor(Color::White);
    g.DrawString(vsync, 32, line + 64, -1, nullptr);
}

FRect BrioAppBase::GetAnimFrameRect(Image* image)
{
    if (!image)
        return FRect();
    const int w = TruncateToInt(image->GetCelWidth());
    const int h = TruncateToInt(image->GetCelHeight());
    FRect rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    // An image of a single cel, or one without a usable size, needs no choice of cel. Leaving here
    // also keeps zero out of the divisions below.
    if (w <= 0 || h <= 0 || (image->GetWidth() == w && image->GetHeight() == h))
        return rect;
    const int rows = image->GetHeight() / h;
    const int columns = image->GetWidth() / w;
    // A cel larger than its sheet has only the first cel.
    if (rows <= 0 || columns <= 0)
        return rect;
    // The animation time is given in hundredths of a second of the game clock. A negative cel
    // would make the remainders below negative, hence the lower limit.
    const int cel = std::max(0, image->GetAnimCel(static_cast<float>(TruncateToInt(gGameTime / 0.01))));
    // Cels run left to right, then down, and wrap around. In a sheet of 4 columns and 2 rows, cel
    // 5 is column 1 of row 1, and cel 9 is column 1 of row 9 / 4 % 2 = 0.
    rect.mX = static_cast<float>(w * (cel % columns));
    rect.mY = static_cast<float>(h * ((cel / columns) % rows));
    return rect;
}

// Packs lightness, saturation and hue into the places of red, green and blue, with full alpha.
// Pure red has lightness 255 / 2 = 127, saturation 256 cut to 255 and hue 1536 / 6 = 256 wrapped
// to 0, which gives 0xFF7FFF00.
std::uint32_t BrioAppBase::RGBToHSL(int red, int green, int blue)
{
    const int r = std::clamp(red, 0, 255);
    const int g = std::clamp(green, 0, 255);
    const int b = std::clamp(blue, 0, 255);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int l = (max + min) / 2;
    int s = 0;
    int h = 0;
    // Greys keep hue and saturation 0. For the rest neither divisor can be zero: max + min is at
    // least 1, and 512 - max - min at least 3.
    if (max != min) {
        const int d = max - min;
        s = l <= 128 ? 256 * d / (max + min) : 256 * d / (512 - max - min);
        int hue;
        // The hue is first measured on a circle of six parts of 256 each, chosen by the largest
        // and the smallest channel. Pure green gives 256 + 256 = 512, and 512 / 6 = 85.
        if (r == max)
            hue = g == min ? 5 * 256 + 256 * (max - b) / d : 256 - 256 * (max - g) / d;
        else if (g == max)
            hue = b == min ? 256 + 256 * (max - r) / d : 3 * 256 - 256 * (max - b) / d;
        else
            hue = r == min ? 3 * 256 + 256 * (max - g) / d : 5 * 256 - 256 * (max - r) / d;
        h = hue / 6;
    }
    // Saturation 256 is full; a hue of 256 is the circle's start again.
    s = std::min(s, 255);
    h %= 256;
    return 0xFF000000u | static_cast<std::uint32_t>(l) << 16 | static_cast<std::uint32_t>(s) << 8 |
           static_cast<std::uint32_t>(h);
}

std::uint32_t BrioAppBase::HSLToRGB(int hue, int saturation, int lightness)
{
    const int h = std::clamp(hue, 0, 255);
    const int s = std::clamp(saturation, 0, 255);
    const int l = std::clamp(lightness, 0, 255);
    // m2 is the strongest channel and m1 the weakest; together they make twice the lightness. A
    // saturation of 0 makes both equal to it, which is grey.
    const int m2 = l < 128 ? l * (255 + s) / 255 : l + s - l * s / 255;
    const int m1 = 2 * l - m2;
    // A hue of at most 255 gives sectors 0 to 5, so the default case below is sector 5.
    const int sector = 6 * h / 256;
    // The place within the sector. Integer division rounds the sector's start down, so f can pass
    // 255: hue 85 is in sector 1, which starts at 42, and f is 6 * 43 = 258.
    const int f = 6 * (h - 256 * sector / 6);
    const double x = f * (m2 - m1) / 255.0;
    // The limits catch that excess. Hue 85, saturation 255 and lightness 127 give m2 254, m1 0 and
    // x just under 257; down would be negative and becomes 0. Pure green thus returns as (0, 254,
    // 0), one step darker than it went in.
    const int up = std::min(255, static_cast<int>(m1 + x));
    const int down = std::max(0, static_cast<int>(m2 - x));
    int r, g, b;
    // In each sector one channel is at m2, one at m1, and the third rises or falls between them.
    switch (sector) {
    case 0: r = m2; g = up; b = m1; break;
    case 1: r = down; g = m2; b = m1; break;
    case 2: r = m1; g = m2; b = up; break;
    case 3: r = m1; g = down; b = m2; break;
    case 4: r = up; g = m1; b = m2; break;
    default: r = m2; g = m1; b = down; break;
    }
    return 0xFF000000u | static_cast<std::uint32_t>(std::clamp(r, 0, 255)) << 16 |
           static_cast<std::uint32_t>(std::clamp(g, 0, 255)) << 8 | static_cast<std::uint32_t>(std::clamp(b, 0, 255));
}

void BrioAppBase::HSLToRGBPixels(const std::uint32_t* source, std::uint32_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        // Read in the layout RGBToHSL packs: hue in the low byte, then saturation, then lightness.
        // Each pixel is read before its place is written, so source and destination may be the
        // same array.
        const std::uint32_t p = source[i];
        const std::uint32_t rgb = HSLToRGB(static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                           static_cast<int>((p >> 16) & 0xFF));
        // The source's alpha is kept; the full alpha that the conversion sets is masked away.
        destination[i] = (p & 0xFF000000u) | (rgb & 0x00FFFFFFu);
    }
}

void BrioAppBase::RGBToHSLPixels(const std::uint32_t* source, std::uint32_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = source[i];
        const std::uint32_t hsl = RGBToHSL(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                           static_cast<int>(p & 0xFF));
        destination[i] = (p & 0xFF000000u) | (hsl & 0x00FFFFFFu);
    }
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(unsigned int soundId, bool looping)
{
    const auto sound = System::GetSoundManager();
    // The result is empty when there is no sound manager or no instance for the id, so callers
    // must test it before use.
    std::shared_ptr<SoundInstance> instance = sound ? sound->GetSoundInstance(soundId) : nullptr;
    if (instance)
        instance->Play(looping, true);
    return instance;
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(unsigned int soundId, int pan, bool looping)
{
    const auto sound = System::GetSoundManager();
    std::shared_ptr<SoundInstance> instance = sound ? sound->GetSoundInstance(soundId) : nullptr;
    if (instance) {
        // Pan, and volume in the next overload, are set before Play so that the sound does not
        // start with other values.
        instance->SetPan(pan);
        instance->Play(looping, true);
    }
    return instance;
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(unsigned int soundId, int pan, float volume, bool looping)
{
    const auto sound = System::GetSoundManager();
    std::shared_ptr<SoundInstance> instance = sound ? sound->GetSoundInstance(soundId) : nullptr;
    if (instance) {
        instance->SetPan(pan);
        instance->SetVolume(volume);
        instance->Play(looping, true);
    }
    return instance;
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(const std::string& resourceId, int pan, float volume,
                                                       bool looping)
{
    // Without a resource manager the id is -1, and the cast makes it the largest unsigned int,
    // with which the sound manager is then asked.
    const int soundId = gResourceManager ? gResourceManager->GetSoundId(resourceId) : -1;
    return PlaySample(static_cast<unsigned int>(soundId), pan, volume, looping);
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(const std::string& resourceId)
{
    const int soundId = gResourceManager ? gResourceManager->GetSoundId(resourceId) : -1;
    return PlaySample(static_cast<unsigned int>(soundId), false);
}

void BrioAppBase::DeferDelete(DeferredObject* object)
{
    // The queue takes the object over: it must come from new, be queued once only and not be
    // deleted elsewhere. The list has no lock, so it must be used from one thread at a time.
    mDeferred.push_back(object);
}

void BrioAppBase::DeleteDeferred()
{
    // Deleting may queue more objects; those wait for the next call.
    std::vector<DeferredObject*> objects;
    // The swap empties the member list first. A destructor that calls DeferDelete then adds to the
    // member list and does not disturb the loop.
    objects.swap(mDeferred);
    for (DeferredObject* object : objects)
        delete object;
}

void BrioAppBase::OnCloseRequest()
{
    // While a group loads the request waits for Update, after the load.
    if (mLoadingInProgress) {
        // A flag, not a count: several requests during one load lead to a single OnClose.
        mCloseDeferred = true;
        return;
    }
    OnClose();
}

bool BrioAppBase::WantsFullscreen()
{
    // Forbidding windowed mode decides alone; the wish counts only where both modes are allowed.
    return !mWindowedAllowed || (mFullscreenAllowed && mFullscreenWish);
}

void BrioAppBase::SetActive(bool active)
{
    // Repeated notices are dropped, since each one would otherwise add a mute that no later notice
    // takes back.
    if (active == mActive)
        return;
    mActive = active;
    if (active)
        Unmute(true);
    else
        Mute(true);
    UpdateRunningState();
    if (mWidgetManager)
        mWidgetManager->MarkAllDirty();
}

void BrioAppBase::SetMinimized(bool minimized)
{
    if (minimized == mMinimized)
        return;
    mMinimized = minimized;
    if (minimized)
        Mute(true);
    else
        Unmute(true);
    // Activation and restore may arrive in either order: the running state follows both.
    UpdateRunningState();
}

void BrioAppBase::UpdateRunningState()
{
    const bool running = mActive && !mMinimized;
    // Only a change counts. When a minimized window also loses its activation, the first notice
    // stops the application and the second finds it stopped, so the widgets lose the focus once.
    // After Shutdown there is no widget manager and nothing to tell.
    if (running == mRunning || !mWidgetManager)
        return;
    mRunning = running;
    if (running) {
        // Takes back the mute of the other branch. mMuteWhenInactive must therefore keep its value
        // between stopping and running again, or the count no longer balances.
        if (mMuteWhenInactive)
            Unmute(true);
        mWidgetManager->GotFocus();
        OnActivated();
    } else {
        if (mMuteWhenInactive)
            Mute(true);
        mWidgetManager->LostFocus();
        OnDeactivated();
        mWidgetManager->ReleaseMouseDown();
    }
}

void BrioAppBase::OnDeactivated()
{
    if (auto input = System::GetInputManager())
        input->ResetInput();
}

void BrioAppBase::OnDisplayModeChanged(bool fullScreen)
{
    // Set before OnModeChange, which thus already finds the new mode.
    mWindowed = !fullScreen;
    OnModeChange();
    if (mWidgetManager)
        mWidgetManager->MarkAllDirty();
}

std::wstring BrioAppBase::GetProductNameW()
{
    std::wstring wide;
    wide.reserve(mProductName.size());
    for (const char c : mProductName)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

bool BrioAppBase::UseSystemCursor()
{
    if (!mSystemCursorEnabled)
        return false;
    // The counterpart of the test in DrawCustomCursor: a cursor without an image of its own falls
    // back to the system's.
    return !mCustomCursorsEnabled || GetCursorImage(mCursor) == nullptr;
}

bool BrioAppBase::SetCursorImage(int index, Image* image)
{
    if (index < 0 || index >= 16)
        return false;
    // Stores the bare pointer without owning it, so the image must stay alive while it is in the
    // slot. Null empties the slot.
    mCursorImages[index] = image;
    return true;
}

Image* BrioAppBase::GetCursorImage(int index) const
{
    // An index outside 0 to 15 looks like an empty slot, which callers already handle.
    if (index < 0 || index >= 16)
        return nullptr;
    return mCursorImages[index];
}

void BrioAppBase::SetMasterVolume(float volume)
{
    mMasterVolume = volume;
    // The wished volume is stored even while muted, and only 0 is passed on. Moving the volume
    // then makes no sound, and the last Unmute brings back the newest value.
    const float applied = mMuteCount > 0 ? 0.0f : volume;
    if (auto sound = System::GetSoundManager())
        sound->SetMasterVolume(applied);
    if (auto music = System::GetMusicInterface())
        music->SetMasterVolume(applied);
}

void BrioAppBase::SetMusicVolume(float volume)
{
    mMusicVolume = volume;
    // Passed on whether muted or not: the silence comes from the master volume alone.
    if (auto music = System::GetMusicInterface())
        music->SetVolume(volume);
}

void BrioAppBase::SetSfxVolume(float volume)
{
    mSfxVolume = volume;
    if (auto sound = System::GetSoundManager())
        sound->SetVolume(volume);
}

void BrioAppBase::Mute(bool automatic)
{
    // Mutes are counted, so a mute by the player and one for lost focus can overlap; sound returns
    // when both are taken back.
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMasterVolume(mMasterVolume);
}

void BrioAppBase::Unmute(bool automatic)
{
    // A surplus Unmute is ignored. A negative count would swallow the next Mute.
    if (mMuteCount <= 0)
        return;
    --mMuteCount;
    if (automatic && mAutoMuteCount > 0)
        --mAutoMuteCount;
    SetMasterVolume(mMasterVolume);
}

void BrioAppBase::ShowMessage(const std::string& text)
{
    if (auto services = System::GetServices())
        services->ShowMessage(text);
}

void BrioAppBase::RequestQuit()
{
    // From another thread this only stops the loading of further groups and leaves mQuitRequested
    // alone. Before InitApp has recorded the main thread, any caller counts as the main one.
    if (mMainThreadKnown && std::this_thread::get_id() != mMainThread) {
        mAbortLoading = true;
        return;
    }
    mQuitRequested = true;
}

bool BrioAppBase::IsStopRequested() const
{
    if (mQuitRequested)
        return true;
    // Until the first frame no main-loop pass serves a termination request: a reading on the
    // main thread stops for it here.
    return mMainThreadKnown && std::this_thread::get_id() == mMainThread && mFirstFrame &&
           platform::TerminationRequested();
}

bool BrioAppBase::TakeTerminationRequest()
{
    if (platform::TerminationRequested()) {
        // Cleared before Quit, so that one request is served once and a later one is noticed
        // again.
        platform::ClearTerminationRequest();
        Quit();
    }
    return ShouldQuit();
}

void BrioAppBase::QuitWithError()
{
    // Set on whichever thread calls; from the loading thread, RequestQuit then aborts the loading
    // only.
    mFailed = true;
    RequestQuit();
}

bool BrioAppBase::ToggleShowFps()
{
    mShowFps = !mShowFps;
    return mShowFps;
}

void BrioAppBase::ToggleSlowMotion()
{
    // The comparison is exact because the normal speed is assigned as the very same constant. Any
    // other scale returns to 1.
    mTimeScale = mTimeScale == 1.0f ? 0.11f : 1.0f;
}

void BrioAppBase::ToggleProfiler()
{
    // One call starts the measurement, and the next ends it and shows the report.
    if (!IsProfiling()) {
        ProfileStart(false);
        return;
    }
    ProfileStop();
    ShowMessage(GetProfileReport());
}

void BrioAppBase::DumpMemoryInfo()
{
    // Replaces the dump of an earlier call. When the file cannot be opened the dump is skipped
    // without a message.
    std::FILE* file = FOpen((GetExeFolder() + "/Dump.txt").c_str(), "wb");
    if (file == nullptr)
        return;
    GetMemoryTracker().DumpMemoryInfo(file);
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        resources->DumpTextureInfo(file);
    std::fclose(file);
}

Renderer* BrioAppBase::GetRendererPtr()
{
    // The registry keeps the ownership: the pointer is valid only while the registry still holds
    // its renderer, and null when it has none.
    return System::GetRenderer().get();
}

void BrioAppBase::StopMusicAndSave()
{
    if (auto music = System::GetMusicInterface())
        music->StopAllMusic();
    SaveSettings();
}

void BrioAppBase::Shutdown()
{
    // Released here because System::Shutdown releases the renderer's device after the application
    // has shut down.
    if (mBackRenderTarget)
        mBackRenderTarget->Release();
    StopMusicAndSave();
    DeleteDeferred();
    WaitForLoadingThread();
    SaveSettings();
    // Sets the flag the resource manager's stop check reads, so that a background batch can end
    // early instead of holding up the wait below.
    RequestQuit();
    // A batch of the background loader calls this application until it ends.
    WaitForLoaderIdle();
    // The check holds this object's address, and the registry keeps the manager after it has let
    // the application go.
    if (mResourceManager)
        mResourceManager->SetStopCheck(nullptr);
    gResourceManager.reset();
    mResourceManager.reset();
    mWidgetManager.reset();
    WaitForLoadingThread();
}

bool BrioAppBase::LoadResourceGroup(const std::string& name,
                                    const std::function<bool(ResourceManager&)>& callback)
{
    // Once a group has failed, later ones are refused without being tried.
    if (mAbortLoading)
        return false;
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources)
        return false;
    {
        // While this is set OnCloseRequest defers the close. The block ends before the callback,
        // so the flag covers the reading alone and is cleared on the early return too.
        mLoadingInProgress = true;
        const ClearOnExit clearLoading(mLoadingInProgress);
        resources->StartLoadResources(name);
        while (resources->LoadNextResource()) {
            ++mLoadedCount;
            // A quit ends the group halfway and is not reported as an error.
            if (mQuitRequested)
                return false;
            OnResourceLoaded();
        }
    }
    // The callback sees only a group that was read without errors, and its refusal counts as a
    // failure of the group.
    if (resources->HadError() || (callback && !callback(*resources))) {
        ReportResourceError(false);
        mAbortLoading = true;
        return false;
    }
    return true;
}

void BrioAppBase::ReportResourceError(bool fatal)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const std::string text = resources ? resources->GetErrorText() : std::string();
    // A fatal error goes to the error output only when no services exist to show it as a message.
    if (!fatal || !System::GetServices()) {
        std::fprintf(stderr, "Resource error: %s\n", ValidUtf8(text).c_str());
        std::fflush(stderr);
    }
    if (fatal) {
        ShowMessage(text);
        // Ends the process here, so a caller that reports a fatal error does not get control back.
        std::exit(1);
    }
}

void BrioAppBase::LoadResourceManifest(const std::string& path)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources || !resources->ParseResourcesFile(path))
        ReportResourceError(true);
}

void BrioAppBase::StartLoadingThread()
{
    // The flag stays set after the loading has ended: it runs once for each application.
    if (mLoadingStarted)
        return;
    mPriorityRaised = true;
    SetCurrentThreadPriority(1);
    // Set before the thread starts, because that thread may finish at once, and
    // WaitForLoadingThread looks at this flag first.
    mLoadingStarted = true;
    if (!StartThread(&BrioAppBase::LoadingThreadEntry, this, 0)) {
        // Nothing would ever load: the program ends rather than wait for it.
        std::fprintf(stderr, "The loading thread cannot be started\n");
        // Undone, since a started loading that is never done would keep WaitForLoadingThread
        // waiting forever.
        mLoadingStarted = false;
        mPriorityRaised = false;
        SetCurrentThreadPriority(0);
        QuitWithError();
    }
}

void BrioAppBase::LoadingThreadEntry(void* app)
{
    auto* self = static_cast<BrioAppBase*>(app);
    self->LoadingThreadProc();
    // The last touch of the application: WaitForLoadingThread may return from here on.
    self->mLoadingDone = true;
}

void BrioAppBase::WaitForLoadingThread()
{
    // Returns at once when no loading was started. The loading thread must not call it, as it
    // would wait for itself.
    while (mLoadingStarted && !mLoadingDone)
        SleepMs(20);
}

float BrioAppBase::GetLoadingProgress()
{
    const int total = mLoadTotal;
    // No total is known before the loading sets it, and 0 would be a division by zero.
    if (!mLoadingStarted || total == 0)
        return 0.0f;
    // 30 of 120 records give 0.25. The limit covers more records being loaded than were counted.
    return std::min(static_cast<float>(mLoadedCount) / static_cast<float>(total), 1.0f);
}

bool BrioAppBase::LoadProperties(const std::string& path, bool required)
{
    // A table that was read successfully is not read again; its texts are set from memory.
    if (const auto read = mReadTables.find(path); read != mReadTables.end()) {
        ApplyStringTable(read->second);
        return true;
    }
    std::vector<std::pair<std::string, std::wstring>> rows;
    PropertiesParser parser(this);
    // While this points to the local list, SetString also records each text there. It has to be
    // null again before the list goes out of scope, which both ways out take care of.
    mTableRows = &rows;
    bool ok = false;
    try {
        ok = parser.ParsePropertiesFile(path);
    } catch (...) {
        mTableRows = nullptr;
        // The texts set before the exception may have replaced those of tables read earlier, so
        // none of them may count as current.
        ForgetCurrentStringTables();
        throw;
    }
    mTableRows = nullptr;
    if (ok) {
        AddStringTable(path, std::move(rows));
        return true;
    }
    // What the damaged table set before its error stays set.
    if (!rows.empty())
        ForgetCurrentStringTables();
    // An optional table may be absent; one that is there and damaged is said either way.
    if (required || !parser.IsMissing())
        std::fprintf(stderr, "%s. The texts not read from it show their ids.\n", parser.GetErrorText().c_str());
    // For an optional table the answer is true even when it is absent or damaged.
    return !required;
}

void BrioAppBase::AddStringTable(const std::string& path, std::vector<std::pair<std::string, std::wstring>> rows)
{
    // Kept by id, each id with the text it ended with.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Keeps the last row of each id, which the stable sort has left last. From a=1, b=2, a=3 the
    // sort makes a=1, a=3, b=2, and a=3 and b=2 remain.
    auto kept = rows.begin();
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        const auto next = std::next(row);
        if (next != rows.end() && next->first == row->first)
            continue;
        if (kept != row)
            *kept = std::move(*row);
        ++kept;
    }
    rows.erase(kept, rows.end());
    // The tables store each other's addresses in sharing, so the container must not move its
    // elements when one is added, and a table must not be removed while others refer to it.
    StringTable& table = mReadTables[path];
    table.rows = std::move(rows);
    // Walks both lists once, side by side. This relies on the order by id made above.
    const auto sharesAnId = [](const StringTable& a, const StringTable& b) {
        auto x = a.rows.begin();
        auto y = b.rows.begin();
        while (x != a.rows.end() && y != b.rows.end()) {
            if (x->first < y->first)
                ++x;
            else if (y->first < x->first)
                ++y;
            else
                return true;
        }
        return false;
    };
    for (auto& [otherPath, other] : mReadTables) {
        if (&other == &table || !sharesAnId(table, other))
            continue;
        table.sharing.push_back(&other);
        other.sharing.push_back(&table);
        // Its texts of the shared ids were just replaced.
        other.current = false;
    }
    table.current = true;
}

void BrioAppBase::ApplyStringTable(StringTable& table)
{
    // Nothing has set any of its ids since it was set: the strings hold its texts.
    if (table.current)
        return;
    // The rows are in id order: an id is mostly the entry after the one before it.
    auto at = mStrings.end();
    for (const auto& [id, text] : table.rows) {
        // Tries the neighbour first and searches only when the ids do not match, which spares a
        // search for runs of ids from the same table.
        if (at != mStrings.end())
            ++at;
        if (at == mStrings.end() || at->first != id) {
            at = mStrings.lower_bound(id);
            if (at == mStrings.end() || at->first != id) {
                at = mStrings.emplace_hint(at, id, text);
                continue;
            }
        }
        at->second = text;
    }
    table.current = true;
    // Only tables with a common id become outdated. If A and B both hold "title", applying A makes
    // B set its texts again the next time it is asked for, while a table without that id stays
    // current.
    for (StringTable* other : table.sharing)
        other->current = false;
}

void BrioAppBase::ForgetCurrentStringTables()
{
    // Does not look for the tables that hold the changed id. The price is only that each table
    // sets its texts once more when next applied.
    for (auto& [path, table] : mReadTables)
        table.current = false;
}

void BrioAppBase::SetString(const std::string& id, const std::wstring& text)
{
    // The last text set for an id wins, whether it comes from a table or from a single call.
    mStrings[id] = text;
    if (mTableRows != nullptr)
        mTableRows->emplace_back(id, text);
    else
        ForgetCurrentStringTables();
}

bool BrioAppBase::LookupString(const std::string& id, std::wstring& out) const
{
    // An empty id is no failed lookup: it is not reported, and out is left as it was.
    if (id.empty())
        return false;
    const auto found = mStrings.find(id);
    if (found == mStrings.end()) {
        ReportFailedLookup(LookupKind::String, id);
        // A missing text shows its id, so the caller gets something visible along with the false.
        out = StringToWString(id);
        return false;
    }
    out = found->second;
    return true;
}

std::wstring BrioAppBase::GetString(const std::string& id) const
{
    std::wstring text;
    LookupString(id, text);
    return text;
}

std::wstring BrioAppBase::GetString(const std::string& id, const std::string& def) const
{
    std::wstring text;
    // The given default replaces the id as the text, but the failed lookup has been reported all
    // the same.
    if (!LookupString(id, text))
        return StringToWString(def);
    return text;
}

namespace {

// The value of a name the properties scene lacks.
constexpr int kMissingProperty = -66;

} // namespace

void BrioAppBase::LoadPropertiesScene(const std::string& name)
{
    const std::string path = "properties/" + name + ".xml";
    // Chosen before anything changes, to tell in the messages what GetIntProperty goes on using
    // after a failure.
    const char* const instead = mPropertiesScene ? "the table read before stays in use" : "every value asked of it is 1";
    if (!FileExists(path)) {
        std::fprintf(stderr, "The properties table %s is missing: %s.\n", path.c_str(), instead);
        return;
    }
    // Nothing of a table that does not read is used: it counts as missing.
    const boost::shared_ptr<Scene> scene = Scene::Create();
    if (!scene->LoadFile(path)) {
        const std::string why = scene->GetLoadMessage().empty() ? "it holds no scene" : scene->GetLoadMessage();
        std::fprintf(stderr, "The properties table %s cannot be read (line %d: %s). It is not used: %s.\n", path.c_str(),
                     std::max(1, scene->GetLoadLine()), why.c_str(), instead);
        return;
    }
    mPropertiesScene = scene;
    mPropertiesPath = path;
    // The refusals belonged to the table just replaced. CheckIntProperties has to run again for
    // the new one.
    mRefusedProperties.clear();
}

void BrioAppBase::CheckIntProperties(const std::vector<std::string>& names, int lowest, int highest)
{
    if (!mPropertiesScene)
        return;
    for (const std::string& name : names) {
        const sVar* var = mPropertiesScene->FindVar(name);
        int value = 0;
        // A missing name needs no entry among the refused ones, because GetIntProperty returns the
        // same value for it by default.
        if (!var) {
            std::fprintf(stderr, "The properties table %s has no %s: %d is used.\n", mPropertiesPath.c_str(),
                         name.c_str(), kMissingProperty);
        } else if (!StringToWholeNumber(var->mValue, value) || value < lowest || value > highest) {
            std::fprintf(stderr, "The properties table %s holds %s=\"%s\", not a whole number from %d to %d: %d is used.\n",
                         mPropertiesPath.c_str(), name.c_str(), var->mValue.c_str(), lowest, highest,
                         kMissingProperty);
            // From now on GetIntProperty ignores the table's text for this name: with limits 0 and
            // 10, a stored 12 is read as -66.
            mRefusedProperties.insert(name);
        }
    }
}

int BrioAppBase::GetIntProperty(const std::string& name) const
{
    // Without a table each value is 1, unlike a name that is missing from a table that was read.
    if (!mPropertiesScene)
        return 1;
    if (mRefusedProperties.count(name))
        return kMissingProperty;
    int value = kMissingProperty;
    mPropertiesScene->QueryVarInt(name, value, kMissingProperty);
    return value;
}

bool BrioAppBase::FileExists(const std::string& path) const
{
    // It has a name so that it lives until the function returns and covers the open below; an
    // unnamed object would be gone before it.
    const OptionalLookup probe;
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    PakFClose(file);
    return true;
}

bool BrioAppBase::ReadFileToBuffer(const std::string& path, Buffer& buffer) const
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    // Reads until no bytes come. An empty file is thus a success with an empty buffer, while a
    // file that does not open leaves the buffer untouched.
    while (const std::size_t n = PakFRead(chunk, 1, sizeof chunk, file))
        bytes.insert(bytes.end(), chunk, chunk + n);
    PakFClose(file);
    buffer.Reset();
    buffer.Assign(bytes);
    return true;
}

bool BrioAppBase::DeleteFile(const std::string& path) const
{
    // Goes straight to RemoveFile, unlike the two methods above, which open files through the pak
    // interface.
    return RemoveFile(path.c_str());
}

} // namespace Brio
