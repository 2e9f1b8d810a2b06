/*
 * Drives a take-and-use screen without real sound, graphics or input and checks its combo scoring,
 * sub-view changes, arrow hover, glimmer, use of the held item, object factories and hint effects.
 * TakeUseScreen turns the screen's output into lines of text in a log, and many tests compare
 * those lines in order. Sub-views are local structures handed to the screen by address, and the
 * factories add objects to whichever one is current, so a test makes a sub-view current before it
 * creates anything. Time moves forward just by the amounts a test passes to UpdateTime or to the
 * command manager's Update.
 */
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cmath>
#include <cstring>
#include <sstream>
#include <set>

namespace BrioTest {
namespace {

using Brio::ActiveObject;
using Brio::BrioVector2;
using Brio::TakeUseGamesBase;

// The screen under test with its outputs replaced by log lines. Built without a log it drops those
// lines, which suits tests that look at return values and counters alone.
class TakeUseScreen : public TakeUseGamesBase {
public:
    TakeUseScreen() : TakeUseGamesBase(Brio::GetGameApp()) {}
    explicit TakeUseScreen(GameLog& log) : TakeUseGamesBase(Brio::GetGameApp()), mLog(&log) {}

    const char* GetClassName() const override { return "TakeUseScreen"; }

    bool PlaySoundNamed(const std::string& id, int, double, bool, float, bool) override
    {
        Log("sound " + id);
        return true;
    }
    // The delay is cut to its first three characters so that expected lines stay short: 0.1
    // becomes "0.100000" and is logged as "0.1". Delays that differ after the first decimal look
    // the same in the log.
    void PlaySoundNamedLater(float delay, const std::string& id, int, double, bool, float, bool) override
    {
        Log("sound later " + std::to_string(delay).substr(0, 3) + " " + id);
    }
    // The x coordinate is logged as a whole number, which lets a test tell by position which
    // object a particle belongs to. No particle system is made, so the calling code has to cope
    // with the null result.
    std::shared_ptr<Brio::noxParticleSystem> SpawnParticles(const std::string& id, float x, float,
                                                            bool) override
    {
        Log("particle " + id + " " + std::to_string(static_cast<int>(x)));
        return nullptr;
    }

    using TakeUseGamesBase::mSceneReady;

    // Saves the base part alone. The log pointer belongs to the running test and means nothing in
    // an archive, so a loaded screen starts with a null mLog and logs nothing.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TakeUseGamesBase>(*this);
    }

protected:
    // The point is written only for a highlighted hint, so an expected line such as "hint
    // TXT_START at 300" checks the highlight flag and the x coordinate together.
    void ShowStartHintText(const std::string& textId, bool highlight, const BrioVector2& point) override
    {
        Log("hint " + textId + (highlight ? " at " + std::to_string(static_cast<int>(point.x)) : ""));
    }

private:
    void Log(const std::string& text)
    {
        if (mLog != nullptr)
            mLog->push_back(text);
    }
    GameLog* mLog = nullptr;
};

// Shared set-up for the screen tests: known combo properties and a glimmer state that starts
// fresh.
class TakeUseTest : public CoreTest {
protected:
    TakeUseTest()
    {
        app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 3}, {"COMBO_POINTS", 10},
                          {"CORRECT_ACTION_POINTS", 50}};
        // The glimmer state is static and so outlives each screen. It is reset here and again in
        // the destructor; otherwise the sparkle times and the objects already shown in one test
        // would carry over into the next.
        TakeUseGamesBase::ResetGlimmerState();
    }
    ~TakeUseTest() override { TakeUseGamesBase::ResetGlimmerState(); }

    // A scene file of the text, loaded into the sub-view's scene.
    void LoadInto(TakeUseGamesBase::sSubGame& subGame, const std::string& name, const std::string& text)
    {
        const std::string path = folder.Write(name, text);
        // A fatal assertion inside a helper leaves the helper, not the test that called it. After
        // a failed load the test therefore runs on with an unloaded scene, and its later failures
        // follow from this one.
        ASSERT_TRUE(subGame.scene->LoadFile(path)) << subGame.scene->GetLoadMessage();
    }

    GameLog log;
};

// --- combo score -------------------------------------------------------------------------

