// Hidden-object lists: layout, lines, collection with its pulse and flight, finishing, the
// wild-click penalty and the registered show member.
#include "TakeUseTestSupport.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/Path.h"
#include "game/core/HiddenObjectsList.h"
#include "support/RecordingRenderer.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace BrioTest;
using Brio::HiddenObjectsList;

namespace {

// Tests the hidden-object list against a recording host, so that sounds, callbacks and statistics
// calls can be compared as ordered logs. The fixture gives the list a fixed-width font, a host
// with one sub-view, and a finish callback that writes to the host's log. A found item goes
// through CollectItem into a pulse of two seconds, then into a flight that Update moves on, and
// its arrival counts the line and may finish the list. The save tests write the list to bytes,
// change a single field and load the result through LoadList. The font is a setting of the class
// and not of one list, so the destructor takes it back before the font member dies.
class HiddenObjectsListTest : public CoreTest {
protected:
    HiddenObjectsListTest()
    {
        HiddenObjectsList::SetListFont(&font);
        host = TestTakeUse::Make();
        view = &host->AddSubGame(Brio::Scene::Create());
        list = HiddenObjectsList::Create(host, "HO");
        list->SetOnFinished([this] { host->log.push_back("finished"); });
        // Attached so that finishing or destroying a list reaches the statistics, whose calls the
        // tests read from app.log.
        player->GetStatsCollector()->AttachGame(host.get());
    }
    ~HiddenObjectsListTest() override { HiddenObjectsList::SetListFont(nullptr); }

    boost::shared_ptr<Brio::Item> MakeItem(const std::string& name, const std::string& type, float x, float y)
    {
        // The item lives in the fixture's sub-view, and a list matches it by type, not by name.
        const auto item = MakeTestItem(*host, name, type, view->scene);
        item->SetPosition(x, y);
        return item;
    }

    // Updates until the item has arrived or the steps run out; the steps taken.
    int FlyUntilArrived(int maxSteps)
    {
        int steps = 0;
        // The step bound ends the loop when an item never lands. A result equal to maxSteps
        // therefore means "not arrived", which is why callers compare with less-than.
        while (!list->GetFloatingItems().empty() && steps < maxSteps) {
            list->Update(0.02f);
            ++steps;
        }
        return steps;
    }

    // The list as a location's save holds it.
    std::string SavedList() const
    {
        // The inner block destroys the archive before the stream is read, so whatever it writes on
        // closing is part of the result.
        std::ostringstream out;
        {
            boost::archive::binary_oarchive ar(out);
            ar << list;
        }
        return out.str();
    }

    // Reads a saved list back as a location's load does. A refusal throws ArchiveLoadError
    // and leaves the archive out of step.
    static boost::shared_ptr<HiddenObjectsList> LoadList(const std::string& bytes)
    {
        boost::shared_ptr<HiddenObjectsList> loaded;
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size());
        // The exception is caught only to check the archive's state and is thrown on, so a
        // caller's EXPECT_THROW still sees it.
        try {
            ar >> loaded;
        } catch (const Brio::ArchiveLoadError&) {
            EXPECT_FALSE(ar.IsInStep());
            throw;
        }
        return loaded;
    }

    // Members die from last to first: the list goes before the host it was made for and before
    // this font.
    TestFont font;
    boost::shared_ptr<TestTakeUse> host;
    // Borrowed from the host, so it must not be used after the host is gone.
    TestTakeUse::sSubGame* view = nullptr;
    boost::shared_ptr<HiddenObjectsList> list;
};

