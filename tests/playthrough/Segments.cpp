/*
 * Keeps the walkthroughs in one map keyed by class name, registers gtest cases from the location
 * list, and plays a single walkthrough on its own. Static initialisers fill the map before the
 * tests run; a test body then looks its segment up by the class name it was given.
 * PlaySegmentAlone brings the game through the menu and hands the segment a set of hooks. Through
 * them the segment calls back at each checkpoint, which settles the picture, draws a frame and
 * adds its checksum to the list returned at the end.
 */
#include "Segments.h"

#include "SegmentMinigames.h"

#include "game/LocationList.h"
#include "game/app/LoadingScreen.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/cutscenes/Cutscene.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/melody/OrderGame.h"
#include "support/game/Gallery.h"
#include "support/game/LocationPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

namespace BrioTest {

namespace {

std::map<std::string, Segment>& Registry()
{
    // Built on the first call, so a static initialiser in another source file can register a
    // segment whatever order the files are initialised in.
    static std::map<std::string, Segment> segments;
    return segments;
}

} // namespace

bool RegisterSegment(Segment segment)
{
    // Copied before the move, so the key never depends on a segment that has already been emptied.
    const std::string name = segment.className;
    // emplace does not overwrite: a second segment for the same class is dropped, the first stays,
    // and the result is false.
    return Registry().emplace(name, std::move(segment)).second;
}

std::vector<std::string> ChainLocations()
{
    std::vector<std::string> names;
    for (const Brio::sListedLocation& location : Brio::kLocationList)
        if (location.inChain)
            names.push_back(location.className);
    return names;
}

namespace {

// Each test's fixture is the plain testing::Test, as TEST's is, so that both kinds share a suite.
class ListedLocationTest : public ::testing::Test {
public:
    ListedLocationTest(void (*body)(const std::string&), std::string className)
        : mBody(body), mClassName(std::move(className))
    {
    }
    void TestBody() override { mBody(mClassName); }

private:
    void (*mBody)(const std::string&);
    std::string mClassName;
};

// The factory runs only when gtest starts the test, so it captures its own copy of the class name.
// Its return type is spelled out because gtest takes the suite's fixture class from it.
void RegisterListedTest(const char* suite, const char* prefix, const Brio::sListedLocation& location,
                        void (*body)(const std::string& className), const char* file, int line)
{
    // The letter is made a string first, so that + joins text: "Walkthrough" and 'J' give
    // "WalkthroughJ".
    const std::string name = prefix + std::string(1, location.letter);
    const std::string className = location.className;
    ::testing::RegisterTest(suite, name.c_str(), nullptr, nullptr, file, line,
                            [body, className]() -> ::testing::Test* { return new ListedLocationTest(body, className); });
}

} // namespace

void RegisterPerLocation(const char* suite, const char* prefix, bool (*accept)(const Brio::sListedLocation&),
                         void (*body)(const std::string& className), const char* file, int line)
{
    for (const Brio::sListedLocation& location : Brio::kLocationList)
        if (accept(location))
            RegisterListedTest(suite, prefix, location, body, file, line);
}

void RegisterForLocation(const char* suite, const char* prefix, const std::string& className,
                         void (*body)(const std::string& className), const char* file, int line)
{
    // A class the list does not have registers no test and reports nothing.
    if (const Brio::sListedLocation* location = FindListedLocation(className))
        RegisterListedTest(suite, prefix, *location, body, file, line);
}

const Brio::sListedLocation* FindListedLocation(const std::string& className)
{
    // Bound by reference, since the address returned must be that of the list's own entry and not
    // of a loop copy.
    for (const Brio::sListedLocation& location : Brio::kLocationList)
        if (className == location.className)
            return &location;
    return nullptr;
}

// The reference stays good while other segments are added, as a map does not move its entries. An
// unknown class throws.
const Segment& FindSegment(const std::string& className)
{
    const auto found = Registry().find(className);
    if (found == Registry().end())
        throw std::runtime_error("no segment plays " + className);
    return found->second;
}

void SettleForPicture(PlayDriver& game)
{
    // The longest fade-in of a cutscene's first picture.
    constexpr float kCutsceneFadeIn = 0.5f;
    // A minigame whose pictures load comes on behind the loading screen.
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::LoadingScreen*>(game.TopScreen()) == nullptr; },
                          "the loading screen gone", 30.0f);
    // Looked up again on each call, because the top screen can change while time runs forward.
    const auto top = [&game] { return dynamic_cast<Brio::GamesBase*>(game.TopScreen()); };
    if (!top())
        return;
    // The minigames that draw nothing until their set-up, which waits for the fade time.
    const auto setUp = [](const Brio::GamesBase& screen) {
        if (const auto* symbols = dynamic_cast<const Brio::HiddenMatchingElements*>(&screen))
            return symbols->IsSetUp();
        if (const auto* melody = dynamic_cast<const Brio::TH1OrderGame*>(&screen))
            return melody->IsSetUp();
        return true;
    };
    game.FastForwardUntil(
        [&] {
            const Brio::GamesBase* screen = top();
            // With no such screen on top any more the wait ends at once instead of running into
            // its timeout.
            return !screen || (setUp(*screen) && OutOfTheBlack(*screen));
        },
        "the top screen set up and out of the black", 10.0f);
    // The symbols' board drops in after the set-up.
    if (dynamic_cast<Brio::HiddenMatchingElements*>(game.TopScreen()) != nullptr)
        game.FastForward(Brio::HiddenMatchingElements::kDropTime);
    // A message or a tutorial's panel that is fading in.
    const auto fadingIn = [&] {
        const Brio::GamesBase* screen = top();
        if (!screen)
            return false;
        const auto comingIn = [](const Brio::Hint& text) {
            // A text without a timer counts as fully shown; a timed one is awaited until its
            // elapsed time reaches its fade time.
            return text.IsTimed() && text.GetElapsed() < text.GetFadeTime();
        };
        return (screen->IsMessageVisible() && comingIn(screen->GetMessageHint())) ||
               (screen->IsTutorialVisible() && comingIn(screen->GetTutorialHint()));
    };
    game.FastForwardUntil([&] { return !fadingIn(); }, "the message faded in", 5.0f);
    const auto cutscene = [&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()); };
    if (!cutscene())
        return;
    game.FastForwardUntil([&] { return !cutscene() || cutscene()->IsRunning(); }, "the cutscene running", 30.0f);
    // Asked again because the wait above also ends when the cutscene has gone. The 0.1 s on top
    // carries the picture past the end of the fade.
    if (cutscene())
        game.FastForward(kCutsceneFadeIn + 0.1f);
}