TEST_F(TakeUseTest, ScoredActionsFollowTheComboFormula)
{
    // One run of actions on a new screen. The points list has an entry for each C and none for a
    // W, since breaking the combo yields no points.
    struct Case {
        const char* name;
        std::map<std::string, int> properties;
        const char* actions; // C correct, W wrong
        std::vector<int> points;
        int counterAfter;
    };
    // Points are CORRECT_ACTION_POINTS + counter / COMBO_DIVIDER * COMBO_POINTS, in whole numbers,
    // with the counter as it was before the action. In the second case the counter runs 5, 6, 7: 1
    // + 2 * 7 = 15, then 1 + 3 * 7 = 22 twice, and it ends at 8. In the third, -4 / 3 and -3 / 3
    // are both -1, giving 50 - 10 = 40, while -2 / 3 is already 0; rounding down would have given
    // 30 for the first action.
    const Case cases[] = {
        {"six in a row, broken, again",
         {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 3}, {"COMBO_POINTS", 10}, {"CORRECT_ACTION_POINTS", 50}},
         "CCCCCCWC",
         {50, 50, 50, 60, 60, 60, 50},
         1},
        {"the length is the counter's start",
         {{"COMBO_LENGTH", 5}, {"COMBO_DIVIDER", 2}, {"COMBO_POINTS", 7}, {"CORRECT_ACTION_POINTS", 1}},
         "CCC",
         {15, 22, 22},
         8},
        {"a negative counter truncates toward zero",
         {{"COMBO_LENGTH", -4}, {"COMBO_DIVIDER", 3}, {"COMBO_POINTS", 10}, {"CORRECT_ACTION_POINTS", 50}},
         "CCCCC",
         {40, 40, 50, 50, 50},
         1},
        {"a divider of 0 gives no bonus",
         {{"COMBO_LENGTH", 9}, {"COMBO_DIVIDER", 0}, {"COMBO_POINTS", 10}, {"CORRECT_ACTION_POINTS", 50}},
         "CC",
         {50, 50},
         11},
        {"a missing divider and length give no bonus from 0",
         {{"COMBO_POINTS", 10}, {"CORRECT_ACTION_POINTS", 50}},
         "CWC",
         {50, 50},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The properties are in place before the screen is built, so the case's values hold
        // whether the screen reads them at construction or later. A new screen per case also keeps
        // the counter of one case out of the next.
        app.properties = c.properties;
        TakeUseScreen screen;
        std::vector<int> points;
        for (const char* a = c.actions; *a != '\0'; ++a) {
            if (*a == 'C')
                points.push_back(screen.ScoreCorrectAction());
            else
                screen.BreakCombo();
        }
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(screen.GetComboCounter(), c.counterAfter);
        // Each case ends with a correct action, after which the idle countdown has to stand at its
        // full length.
        EXPECT_EQ(screen.GetIdleCountdown(), TakeUseGamesBase::kIdleSeconds);
    }
}

TEST_F(TakeUseTest, BadComboPropertiesAreRefusedWithAMessage)
{
    // COMBO_LENGTH is left out and the divider is 0, so two problems are expected, in that order.
    // Reading still gives usable rules: the length falls back to 0 and the bonus is off, which
    // keeps the division by 0 from being reached.
    app.properties = {{"COMBO_DIVIDER", 0}, {"COMBO_POINTS", 10}, {"CORRECT_ACTION_POINTS", 50}};
    std::vector<std::string> problems;
    const Brio::sComboRules rules = Brio::ReadComboRules(&app, &problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("COMBO_LENGTH"), std::string::npos);
    EXPECT_NE(problems[1].find("COMBO_DIVIDER is 0"), std::string::npos);
    EXPECT_FALSE(rules.bonusOn);
    EXPECT_EQ(rules.length, 0);

    // A missing divider is reported in other words than a divider of 0, so the message tells which
    // mistake the properties hold. The length is still missing, hence two problems again.
    app.properties.erase("COMBO_DIVIDER");
    problems.clear();
    Brio::ReadComboRules(&app, &problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[1].find("COMBO_DIVIDER is missing"), std::string::npos);

    app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 3}, {"COMBO_POINTS", 10}, {"CORRECT_ACTION_POINTS", 50}};
    problems.clear();
    EXPECT_TRUE(Brio::ReadComboRules(&app, &problems).bonusOn);
    EXPECT_TRUE(problems.empty());
}

TEST_F(TakeUseTest, PointsReachTheHudAndClearingTheSceneKeepsTheCombo)
{
    TakeUseScreen screen;
    // Two actions with counters 0 and 1 both give 50, because 0 / 3 and 1 / 3 are 0. The counter
    // of 2 must then survive ClearScene, which drops the sub-views but not the running combo.
    screen.ScoreCorrectAction();
    screen.ScoreCorrectAction();
    screen.ClearScene();
    EXPECT_EQ(screen.GetComboCounter(), 2);
    EXPECT_EQ(EntriesOf(app.log, "hud.AddPoints"), (GameLog{"hud.AddPoints 50", "hud.AddPoints 50"}));
}

// --- sub-views ---------------------------------------------------------------------------

constexpr const char* kStartHintScene =
    "<scene><root/><variables>"
    "<var name=\"LocationStartHint\" value=\"TXT_START\"/>"
    "<var name=\"MajorHintSnd\" value=\"SND_START\"/>"
    "<var name=\"MajorHintHighlight\" value=\"true\"/>"
    "<struct name=\"HighlightPos\" x=\"300\" y=\"200\"/>"
    "</variables></scene>";