TEST_F(HiddenObjectsListTest, LayoutCentresOneColumnAndSpacesSeveral)
{
    // One list to lay out and the values Layout must give it. The test font makes a character 10
    // pixels wide, and the panel measures 710 across.
    struct Case {
        int perColumn;
        std::vector<std::pair<std::string, int>> lines;
        int columns;
        int spacing;
        float marginX;
        float marginY;
    };
    // Worked from the rows: "Coin" with a counter is measured as eight characters, 80 pixels, so a
    // single column starts at (710 - 80) / 2 = 315. With 12 coins it is still 80, since the
    // count's digits are not measured. Lamp, Bell and Cup at two per column give widths of 40 and
    // 30, leaving 710 - 32 - 70 = 608 between the columns, where 32 is the 16-pixel margin on both
    // sides. Three columns of 300 need more than the panel has, so the minimum of 5 applies.
    const Case cases[] = {
        {99, {{"Key", 1}}, 1, 0, (710.0f - 30.0f) / 2.0f, 15.0f},
        // A counter is measured as " 0/0", whatever the counts.
        {99, {{"Coin", 3}, {"Key", 1}}, 1, 0, (710.0f - 80.0f) / 2.0f, 5.0f},
        {99, {{"Coin", 12}}, 1, 0, (710.0f - 80.0f) / 2.0f, 15.0f},
        {2, {{"Lamp", 1}, {"Bell", 1}, {"Cup", 1}}, 2, 710 - 32 - 70, 16.0f, 5.0f},
        // Too wide for the panel: never closer than 5.
        {1, {{std::string(30, 'a'), 1}, {std::string(30, 'b'), 1}, {std::string(30, 'c'), 1}}, 3, 5, 16.0f, 15.0f},
        // A scene's "ListColSize" of 0 still gives one line per column.
        {0, {{"Lamp", 1}, {"Bell", 1}}, 2, 710 - 32 - 80, 16.0f, 15.0f},
    };
    for (const Case& c : cases) {
        // A new list for each case, because lines add up and a former layout would leave its
        // margins behind.
        const auto probe = HiddenObjectsList::Create(host, "Probe");
        probe->SetMaxVisible(c.perColumn);
        for (const auto& [text, count] : c.lines)
            probe->AddElement(text, text, count);
        probe->Layout();
        EXPECT_EQ(probe->GetColumnCount(), c.columns) << c.lines[0].first;
        EXPECT_EQ(probe->GetColumnSpacing(), c.spacing) << c.lines[0].first;
        EXPECT_FLOAT_EQ(probe->GetMargins().x, c.marginX) << c.lines[0].first;
        EXPECT_FLOAT_EQ(probe->GetMargins().y, c.marginY) << c.lines[0].first;
    }
    // A list without lines has no columns at all, not one empty column.
    EXPECT_EQ(HiddenObjectsList::Create(host, "Empty")->GetColumnCount(), 0);
}

TEST_F(HiddenObjectsListTest, ExtremeSizesFromAScreenOrASaveStayInRange)
{
    const auto probe = HiddenObjectsList::Create(host, "Probe");
    for (const char* text : {"Lamp", "Bell", "Cup"})
        probe->AddItem(text, text);

    // As many lines per column as an int holds: one column.
    probe->SetMaxVisible(INT_MAX);
    EXPECT_EQ(probe->GetColumnCount(), 1);
    // The widest line sets the column's width: "Lamp" and "Bell" take 40 pixels, "Cup" only 30.
    EXPECT_FLOAT_EQ(probe->GetColumnWidth(0), 40.0f);
    EXPECT_FLOAT_EQ(probe->GetColumnWidth(1), 0.0f);
    EXPECT_FLOAT_EQ(probe->GetColumnsWidth(), 40.0f);

    // Columns that do not exist have no width.
    probe->SetMaxVisible(1);
    EXPECT_FLOAT_EQ(probe->GetColumnWidth(INT_MAX / 2 + 1), 0.0f);

    // Far more room than an int holds: the spacing stops at a bound, never wraps round.
    probe->SetMargins(-5.0e9f, 16.0f);
    probe->Layout();
    EXPECT_EQ(probe->GetColumnSpacing(), 1000000);
    // Not-a-number fails every ordered comparison, so a plain clamp could let it through. The
    // spacing has to come out as the minimum of 5.
    probe->SetMargins(std::nanf(""), 16.0f);
    probe->Layout();
    EXPECT_EQ(probe->GetColumnSpacing(), 5);

    // The panel under three columns an int's spacing apart.
    probe->SetMargins(16.0f, 16.0f);
    // The offset of the third column would be twice INT_MAX, so adding up positions in int would
    // overflow. The list must be active, or Draw would have no lines to place.
    probe->SetColumnSpacing(INT_MAX);
    probe->Activate();
    Brio::Graphics g;
    probe->Draw(g, Brio::BrioTransform2D());
    // The queued drawing is dropped instead of flushed: getting through Draw with these positions
    // is what counts here.
    Brio::GetGuiGraphics(g).ClearQueue();
}