std::filesystem::path SegmentGalleryFolder(const std::string& className)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return GalleryFolder() / PictureFileName(className);
    return GalleryFolder() / PictureFileName(test->test_suite_name()) / PictureFileName(test->name());
}

// The hooks hold the game, the segment and the frame list by reference, so all three must outlive
// them.
SegmentHooks StandaloneHooks(PlayDriver& game, const Segment& segment, std::vector<std::uint64_t>& frames)
{
    // Only this run's pictures: a checkpoint renamed or gone leaves no picture behind.
    const std::filesystem::path folder = SegmentGalleryFolder(segment.className);
    std::error_code error;
    // With the error code passed in, a folder that cannot be removed does not throw, and the run
    // goes on.
    std::filesystem::remove_all(folder, error);
    // Shared, so that copies of the hook go on with one numbering instead of each starting from
    // its own count.
    const auto taken = std::make_shared<int>(0);
    SegmentHooks hooks;
    hooks.checkpoint = [&game, &frames, folder, taken](const std::string& name) {
        SettleForPicture(game);
        game.Step();
        // Checksum and pixels are both read after the one step above, with no time passing in
        // between, so they belong together.
        frames.push_back(game.GetFrameChecksums().back());
        // Numbered in the order of play.
        char number[16];
        // The first checkpoint gets "01_" and the twelfth "12_", so the files sort in order of
        // play up to 99.
        std::snprintf(number, sizeof number, "%02d_", ++*taken);
        const std::filesystem::path png = folder / (number + PictureFileName(name) + ".png");
        if (!WritePng(png, game.GetLastFramePixels(), game.GetLastFrameWidth()))
            ADD_FAILURE() << "the frame of \"" << name << "\" could not be written to " << png.string();
    };
    hooks.middle = [&game, &segment] {
        // Taken before leaving, while the location is still on top; the second dump waits until
        // the location is built again.
        const std::string before = segment.dump(game);
        LeaveThroughExit(game);
        ClickPlay(game);
        WaitForLocationBuilt(game, segment.className);
        EXPECT_EQ(segment.dump(game), before) << segment.className << " continued from its save";
    };
    // Does nothing, but must be set: calling an empty std::function throws.
    hooks.beforeFinalAction = [] {};
    return hooks;
}

std::vector<std::uint64_t> PlaySegmentAlone(PlayDriver& game, const std::string& className)
{
    // Looked up before the game starts, so an unregistered class fails at once.
    const Segment& segment = FindSegment(className);
    StartToMenu(game);
    ClickPlay(game);
    std::vector<std::uint64_t> frames;
    segment.play(game, StandaloneHooks(game, segment, frames));
    return frames;
}

} // namespace BrioTest