TEST_F(TakeUseTest, EnteringASubViewShowsItsStartHintOnceThenPlaysTheWalkSound)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame hall;
    TakeUseGamesBase::sSubGame cellar;
    LoadInto(hall, "hall.xml", kStartHintScene);
    // The cellar has no start hint and sets mbNoWalkSnd, so entering it adds nothing to the log.
    // Whatever appears there after the scene is ready comes from the hall.
    LoadInto(cellar, "cellar.xml", "<scene><root/><variables><var name=\"mbNoWalkSnd\" value=\"1\"/></variables></scene>");
    screen.AddSubGames(&hall, &cellar, nullptr, nullptr, nullptr);

    // While the scene is being built nothing is shown or played, and the hint stays pending.
    EXPECT_TRUE(screen.GoToSubGame(&hall));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(hall.startHintShown);
    EXPECT_EQ(screen.GetScene(), hall.scene.get());

    // From here on entering has effects. The first visit to the hall logs the delayed sound and
    // the hint, the second finds startHintShown set and plays the walk sound instead, and both
    // cellar visits stay silent, which leaves three lines. The hall was already current before the
    // first of these calls, so entering the current sub-view again must still bring up its pending
    // hint.
    screen.OnSceneReady(false);
    screen.GoToSubGame(&hall);
    screen.GoToSubGame(&cellar);
    screen.GoToSubGame(&hall);
    screen.GoToSubGame(&cellar);
    EXPECT_EQ(log, (GameLog{"sound later 0.1 SND_START", "hint TXT_START at 300", "sound SND_COMMON_NEXT_LOCATION"}));
    EXPECT_FALSE(screen.GoToSubGame(nullptr));

    // Help shows the start hint again with its sound, at once.
    log.clear();
    // The cellar is current at this point, and help shows the hint of the current sub-view, so the
    // hall is entered first. The log is cleared afterwards to drop the walk sound of that entry.
    screen.GoToSubGame(&hall);
    log.clear();
    screen.ShowHelp();
    EXPECT_EQ(log, (GameLog{"sound SND_START", "hint TXT_START at 300"}));
}

TEST_F(TakeUseTest, SubViewIndexAndPropertiesReadOncePerReset)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame a, b, c;
    screen.AddSubGame(&a);
    // A null sub-view is ignored and takes up no index, so b gets index 1 and the list holds two.
    screen.AddSubGame(nullptr);
    screen.AddSubGame(&b);
    EXPECT_EQ(screen.GetSubGames().size(), 2u);
    screen.SetCurrentSubGameByIndex(1);
    EXPECT_EQ(screen.GetCurrentSubGameIndex(), 1);
    // An index beyond the list selects the first sub-view. As b was current before the call,
    // seeing a shows a real fallback and not a selection left alone.
    screen.SetCurrentSubGameByIndex(7);
    EXPECT_EQ(screen.GetCurrentSubGame(), &a);
    // A sub-view that was never added can still be made current; it then has no place in the list
    // and its index is -1.
    screen.SetCurrentSubGame(&c);
    EXPECT_EQ(screen.GetCurrentSubGameIndex(), -1);

    // An unloaded scene keeps the defaults and is read once it loads; again only after a reset.
    EXPECT_FALSE(c.propertiesRead);
    LoadInto(c, "c.xml", kStartHintScene);
    screen.SetCurrentSubGame(&c);
    EXPECT_TRUE(c.propertiesRead);
    EXPECT_EQ(c.LocationStartHint, "TXT_START");
    EXPECT_EQ(c.HighlightPos.x, 300.0f);
    // The text is altered by hand to catch a second read: had SetCurrentSubGame read the
    // properties again, it would have put "TXT_START" back.
    c.LocationStartHint = "changed";
    screen.SetCurrentSubGame(&c);
    EXPECT_EQ(c.LocationStartHint, "changed");
    // Reset clears the read flag and unloads the scene but leaves the texts that were read, so a
    // non-empty text is no sign that the properties are current. Code that needs to know has to
    // ask propertiesRead.
    c.Reset();
    EXPECT_FALSE(c.propertiesRead);
    EXPECT_EQ(c.LocationStartHint, "changed") << "strings survive a reset";
    EXPECT_FALSE(c.scene->IsLoaded());

    screen.ClearScene();
    EXPECT_EQ(screen.GetCurrentSubGame(), nullptr);
    EXPECT_EQ(screen.GetScene(), nullptr);
}

TEST_F(TakeUseTest, ArrowsShowOverWhileTheMouseIsOnTheirObject)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame view;
    LoadInto(view, "arrows.xml",
             "<scene><root><clip name=\"Arrow\"><clip name=\"OVER\" visible=\"0\"/><clip name=\"OUT\"/></clip>"
             "<clip name=\"Door\"/></root></scene>");
    screen.GoToSubGame(&view);
    const auto door = screen.MakeActiveObject("_root", "Door", 0, 0, 10, 10, "", {});
    ASSERT_TRUE(door);
    // Installs both mouse handlers on the door, one turning the arrow's OVER clip on and OUT off,
    // the other doing the reverse. The scene file starts with OVER hidden, so the checks after the
    // enter handler see a change in both clips.
    screen.SetArrowHover(door, "_root.Arrow", view.scene.get());
    const Brio::ClipPtr over = view.scene->GetClip("_root.Arrow.OVER");
    const Brio::ClipPtr out = view.scene->GetClip("_root.Arrow.OUT");
    // The handlers are called directly, in place of a mouse moving over the door.
    door->GetEnterHandler()();
    EXPECT_TRUE(over->IsVisible());
    EXPECT_FALSE(out->IsVisible());
    door->GetLeaveHandler()();
    EXPECT_FALSE(over->IsVisible());
    EXPECT_TRUE(out->IsVisible());

    // Nothing without a scene or a path.
    screen.mEnableArrow("_root.Arrow", true, nullptr);
    screen.mEnableArrow("", true, view.scene.get());
    EXPECT_FALSE(over->IsVisible());
}