TEST_F(HiddenObjectsListTest, ASavedPulseForALineTheListLacksIsRefused)
{
    list->AddItem("Key", "key");
    list->AddItem("Shell", "shell");
    list->Activate();
    // "Shell" is the second line, so the pulse is saved with index 1.
    boost::shared_ptr<Brio::Item> held = MakeItem("Shell1", "shell", 0, 0);
    ASSERT_TRUE(list->CollectItem(held));
    // 1.25 s is inside the two-second pulse, so the item is still pulsing when saved. The value is
    // exact in binary and can be searched for byte by byte.
    list->Update(1.25f);
    const std::string saved = SavedList();

    // The pulse record: its time, then its line.
    const auto record = [](float time, std::int32_t line) {
        std::string bytes(sizeof time + sizeof line, '\0');
        std::memcpy(&bytes[0], &time, sizeof time);
        std::memcpy(&bytes[sizeof time], &line, sizeof line);
        return bytes;
    };
    // Two lines make 0 and 1 the valid indices: 2 is the first one past the end, and the others
    // try the sign and the largest int.
    const struct {
        std::int32_t line;
        bool loads;
    } cases[] = {{1, true}, {2, false}, {-1, false}, {INT_MAX, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string bytes = saved;
        const std::size_t at = bytes.find(record(1.25f, 1));
        ASSERT_NE(at, std::string::npos);
        // The replacement is as long as the record, so everything after it keeps its place and
        // only the line index differs from the good save.
        bytes.replace(at, sizeof(float) + sizeof(std::int32_t), record(1.25f, c.line));
        if (c.loads) {
            const boost::shared_ptr<HiddenObjectsList> loaded = LoadList(bytes);
            ASSERT_TRUE(loaded);
            ASSERT_EQ(loaded->GetSizingItems().size(), 1u);
            EXPECT_EQ(loaded->GetSizingItems()[0].index, c.line);
        } else {
            EXPECT_THROW(LoadList(bytes), Brio::ArchiveLoadError);
        }
    }
}

TEST_F(HiddenObjectsListTest, SavedCountsNoPlayCouldReachAreRefused)
{
    // Distinct values to find in the save: the line's total and found, the list's remaining.
    list->AddElement("Shell", "shell", 7001);
    // Counting works on a list that was never activated, and far from the total it cannot finish
    // the list.
    for (int k = 0; k < 1234; ++k)
        list->CountFound("shell");
    const std::string saved = SavedList();
    const auto word = [](std::int32_t value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); };
    // Each row overwrites one saved number. A remaining count of 0 or slightly below is accepted,
    // while a negative total or found count and the extreme values are refused.
    const struct {
        std::int32_t from;
        std::int32_t to;
        bool loads;
    } cases[] = {
        {5767, 0, true},       {5767, -3, true},       {5767, INT_MIN, false}, {5767, INT_MAX, false},
        {7001, -1, false},     {7001, INT_MAX, false}, {1234, -1, false},      {1234, INT_MAX, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " as " + std::to_string(c.to));
        std::string bytes = saved;
        const std::size_t at = bytes.find(word(c.from));
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, sizeof c.from, word(c.to));
        if (c.loads) {
            const boost::shared_ptr<HiddenObjectsList> loaded = LoadList(bytes);
            ASSERT_TRUE(loaded);
            // The line itself still has 1234 of 7001 found, so it takes another item even though
            // the remaining count was loaded as 0 or -3.
            EXPECT_TRUE(loaded->CountFound("shell"));
        } else {
            EXPECT_THROW(LoadList(bytes), Brio::ArchiveLoadError);
        }
    }
}

