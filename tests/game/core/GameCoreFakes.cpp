/*
 * Stands in for the application, the HUD and the overlay screens, and writes the calls it gets as
 * text lines into a log. The application hands its own log to the spawner, the screens manager and
 * the hint screen it makes, and the spawner passes it on to the HUD, so the order of calls across
 * these objects can be checked. The application registers itself and its spawner on construction
 * and withdraws both on destruction, so it must outlive the screens that use it. Requests to push
 * or remove screens are recorded but not carried out.
 */
#include "game/core/GameCoreFakes.h"

#include "game/core/GamesBase.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <sstream>

BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::RecordingHud)

namespace BrioTest {

namespace {

// Stream output drops trailing zeros, so 0.5 is logged as "0.5" and 2 as "2", where std::to_string
// would give "0.500000". Expected log lines in tests depend on this form.
std::string Number(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string Flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Gives the index of the first entry that begins with the text, or -1. Only the beginning is
// compared, so "app.PushScreen" also finds "app.PushScreenDeferred none"; add the following space
// or argument to tell them apart. An empty text matches the first entry.
int FindInLog(const GameLog& log, const std::string& start)
{
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].compare(0, start.size(), start) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Matches beginnings as FindInLog does, and returns copies in their logged order, so later log
// entries do not change the result.
GameLog EntriesOf(const GameLog& log, const std::string& start)
{
    GameLog entries;
    for (const std::string& entry : log) {
        if (entry.compare(0, start.size(), start) == 0)
            entries.push_back(entry);
    }
    return entries;
}

// --- RecordingHud ----------------------------------------------------------------------------

RecordingHud::RecordingHud()
{
    // A HUD made without a log, as an archive does, writes here, so the methods below need no null
    // check. The static object is shared by all such HUDs and outlives them.
    static GameLog discarded;
    mLog = &discarded;
}

void RecordingHud::SetPanelMode(int mode) { mLog->push_back("hud.SetPanelMode " + std::to_string(mode)); }
// The change is logged before the callback runs, so entries made by the callback come after it.
// Normally the callback runs before this method returns; with holdPanelChange set it is kept for
// the test to call, and a second held change replaces the first. An empty callback is skipped only
// when it is not held.
void RecordingHud::ChangePanelMode(int mode, boost::function<void()> onChanged)
{
    mLog->push_back("hud.ChangePanelMode " + std::to_string(mode));
    if (holdPanelChange)
        pendingPanelChange = std::move(onChanged);
    else if (onChanged)
        onChanged();
}
void RecordingHud::BringButtonsToFront() { mLog->push_back("hud.BringButtonsToFront"); }
void RecordingHud::ShowLocationHint() { mLog->push_back("hud.ShowLocationHint"); }
void RecordingHud::AddPoints(int points) { mLog->push_back("hud.AddPoints " + std::to_string(points)); }
void RecordingHud::SetPoints(int points) { mLog->push_back("hud.SetPoints " + std::to_string(points)); }
void RecordingHud::ShowHoleHighlight(float x, float y, bool show)
{
    mLog->push_back("hud.ShowHoleHighlight " + Number(x) + " " + Number(y) + " " + Flag(show));
}
void RecordingHud::NotifyNewNote() { mLog->push_back("hud.NotifyNewNote"); }
void RecordingHud::FlyToJournal(float x, float y) { mLog->push_back("hud.FlyToJournal " + Number(x) + " " + Number(y)); }
void RecordingHud::ShowTrophyAward(const std::wstring& name)
{
    // The log holds narrow text, so the wide name is kept in a list of its own and the log records
    // just the call.
    notices.push_back(name);
    mLog->push_back("hud.ShowTrophyAward");
}
void RecordingHud::BeginClose(float seconds) { mLog->push_back("hud.BeginClose " + Number(seconds)); }
void RecordingHud::DisableButtons(bool disable) { mLog->push_back("hud.DisableButtons " + Flag(disable)); }
void RecordingHud::SetYesNoOnly(bool only) { mLog->push_back("hud.SetYesNoOnly " + Flag(only)); }
void RecordingHud::SetJournalFrozen(bool frozen) { mLog->push_back("hud.SetJournalFrozen " + Flag(frozen)); }
void RecordingHud::SetMenuAllowed(bool allowed) { mLog->push_back("hud.SetMenuAllowed " + Flag(allowed)); }
void RecordingHud::Build() { mLog->push_back("hud.Build"); }
void RecordingHud::DrawOverlay(Brio::Graphics&) { mLog->push_back("hud.DrawOverlay"); }
void RecordingHud::Tick(float dt) { mLog->push_back("hud.Tick " + Number(dt)); }
void RecordingHud::KeyDown(int key) { mLog->push_back("hud.KeyDown " + std::to_string(key)); }
void RecordingHud::OnScreenRemoved() { mLog->push_back("hud.OnScreenRemoved"); }

// --- FakeOverlayScreen -----------------------------------------------------------------------

void FakeOverlayScreen::SetDisplayTime(float seconds)
{
    // The value is stored even without a log, and the same holds for the active flag in Show.
    displayTime = seconds;
    if (mLog)
        mLog->push_back("majorHint.SetDisplayTime " + Number(seconds));
}
void FakeOverlayScreen::Show()
{
    active = true;
    if (mLog)
        mLog->push_back("majorHint.Show");
}
void FakeOverlayScreen::BringWidgetsToFront()
{
    if (mLog)
        mLog->push_back("majorHint.BringWidgetsToFront");
}

boost::shared_ptr<Brio::TMenuIntereface> RecordingSpawner::Create(Brio::GamesBase&)
{
    // Kept so that a test can reach the HUD its screen was given. Another call replaces it, and
    // the earlier HUD then lives only as long as its other owners.
    last = boost::make_shared<RecordingHud>(*mLog);
    return last;
}

// --- RecordingScreens ------------------------------------------------------------------------

std::shared_ptr<Brio::IOverlayScreen> RecordingScreens::AddScreen(const std::string& name,
                                                                  std::shared_ptr<Brio::IOverlayScreen> screen)
{
    mLog->push_back("screens.AddScreen " + name);
    // The lookup creates an empty slot for a new name. The first screen added under a name stays;
    // a later one with the same name is dropped and the caller gets the first back, so callers
    // must go on with the returned screen and not their own.
    std::shared_ptr<Brio::IOverlayScreen>& kept = screens[name];
    if (!kept)
        kept = std::move(screen);
    return kept;
}

void RecordingScreens::Update(float dt) { mLog->push_back("screens.Update " + Number(dt)); }
void RecordingScreens::Draw(Brio::Graphics&) { mLog->push_back("screens.Draw"); }
void RecordingScreens::BringAllToFront() { mLog->push_back("screens.BringAllToFront"); }

// --- FakeGameApp -----------------------------------------------------------------------------

FakeGameApp::FakeGameApp() : spawner(std::make_shared<RecordingSpawner>(log))
{
    Brio::SetGameApp(this);
    Brio::SetMenuSpawner(spawner);
}

// Withdraws the spawner and the application in the reverse order of their registration, so neither
// global pointer refers to a destroyed object.
FakeGameApp::~FakeGameApp()
{
    Brio::SetMenuSpawner(nullptr);
    Brio::SetGameApp(nullptr);
}

std::wstring FakeGameApp::GetString(const std::string& id)
{
    const auto found = strings.find(id);
    // An unknown id comes back as its own text, widened character by character, so a test can
    // recognise strings it did not define. This suits plain ASCII ids only.
    return found != strings.end() ? found->second : std::wstring(id.begin(), id.end());
}

bool FakeGameApp::LoadProperties(const std::string& path)
{
    log.push_back("app.LoadProperties " + path);
    return true;
}

int FakeGameApp::GetIntProperty(const std::string& name)
{
    const auto found = properties.find(name);
    // A missing property gives -66, which differs from a property stored as 0.
    return found == properties.end() ? -66 : found->second;
}

std::shared_ptr<Brio::SoundInstance> FakeGameApp::PlaySample(int soundId, int, float, bool looping)
{
    log.push_back("app.PlaySample " + std::to_string(soundId) + (looping ? " looping" : ""));
    // The request is already logged at this point, so a silent sound still shows up in the log,
    // but it adds nothing to the played list and the caller gets null.
    if (std::find(silentSounds.begin(), silentSounds.end(), soundId) != silentSounds.end())
        return nullptr;
    auto instance = std::make_shared<FakeSoundInstance>();
    played.push_back(instance);
    return instance;
}

void FakeGameApp::ReleaseSoundInstance(const std::shared_ptr<Brio::SoundInstance>& instance)
{
    log.push_back("app.ReleaseSoundInstance");
    // The instance is noted before it is released, and it must not be null.
    releasedInstances.push_back(instance);
    instance->Release();
}

void FakeGameApp::RemoveScreenDeferred(Brio::GamesBase& screen)
{
    log.push_back(std::string("app.RemoveScreenDeferred ") + screen.GetClassName());
}

void FakeGameApp::PushScreen(std::shared_ptr<Brio::Widget> screen, bool replace)
{
    log.push_back(std::string("app.PushScreen") + (replace ? " replace" : ""));
    // Keeps the screen alive and lets the test look at it; nothing is shown.
    pushedScreens.push_back(std::move(screen));
}

void FakeGameApp::PopToBottomScreen()
{
    log.push_back("app.PopToBottomScreen");
}

std::shared_ptr<Brio::IScreensManager> FakeGameApp::CreateScreensManager(Brio::GamesBase& screen)
{
    // A test's own factory takes precedence, and then neither the log nor the screens member is
    // touched. Otherwise each call makes a new manager that replaces the last one.
    if (makeScreens)
        return makeScreens(screen);
    screens = std::make_shared<RecordingScreens>(log);
    return screens;
}

std::shared_ptr<Brio::IOverlayScreen> FakeGameApp::CreateFadingSceneScreen(Brio::GamesBase& screen)
{
    // Works like CreateScreensManager: the test's factory first, else a new logging screen kept in
    // majorHint.
    if (makeMajorHint)
        return makeMajorHint(screen);
    majorHint = std::make_shared<FakeOverlayScreen>(log);
    return majorHint;
}

namespace {

std::string ScreenName(const std::shared_ptr<Brio::Widget>& screen)
{
    // The cast gives null both for a null pointer and for a widget that is not a game screen, so
    // the pointer itself is tested again to log "none" or "widget".
    const auto* game = dynamic_cast<const Brio::GamesBase*>(screen.get());
    return game ? game->GetClassName() : screen ? "widget" : "none";
}

} // namespace

void FakeGameApp::PushScreenDeferred(std::shared_ptr<Brio::Widget> screen, bool replace)
{
    // The name has to be read before the pointer is moved into the list on the next line;
    // afterwards it would be logged as "none".
    log.push_back("app.PushScreenDeferred " + ScreenName(screen) + (replace ? " replace" : ""));
    pushedScreens.push_back(std::move(screen));
}

void FakeGameApp::PopScreenDeferred()
{
    log.push_back("app.PopScreenDeferred");
}

Brio::sLocationMade FakeGameApp::MakeLocation(const std::string& className)
{
    log.push_back("app.MakeLocation " + className);
    // Without a factory from the test the result is a default-constructed sLocationMade.
    return makeLocation ? makeLocation(className) : Brio::sLocationMade();
}

} // namespace BrioTest