// Name, form code and bound size of a saved callback record.
void ExpectRecord(const boost::function<void()>& callback, std::int32_t code, std::int32_t boundSize)
{
    // The layout read back here is one leading byte, a 4-byte name length, the name, then the form
    // code and the bound size as 4 bytes each, which makes 13 bytes besides the name. With the 30
    // characters of "TakeUseGamesBase::mEnableArrow" the code starts at byte 35 and the size at
    // byte 39.
    std::ostringstream out;
    {
        // The no_header flag leaves out the archive's own preamble so that the record starts at
        // byte 0. The inner block ends the archive before the stream is read, so that everything
        // written has reached it.
        boost::archive::binary_oarchive ar(out, boost::archive::no_header);
        Brio::SaveFunctionByName(ar, callback);
    }
    const std::string bytes = out.str();
    ASSERT_GT(bytes.size(), 13u);
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 1, 4);
    // The length comes from the bytes themselves, so it is checked before it is used as an offset.
    // The strict comparison also demands at least one byte of bound arguments after the two
    // numbers.
    ASSERT_LT(13u + length, bytes.size());
    std::int32_t header[2] = {};
    // The numbers are copied out with memcpy since they follow a name of varying length and need
    // not be aligned for an int32.
    std::memcpy(header, bytes.data() + 5 + length, 8);
    EXPECT_EQ(bytes.substr(5, length), "TakeUseGamesBase::mEnableArrow");
    EXPECT_EQ(header[0], code);
    EXPECT_EQ(header[1], boundSize);
}

TEST_F(TakeUseTest, ArrowCallbacksAreSavedByTheirRegisteredName)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame view;
    screen.SetCurrentSubGame(&view);
    const auto door = screen.MakeActiveObject("_root", "Door", 0, 0, 10, 10, "", {});
    screen.SetArrowHover(door, "_root.Arrow", view.scene.get());
    ExpectRecord(door->GetEnterHandler(), 4, 37);
    ExpectRecord(door->GetLeaveHandler(), 4, 37);

    // The same function bound through a shared pointer is another form, with code 5 in place of 4
    // and four more bytes of bound data. Changing either number changes the layout of saved
    // callbacks.
    const boost::shared_ptr<TakeUseGamesBase> shared(new TakeUseScreen);
    ExpectRecord(boost::bind(&TakeUseGamesBase::mEnableArrow, shared, std::string(), true, view.scene.get()), 5, 41);
}

// --- glimmer -----------------------------------------------------------------------------

TEST_F(TakeUseTest, EachGlimmeringObjectSparklesOnceBeforeAnyRepeats)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame view;
    screen.GoToSubGame(&view);
    for (int i = 1; i <= 3; ++i)
        screen.MakeActiveObject("_root", "Shiny" + std::to_string(i), i * 100.0f, 0, 10, 10, "", {})
            ->SetGlimmering(true);
    // Not set to glimmer, and placed at x = 900 so that any sparkle on it would show up as " 900"
    // in the log.
    screen.MakeActiveObject("_root", "Dull", 900, 0, 10, 10, "", {});

    std::vector<float> times;
    GameLog sparkles;
    float clock = 0.0f;
    // Collects six sparkles, two rounds of three objects. The time limit keeps a screen that never
    // sparkles from looping for ever: with gaps of at most 17.5 s the sixth is due by 3 + 5 * 17.5
    // = 90.5 s, well below 200.
    while (sparkles.size() < 6 && clock < 200.0f) {
        // The log is emptied before each step, so whatever it holds afterwards happened in that
        // half second and can be given the current clock.
        log.clear();
        screen.UpdateTime(0.5f);
        clock += 0.5f;
        for (const std::string& entry : log) {
            if (entry.rfind("particle PARTICLE_COMMON_GLIMMERING", 0) == 0) {
                sparkles.push_back(entry);
                times.push_back(clock);
            }
        }
    }
    ASSERT_EQ(sparkles.size(), 6u);
    EXPECT_FLOAT_EQ(times[0], 3.0f);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 10.0f);
        EXPECT_LE(times[i] - times[i - 1], 17.5f);
    }
    // Three different lines in each half mean that every glimmering object had its turn before one
    // came again. The order within a round is left open, since a set ignores it.
    EXPECT_EQ(std::set<std::string>(sparkles.begin(), sparkles.begin() + 3).size(), 3u);
    EXPECT_EQ(std::set<std::string>(sparkles.begin() + 3, sparkles.end()).size(), 3u);
    for (const std::string& s : sparkles)
        EXPECT_EQ(s.find(" 900"), std::string::npos);

    // Switched off: no sparkle.
    screen.SetGlimmeringEnabled(false);
    log.clear();
    // 40 steps of 0.5 s make 20 s, longer than the largest gap of 17.5 s, so a sparkle would have
    // fallen due in this time had the glimmer stayed on.
    for (int i = 0; i < 40; ++i)
        screen.UpdateTime(0.5f);
    EXPECT_EQ(FindInLog(log, "particle"), -1);
}