TEST_F(HiddenObjectsListTest, WithoutAnApplicationTheIdIsTheTextByteForByte)
{
    // The application is put back before the first assertion, since an ASSERT that fails leaves
    // the test at once and would skip the restore.
    Brio::SetGameApp(nullptr);
    list->AddItem("Caf\xe9", "cafe");
    // The space after \xc0 ends the hex escape. A hex digit directly behind it would be read as
    // part of the same character.
    list->AddElement("\xc0 la carte", "menu", 2);
    Brio::SetGameApp(&app);
    ASSERT_EQ(list->GetEntryCount(), 2);
    EXPECT_EQ(list->GetEntry(0).text, L"Caf\u00e9");
    EXPECT_EQ(list->GetEntry(1).text, L"\u00c0 la carte");
    EXPECT_EQ(list->MakeShownText(list->GetEntry(1), 1), L"\u00c0 la carte 1/2");
}

TEST_F(HiddenObjectsListTest, LinesMergeByTheirShownTextAndCountWhenMoreThanOne)
{
    // Two different ids share the text "Shell", so merging has to compare what the player reads
    // and not the ids.
    app.strings = {{"ID_SHELL_A", L"Shell"}, {"ID_SHELL_B", L"Shell"}, {"ID_KEY", L"Key"}};
    list->AddItem("ID_SHELL_A", "shellA");
    list->AddItem("ID_KEY", "key");
    list->AddItem("ID_SHELL_B", "shellB");
    ASSERT_EQ(list->GetEntryCount(), 2);
    EXPECT_EQ(list->GetEntry(0).total, 2);
    // The merged line keeps the type of the item that opened it.
    EXPECT_EQ(list->GetEntry(0).type, "shellA");
    // Remaining counts items and not lines: two shells and one key.
    EXPECT_EQ(list->GetRemaining(), 3);
    EXPECT_EQ(list->MakeShownText(list->GetEntry(0), 0), L"Shell 0/2");
    EXPECT_EQ(list->MakeShownText(list->GetEntry(1), 0), L"Key");
    list->SetShowCounters(false);
    EXPECT_EQ(list->MakeShownText(list->GetEntry(0), 1), L"Shell");
}

TEST_F(HiddenObjectsListTest, AFoundItemPulsesFliesToItsLineAndTheLastOneFinishesTheList)
{
    list->AddItem("Key", "key");
    list->AddItem("Shell", "shell");
    list->Layout();
    boost::shared_ptr<Brio::Item> held = MakeItem("Shell1", "shell", 3000, 3000);
    // A second reference, because CollectItem empties the caller's pointer when it takes the item.
    const auto shell = held;

    // Inactive: nothing is taken.
    EXPECT_FALSE(list->CollectItem(held));
    ASSERT_TRUE(held);

    list->Activate();
    EXPECT_EQ(host->log, GameLog{"sound SND_COMMON_HO_FINISH"});
    host->log.clear();

    // No line asks for the type "cup", so the list refuses the item and the caller's pointer stays
    // set.
    boost::shared_ptr<Brio::Item> stranger = MakeItem("Cup", "cup", 10, 10);
    EXPECT_FALSE(list->CollectItem(stranger));
    EXPECT_TRUE(stranger);

    EXPECT_TRUE(list->CollectItem(held));
    EXPECT_FALSE(held);
    EXPECT_EQ(host->log, GameLog{"sound SND_PICK"});
    EXPECT_TRUE(shell->GetButton()->GetGuiLayer()) << "the slot image on the GUI layer";
    EXPECT_EQ(shell->GetCurrentImage(), shell->GetSlotImage());
    EXPECT_TRUE(shell->IsInputLocked());
    EXPECT_TRUE(shell->IsDrawnByOwner());
    ASSERT_EQ(list->GetSizingItems().size(), 1u);
    EXPECT_EQ(list->GetSizingItems()[0].index, 1);

    list->Update(1.0f);
    // The scale follows half a sine wave over two seconds: at 1 s it is 1 + 0.3 * sin(1.57), about
    // 1.3, its peak.
    EXPECT_NEAR(shell->GetAnimationScale(), 1.0f + 0.3f * std::sin(0.5f * 3.14f * 1.0f), 1e-4);
    // The second second ends the pulse, and the same Update moves the item from the sizing to the
    // floating list.
    list->Update(1.0f);
    ASSERT_EQ(list->GetFloatingItems().size(), 1u);
    EXPECT_TRUE(list->GetSizingItems().empty());
    // The second line of the single column, 10 pixels in.
    const Brio::BrioVector2 target = list->GetFloatingItems()[0].target;
    // "Shell" is the widest line at 50 pixels, so the margin is (710 - 50) / 2 = 330 and the
    // target lies at x = 340.
    EXPECT_FLOAT_EQ(target.x, list->GetMargins().x + 10.0f);
    EXPECT_FLOAT_EQ(target.y, 20.0f + std::floor(15.0f + list->GetMargins().y - 2.0f));
    EXPECT_EQ(shell->GetCurrentImage(), shell->GetIconImage()) << "the held image";

    host->log.clear();
    EXPECT_LT(FlyUntilArrived(500), 500);
    EXPECT_NEAR(shell->GetPosition().x, target.x, 1.0f);
    EXPECT_NEAR(shell->GetPosition().y, target.y, 1.0f);
    EXPECT_EQ(list->GetEntry(1).found, 1);
    EXPECT_EQ(list->GetRemaining(), 1);
    EXPECT_TRUE(list->IsActive());

    // The last line is counted without a flight: only the callback runs.
    host->log.clear();
    EXPECT_FALSE(list->CountFound("cup"));
    // "Key" was the last line open, so this count finishes the list. Unlike an arrival it plays no
    // sound and does not tell the host that its list is gone.
    EXPECT_TRUE(list->CountFound("key"));
    EXPECT_EQ(host->log, GameLog{"finished"});
}