// --- use walk ----------------------------------------------------------------------------

// A screen holding an item from the start.
class UseScreen : public TakeUseScreen {
public:
    explicit UseScreen(GameLog& log) : TakeUseScreen(log)
    {
        // The item has no scene and no images, as these tests look only at whether it is held and
        // who is offered it. Filling the held item directly avoids going through a pick.
        mHeldItem = Brio::Item::Create("Key", nullptr, {}, nullptr, nullptr, nullptr, "", "");
    }
    bool Holding() const { return static_cast<bool>(mHeldItem); }
};

// Held as the application holds its screens, so that hint rules can be made on it.
std::shared_ptr<UseScreen> MakeUseScreen(GameLog& log)
{
    const auto screen = std::make_shared<UseScreen>(log);
    // Set before the screen is handed out, because the tests call AddUseHint on it straight away.
    screen->mSelf = screen;
    return screen;
}

// The targets (named by rule index) whose use rule counted down.
std::string UsedOn(const TakeUseGamesBase& screen, const std::vector<std::string>& targets)
{
    // The tests create their rules with a count of 1, so a single report completes a rule and
    // IsDone tells that its object was named. A rule index with no entry in targets makes at()
    // throw instead of reading past the list.
    std::string names;
    for (int i = 0; i < screen.GetHintCount(); ++i) {
        const Brio::HintPtr rule = screen.GetHint(i);
        if (rule && rule->IsDone())
            names += targets.at(static_cast<std::size_t>(rule->GetIndex()));
    }
    return names;
}

TEST_F(TakeUseTest, TheHeldItemIsOfferedFromTheLastObjectToTheFirst)
{
    struct Case {
        const char* name;
        std::vector<int> answers; // per object, in the order added; -1: not under the point
        GameLog expected;
        const char* usedOn; // the object the hint rules hear of
        int combo;
    };
    // The search runs from the last object added, which is B, back to A. An answer of 1 or 2 ends
    // it, and the hint rule of that object hears of the use even when the answer was 2. An answer
    // of 0 counts as an incorrect action and the search goes on, so in the third case B breaks the
    // combo, A then scores, and the combo ends at 1.
    const Case cases[] = {
        {"the object added later is asked first", {1, 1},
         {"use B", "stats.OnCorrectItemAction TakeUseScreen", "hud.AddPoints 50"}, "B", 1},
        {"an answer of 2 ends the search", {1, 2},
         {"use B", "stats.OnIncorrectItemAction TakeUseScreen"}, "B", 0},
        {"an object that is hit but takes nothing is an incorrect action", {1, 0},
         {"use B", "stats.OnIncorrectItemAction TakeUseScreen", "use A", "stats.OnCorrectItemAction TakeUseScreen",
          "hud.AddPoints 50"},
         "A", 1},
        {"objects away from the point are not asked", {1, -1},
         {"use A", "stats.OnCorrectItemAction TakeUseScreen", "hud.AddPoints 50"}, "A", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.log.clear();
        // Declared ahead of the screen, so that it is destroyed after the screen that points to
        // it.
        TakeUseGamesBase::sSubGame view;
        // The screen writes to the same log as the application, which keeps handler calls,
        // statistics and points in one sequence and makes their order testable.
        const auto shared = MakeUseScreen(app.log);
        UseScreen& screen = *shared;
        screen.SetCurrentSubGame(&view);
        player->GetStatsCollector()->AttachGame(&screen);
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const std::string name(1, static_cast<char>('A' + i));
            // An object 40 wide at x = 500 is out of reach of the point (100, 100). Its answer of
            // -1 becomes 0 for the cast below, but the handler is never meant to run.
            const float x = c.answers[i] < 0 ? 500.0f : 100.0f;
            const auto object = screen.MakeActiveObject("_root", name, x, 100, 40, 40, "", {});
            const auto answer = static_cast<Brio::eUseResult>(std::max(0, c.answers[i]));
            object->SetUseHandler([this, name, answer](ActiveObject&, boost::shared_ptr<Brio::Item>&) {
                app.log.push_back("use " + name);
                return answer;
            });
            screen.AddUseHint(static_cast<int>(i), &view, "Key", name, 1, Brio::HintConditionPtr());
        }
        screen.OfferHeldItem(BrioVector2(100, 100), "Key");
        EXPECT_EQ(UsedOn(screen, {"A", "B"}), c.usedOn);
        GameLog seen;
        for (const std::string& entry : app.log) {
            // Only these four kinds of line are compared, since other parts of the application and
            // the screen write to this log as well.
            for (const char* prefix : {"use ", "stats.OnCorrectItemAction", "stats.OnIncorrectItemAction",
                                       "hud.AddPoints"}) {
                if (entry.rfind(prefix, 0) == 0)
                    seen.push_back(entry);
            }
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(screen.GetComboCounter(), c.combo);
    }
}

TEST_F(TakeUseTest, AUseHandlerThatRemovesObjectsNeverMakesTheWalkReadPastTheList)
{
    TakeUseGamesBase::sSubGame view;
    const auto shared = MakeUseScreen(log);
    UseScreen& screen = *shared;
    screen.SetCurrentSubGame(&view);
    screen.AddUseHint(0, &view, "Key", "Floor", 1, Brio::HintConditionPtr());
    screen.AddUseHint(1, &view, "Key", "Lock", 1, Brio::HintConditionPtr());
    screen.MakeActiveObject("_root", "Floor", 100, 100, 40, 40, "", {});
    const auto lock = screen.MakeActiveObject("_root", "Lock", 100, 100, 40, 40, "", {});
    // Lock was added last and is therefore asked first, at index 1 of two objects. Its handler
    // empties the list during the walk, so neither that index nor the next one down is valid
    // afterwards. The local pointer lock keeps the object itself alive while its own handler runs.
    lock->SetUseHandler([&view](ActiveObject& self, boost::shared_ptr<Brio::Item>&) {
        // The lock opens: it and everything else leave the sub-view.
        (void)self;
        view.objects.clear();
        return Brio::USE_CORRECT;
    });
    const TakeUseGamesBase::sUseOutcome outcome = screen.OfferHeldItem(BrioVector2(100, 100), "Key");
    EXPECT_TRUE(outcome.answered);
    EXPECT_EQ(UsedOn(screen, {"Floor", "Lock"}), "Lock") << "the object asked stands for the one gone";

    // A handler that consumes the item stops the walk.
    log.clear();
    // First would be asked after Second. Second empties the item and still answers that it did not
    // handle the use, so it is the missing item and not the answer that has to end the walk; the
    // empty log shows that First was not reached.
    const auto first = screen.MakeActiveObject("_root", "First", 100, 100, 40, 40, "", {});
    const auto second = screen.MakeActiveObject("_root", "Second", 100, 100, 40, 40, "", {});
    first->SetUseHandler([this](ActiveObject&, boost::shared_ptr<Brio::Item>&) {
        log.push_back("use First");
        return Brio::USE_CORRECT;
    });
    second->SetUseHandler([](ActiveObject&, boost::shared_ptr<Brio::Item>& item) {
        item.reset();
        return Brio::USE_NOT_HANDLED;
    });
    screen.OfferHeldItem(BrioVector2(100, 100), "Key");
    EXPECT_FALSE(screen.Holding());
    EXPECT_TRUE(log.empty());
}

TEST_F(TakeUseTest, AUseThatGoesToAnotherSubViewReportsTheObjectOfTheSubViewWalked)
{
    TakeUseGamesBase::sSubGame hall;
    TakeUseGamesBase::sSubGame cellar;
    const auto shared = MakeUseScreen(log);
    UseScreen& screen = *shared;
    // Objects go to the current sub-view, so the cellar is made current just to be filled. Both
    // sub-views end up with two objects, and Hatch has the same index 1 as Trapdoor. Looking the
    // object up by index after the change of sub-view would name Hatch.
    screen.SetCurrentSubGame(&cellar);
    screen.MakeActiveObject("_root", "Barrel", 500, 500, 40, 40, "", {});
    screen.MakeActiveObject("_root", "Hatch", 500, 500, 40, 40, "", {});
    screen.SetCurrentSubGame(&hall);
    screen.MakeActiveObject("_root", "Floor", 100, 100, 40, 40, "", {});
    const auto trapdoor = screen.MakeActiveObject("_root", "Trapdoor", 100, 100, 40, 40, "", {});
    trapdoor->SetUseHandler([&screen, &cellar](ActiveObject&, boost::shared_ptr<Brio::Item>&) {
        screen.GoToSubGame(&cellar);
        return Brio::USE_CORRECT;
    });
    // The rules of the sub-view now current hear of the trapdoor, not of the cellar's object
    // at the trapdoor's place in the list.
    screen.AddUseHint(0, &cellar, "Key", "Hatch", 1, Brio::HintConditionPtr());
    screen.AddUseHint(1, &cellar, "Key", "Trapdoor", 1, Brio::HintConditionPtr());
    EXPECT_TRUE(screen.OfferHeldItem(BrioVector2(100, 100), "Key").answered);
    EXPECT_EQ(screen.GetCurrentSubGame(), &cellar);
    EXPECT_EQ(UsedOn(screen, {"Hatch", "Trapdoor"}), "Trapdoor");
}

// --- factories ---------------------------------------------------------------------------

TEST_F(TakeUseTest, ActiveObjectsComeFromTheirDescriptionAndStandOnTheirClip)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame view;
    LoadInto(view, "objects.xml",
             "<scene><root><clip name=\"Chest\" transx=\"120\" transy=\"340\"/><clip name=\"Plain\"/></root>"
             "<variables>"
             "<struct name=\"ActiveObjectDef\" Width=\"64\" Height=\"48\" HintTime=\"4\" Hint=\"TXT_HINT\""
             " Context=\"TXT_CHEST\" ClickSound=\"SND_CHEST\" HitImage=\"IMAGE_NONE\" Glimmering=\"1\"/>"
             "</variables></scene>");
    EXPECT_FALSE(screen.CreateActiveObject("_root", "Chest", "ActiveObjectDef")) << "no sub-view yet";
    screen.SetCurrentSubGame(&view);

    // Size, texts, sound and glimmer come from the named structure in the scene's variables, while
    // the position comes from the clip's transx and transy.
    const auto chest = screen.CreateActiveObject("_root", "Chest", "ActiveObjectDef");
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->GetWidth(), 64);
    EXPECT_EQ(chest->GetHeight(), 48);
    EXPECT_EQ(chest->GetHintTime(), 4);
    EXPECT_EQ(chest->GetHintText(), "TXT_HINT");
    EXPECT_EQ(chest->GetTooltipText(), "TXT_CHEST");
    EXPECT_EQ(chest->GetClickSound(), "SND_CHEST");
    EXPECT_TRUE(chest->IsGlimmering());
    EXPECT_EQ(chest->GetPosition().x, 120.0f);
    EXPECT_EQ(chest->GetPosition().y, 340.0f);
    EXPECT_FALSE(chest->IsDrawnByOwner()) << "its clip draws it";
    EXPECT_EQ(chest->GetOwner(), &screen);

    // A description that does not exist is no error: the object is still made, with a size of 32
    // by 32, a hint time of -1 and the common click sound.
    const auto plain = screen.CreateActiveObject("_root", "Plain", "NoSuchDef");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetWidth(), 32);
    EXPECT_EQ(plain->GetHeight(), 32);
    EXPECT_EQ(plain->GetHintTime(), -1);
    EXPECT_EQ(plain->GetClickSound(), "SND_COMMON_CLICK");
    EXPECT_FALSE(plain->IsGlimmering());
    EXPECT_TRUE(plain->IsDrawnByOwner()) << "a clip at the origin leaves the object to its owner";

    // Both objects are listed in the order they were made, which the use walk depends on, and the
    // container holds them too.
    EXPECT_EQ(view.objects, (std::vector<boost::shared_ptr<Brio::BaseObject>>{chest, plain}));
    std::vector<Brio::ObjectsContainer::ObjectPtr> contained;
    view.container->GetObjects(contained);
    EXPECT_EQ(contained.size(), 2u);
}