TEST_F(HiddenObjectsListTest, FinishingRunsTheCallbackSoundAndReportOnceAndTheListStaysDone)
{
    list->AddItem("Key", "key");
    list->Activate();
    boost::shared_ptr<Brio::Item> held = MakeItem("Key1", "key", 5000, 5000);
    ASSERT_TRUE(list->CollectItem(held));
    // One step of two seconds completes the whole pulse. The logs are cleared after it, so they
    // hold only what the flight and its end cause.
    list->Update(2.0f);
    host->log.clear();
    app.log.clear();
    FlyUntilArrived(500);

    // The order matters: the host already knows that it has no list when the callback runs, so the
    // callback finds the list closed, and the sound comes last.
    EXPECT_EQ(host->log, (GameLog{"hasList false", "finished", "sound SND_COMMON_HO_START"}));
    EXPECT_EQ(app.log, GameLog{"stats.OnHiddenListCompleted TestTakeUse"});
    EXPECT_TRUE(list->IsFinished());
    EXPECT_FALSE(list->IsActive());

    host->log.clear();
    // A finished list ignores another Activate: it stays inactive and plays no sound.
    list->Activate();
    EXPECT_FALSE(list->IsActive());
    EXPECT_TRUE(host->log.empty());
}

TEST_F(HiddenObjectsListTest, AListDestroyedWhileActiveReportsNotCompletedAndLeavesItsScreen)
{
    list->AddItem("Key", "key");
    list->Activate();
    // The host keeps the list's time under the list's name, and this is the value the report must
    // pick up.
    host->SetTimer("HO", 7.5f);
    host->log.clear();
    app.log.clear();
    list.reset();
    // An empty host log shows that destruction neither runs the finish callback nor plays a sound.
    EXPECT_TRUE(host->log.empty());
    EXPECT_EQ(app.log, GameLog{"stats.OnHiddenListUnfinished TestTakeUse"});
    EXPECT_FLOAT_EQ(StatsRecord(*host)->fHiddenListTime, 7.5f) << "the time its timer ran";
    EXPECT_EQ(host->GetTimer("HO"), 0.0f) << "the timer is taken";
    EXPECT_FALSE(host->FindHiddenObjectsList("HO"));
}