// --- hint pointers -----------------------------------------------------------------------

class HintPointerTest : public TakeUseTest {
protected:
    // Builds an effect that emits for 1 s with particles living 2 s, so its total time is 3 s, the
    // number the tests below count against. The particle file is written first because the
    // manifest carries its path, and the manager is given to the system so that the screen can
    // find the effect by its id.
    HintPointerTest()
    {
        Brio::TNoxParticleSystemInfo info;
        info.nEmission = 30.0f;
        info.fLifetime = 1.0f;
        info.fParticleLifeMin = info.fParticleLifeMax = 2.0f;
        const std::string path = folder.Write("hint.xml", Brio::WriteParticleSystemInfo(info));
        system->mResourceManager = resources;
        resources->ParseResourcesData("fx.xml", "<ResourceManifest><Resources id=\"Fx\"><Particle id=\"PARTICLE_COMMON_HINT\" path=\""
                                                    + path + "\"/></Resources></ResourceManifest>");
    }

    // The last child clip of the view's "_root".
    Brio::ClipPtr LastEffect(TakeUseGamesBase::sSubGame& view)
    {
        const Brio::ClipPtr root = view.scene->GetClip("_root");
        return root->GetChildCount() > 0 ? root->GetChild(root->GetChildCount() - 1) : Brio::ClipPtr();
    }

    std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
};

TEST_F(HintPointerTest, TheSpiralRunsEightHalfCirclesOutward)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame view;
    LoadInto(view, "view.xml", "<scene><root/></scene>");
    screen.ShowCommonHintPointer(500, 300);
    EXPECT_EQ(view.scene->GetClip("_root")->GetChildCount(), 0) << "nothing without a sub-view";

    screen.SetCurrentSubGame(&view);
    screen.ShowCommonHintPointer(500, 300);
    const Brio::ClipPtr effect = LastEffect(view);
    ASSERT_TRUE(effect);
    EXPECT_FLOAT_EQ(effect->GetPosition().x, 490.0f);
    EXPECT_FLOAT_EQ(effect->GetPosition().y, 300.0f);

    // Each arc lasts pi / 4 s; its end point, relative to the pointed place.
    const float ends[8] = {10, -30, 30, -50, 50, -50, 70, -50};
    const float arc = static_cast<float>(M_PI) / 4.0f;
    const int steps = 40;
    for (int i = 0; i < 8; ++i) {
        for (int s = 0; s < steps; ++s)
            screen.GetCommandManager().Update(arc / steps);
        SCOPED_TRACE(i);
        EXPECT_NEAR(effect->GetPosition().x, 500.0f + ends[i], 0.5f);
        EXPECT_NEAR(effect->GetPosition().y, 300.0f, 0.5f);
    }
}

TEST_F(HintPointerTest, AnEffectsClipGoesWhenItsTotalTimeHasPassed)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame view;
    LoadInto(view, "view.xml", "<scene><root/></scene>");
    screen.SetCurrentSubGame(&view);
    const Brio::ClipPtr root = view.scene->GetClip("_root");
    const Brio::ClipPtr clip = screen.SpawnHintParticle("PARTICLE_COMMON_HINT", 10, 20);
    ASSERT_TRUE(clip);
    EXPECT_EQ(root->GetChildCount(), 1);
    // 29 steps reach 2.9 s and the three after them 3.2 s. The checks stay clear of 3.0 itself, as
    // repeated additions of 0.1 in float do not land on it exactly.
    for (int i = 0; i < 29; ++i)
        screen.GetCommandManager().Update(0.1f);
    EXPECT_EQ(root->GetChildCount(), 1) << "total time 3 s";
    for (int i = 0; i < 3; ++i)
        screen.GetCommandManager().Update(0.1f);
    EXPECT_EQ(root->GetChildCount(), 0);
}

TEST_F(HintPointerTest, AnEffectSavedWhileItRunsStillGoesAfterTheLoad)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame view;
    LoadInto(view, "view.xml", "<scene><root/></scene>");
    screen.SetCurrentSubGame(&view);
    ASSERT_TRUE(screen.SpawnHintParticle("PARTICLE_COMMON_HINT", 10, 20));
    for (int i = 0; i < 10; ++i)
        screen.GetCommandManager().Update(0.1f);
    // The effect's end, as it waits among the screen's pending commands (whose bookkeeping
    // callbacks name the screen, which this archive leaves out).
    Brio::TCommandManager pending;
    // Copies the action and the remaining delay of each command into a new manager. After 1 s of
    // running, the removal has 2 s left.
    for (const auto& command : screen.GetPendingCommands())
        pending.AddCommand(command->GetAction(), 0.0f, command->GetDelay());
    ASSERT_EQ(pending.GetCommands().size(), 1u);
    // The count of callbacks that could not be saved by name is kept across saves, so it is
    // compared with its value beforehand and not with 0.
    const std::size_t unnamed = Brio::GetUnmatchedCallbackCount();
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        // Scene and commands share one archive so that the loaded removal acts on the clip of the
        // loaded scene and not on a separate copy.
        out << view.scene << pending;
    }
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), unnamed) << "the effect's removal saved by name";
    const std::string bytes = stream.str();

    boost::shared_ptr<Brio::Scene> scene;
    Brio::TCommandManager commands;
    {
        // Opened before the archive and so closed after it, which keeps the scope active for the
        // whole load. The bytes must likewise stay alive as long as the archive reads from them.
        Brio::StoredPtrLoadScope records;
        Brio::BoundedIArchive in(bytes.data(), bytes.size());
        in >> scene >> commands;
        in.CheckInStep();
    }
    ASSERT_TRUE(scene);
    const Brio::ClipPtr root = scene->GetClip("_root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetChildCount(), 1) << "the effect's clip came back";
    // 19 steps make 1.9 s of the 2 s left, and three more make 2.2 s, the same margin on both
    // sides as in the test without saving.
    for (int i = 0; i < 19; ++i)
        commands.Update(0.1f);
    EXPECT_EQ(root->GetChildCount(), 1) << "2 s of its 3 s left";
    for (int i = 0; i < 3; ++i)
        commands.Update(0.1f);
    EXPECT_EQ(root->GetChildCount(), 0) << "the loaded effect's clip goes at its end";
}

TEST_F(HintPointerTest, TheCirclingGoesRoundThePointAndCanTurnTheClip)
{
    TakeUseScreen screen(log);
    TakeUseGamesBase::sSubGame view;
    LoadInto(view, "view.xml", "<scene><root/></scene>");
    screen.SetCurrentSubGame(&view);
    screen.ShowCirclingHint("PARTICLE_COMMON_HINT", 200, 100, 35, 200, 6, true, true);
    const Brio::ClipPtr effect = LastEffect(view);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->IsDrawAbsolute());
    // The circling starts to the left of the centre, at 200 - 35 = 165.
    EXPECT_FLOAT_EQ(effect->GetPosition().x, 165.0f);
    // A quarter turn takes (pi / 2) / (200 / 35) s.
    const float quarter = static_cast<float>(M_PI) / 2.0f * 35.0f / 200.0f;
    for (int s = 0; s < 20; ++s)
        screen.GetCommandManager().Update(quarter / 20);
    const BrioVector2 p = effect->GetPosition();
    EXPECT_NEAR(std::hypot(p.x - 200.0f, p.y - 100.0f), 35.0f, 0.5f);
    // After a quarter turn from the left the clip is straight above or below the centre; the
    // absolute value accepts either direction. In the rotation check, adding 360 before fmod
    // brings -90 to 270, so the result does not depend on how the angle's sign is stored.
    EXPECT_NEAR(std::fabs(p.y - 100.0f), 35.0f, 0.5f);
    // Turned back against the circling: -90 degrees.
    EXPECT_NEAR(std::fmod(effect->GetTransformPtr()->GetRotationDegrees() + 360.0f, 360.0f), 270.0f, 1.0f);
}

} // namespace
} // namespace BrioTest

// Registers the class under a fixed name, which Boost needs to save a screen through a pointer to
// its base class, as the shared-pointer callback record does. The macros have to stand at global
// scope and after the archive headers.
BOOST_CLASS_EXPORT_KEY2(BrioTest::TakeUseScreen, "TakeUseScreen")
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::TakeUseScreen)