TEST_F(HiddenObjectsListTest, ADisownedListGoesWithoutAWordAndLeavesItsTimer)
{
    list->AddItem("Key", "key");
    list->Activate();
    // Activating the list lets the host's timer "HO" run, so it stands at 3 s when the list is
    // disowned.
    host->UpdateTime(3.0f);
    host->log.clear();
    app.log.clear();
    list->Disown();
    // Disowning ends the active state without marking the list finished, so its destruction has
    // nothing to report.
    EXPECT_FALSE(list->IsActive());
    EXPECT_FALSE(list->IsFinished());
    list.reset();
    EXPECT_TRUE(host->log.empty());
    EXPECT_TRUE(app.log.empty());
    EXPECT_FLOAT_EQ(host->GetTimer("HO"), 3.0f) << "a load's list of the same name carries it on";
}

TEST_F(HiddenObjectsListTest, TheFifthClickOfABurstThrowsTheCursorAside)
{
    struct Case {
        const char* name;
        std::vector<float> gaps; // seconds before each click
        int penaltyAfter;        // clicks, 0 = none
        int collectBefore;       // a found item is taken before this click (0 = never)
    };
    // Gaps of 1 s keep a burst going and 2.5 s breaks it. In "pause in between" click 4 comes late
    // and opens a new burst, so click 8 is its fifth. In "found item resets" the item is taken
    // before click 4, and the penalty falls on click 7, after four more quick clicks.
    const Case cases[] = {
        {"burst", {3, 1, 1, 1, 1}, 5, 0},
        {"slow", {3, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f}, 0, 0},
        {"pause in between", {3, 1, 1, 2.5f, 1, 1, 1, 1}, 8, 0},
        {"found item resets", {3, 1, 1, 1, 1, 1, 1, 1}, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto burst = HiddenObjectsList::Create(host, "Burst");
        burst->AddItem("Shell", "shell");
        // Both shells share one line with a total of 2, so collecting one of them cannot finish
        // the list in the middle of the case.
        burst->AddItem("Shell", "shell");
        burst->Activate();
        host->log.clear();
        int penaltyAt = 0;
        for (std::size_t i = 0; i < c.gaps.size(); ++i) {
            // The table counts clicks from 1 and the loop from 0.
            if (static_cast<int>(i) + 1 == c.collectBefore) {
                boost::shared_ptr<Brio::Item> held = MakeItem("Shell", "shell", 0, 0);
                ASSERT_TRUE(burst->CollectItem(held));
            }
            // The gap passes before the click, because the list judges a click by the time since
            // the one before it.
            burst->Update(c.gaps[i]);
            burst->OnScreenClick();
            if (!penaltyAt && std::count(host->log.begin(), host->log.end(), "sound SOUND_PENALTY")) {
                penaltyAt = static_cast<int>(i) + 1;
                // The penalty itself clears the count, so the next burst starts from nothing.
                EXPECT_EQ(burst->GetClickCount(), 0);
            }
        }
        EXPECT_EQ(penaltyAt, c.penaltyAfter);
        if (c.penaltyAfter) {
            const boost::shared_ptr<Brio::Path> path = host->GetCursorPath();
            ASSERT_TRUE(path);
            const Brio::BrioVector2 start = path->GetPoint(0.0f);
            const Brio::BrioVector2 end = path->GetPoint(path->GetDuration());
            // The path's sideways and vertical distances are each 215 to 295 pixels. The absolute
            // value is taken because the throw may go either way.
            EXPECT_GE(std::fabs(end.x - start.x), 215.0f);
            EXPECT_LE(std::fabs(end.x - start.x), 295.0f);
            EXPECT_GE(std::fabs(end.y - start.y), 215.0f);
            EXPECT_LE(std::fabs(end.y - start.y), 295.0f);
        }
        // Ends the cursor's move so that the next case does not start with a path still running.
        host->EndCursorMove();
    }

    // Not shown, or in another sub-view: clicks are not counted.
    const auto hidden = HiddenObjectsList::Create(host, "Hidden");
    hidden->AddItem("Shell", "shell");
    hidden->Activate();
    hidden->mSetActive(false);
    hidden->OnScreenClick();
    EXPECT_EQ(hidden->GetClickCount(), 0);
    hidden->mSetActive(true);
    // The newly added sub-view becomes the current one, which takes the list's own view off the
    // screen.
    host->AddSubGame(Brio::Scene::Create());
    hidden->OnScreenClick();
    EXPECT_EQ(hidden->GetClickCount(), 0);
}

TEST_F(HiddenObjectsListTest, ALargeItemShrinksWhileItFlies)
{
    list->AddItem("Rug", "rug");
    list->Activate();
    SizedImage wide(300, 1);
    boost::shared_ptr<Brio::Item> held = MakeTestItem(*host, "Rug1", "rug", view->scene, wide);
    // Placed far away so that the item is still in flight after all 40 steps. The loop reads
    // floating item 0 and needs it to be there.
    held->SetPosition(5000, 5000);
    const auto rug = held;
    ASSERT_TRUE(list->CollectItem(held));
    list->Update(2.0f);
    float previous = 1.0f;
    // Forty steps of a millisecond, 0.04 s in all, are enough to go from full size to about half,
    // and no step may enlarge the item again.
    for (int i = 0; i < 40; ++i) {
        list->Update(0.001f);
        EXPECT_LE(list->GetFloatingItems()[0].scale, previous);
        previous = list->GetFloatingItems()[0].scale;
    }
    EXPECT_NEAR(previous, 0.5f, 0.021f);
    EXPECT_FLOAT_EQ(rug->GetAnimationScale(), previous);
}

TEST_F(HiddenObjectsListTest, LinesAreDrawnInColumnsOnlyWhileShownAndActive)
{
    GameLog drawn;
    // The font writes each drawn text into this local log, so the pointer has to be cleared before
    // the test returns.
    font.drawn = &drawn;
    list->SetMaxVisible(1);
    list->SetColourFound(true);
    list->AddItem("Key", "key");
    list->AddItem("Shell", "shell");
    list->AddItem("Shell", "shell");
    list->Layout();
    // Completes "Key" before the list is active, so that its line has the found colour from the
    // first drawing on.
    list->CountFound("key");
    Brio::BrioTransform2D at;
    at.SetTranslation(100.0f, 600.0f);
    Brio::Graphics g;
    Brio::GuiGraphics& gui = Brio::GetGuiGraphics(g);

    // The cases build on each other: nothing deactivates the list again, so the inactive one must
    // come first. With the view at 100,600 the first column starts at 100 + 16 = 116 and the
    // second at 116 + 30 + 558 = 704. The baseline is 600 + 15 + 15 - 2 = 628.
    const struct {
        bool active;
        bool shown;
        GameLog expected;
    } cases[] = {
        {false, true, {}},
        {true, false, {}},
        // "Key" is complete: in the found colour. The second column starts after the first's
        // width and the spacing; the baseline is ascent + top margin - padding below the top.
        {true, true, {"Key 116,628 ffffffff", "Shell 0/2 " + std::to_string(116 + 30 + (710 - 32 - 120)) + ",628 000000ff"}},
    };
    for (const auto& c : cases) {
        if (c.active)
            list->Activate();
        list->mSetActive(c.shown);
        drawn.clear();
        gui.ClearQueue();
        list->Draw(g, at);
        // Draw only queues the lines; the font is called, and the log filled, when the queue is
        // flushed.
        gui.Flush();
        EXPECT_EQ(drawn, c.expected);
    }
    EXPECT_FLOAT_EQ(list->GetPosition().x, 100.0f);
    font.drawn = nullptr;
}

TEST_F(HiddenObjectsListTest, TheShowMemberIsSavedByItsRegisteredName)
{
    EXPECT_TRUE(Brio::FindFunctionInfoByName("HiddenObjectsList::mSetActive"));
    list->mSetActive(false);
    // The function holds the list by shared pointer, so saving it has to store the member's name
    // and the bound list and argument.
    const boost::function<void()> show = boost::bind(&HiddenObjectsList::mSetActive, list, true);
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out);
        EXPECT_TRUE(Brio::SaveBoostFunction(ar, show));
    }
    // The name stands in the save as plain text, so renaming the registered member would break the
    // link to existing saves.
    EXPECT_NE(out.str().find("HiddenObjectsList::mSetActive"), std::string::npos);

    const std::string bytes = out.str();
    boost::function<void()> loaded;
    {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size());
        ASSERT_TRUE(Brio::LoadBoostFunction(ar, loaded));
    }
    ASSERT_TRUE(loaded);
    loaded();
}

} // namespace
