// Hint rules: the count-down of the first matching rule, the choice of the next useful hint,
// conditions over the action flags, sub-views, and the saved list.
#include "TakeUseTestSupport.h"

#include "framework/functioninfo/StoredPtr.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"

#include <boost/make_shared.hpp>

#include <cstring>
#include <set>

using namespace BrioTest;
using Brio::ActiveObject;
using Brio::HintConditionPtr;

namespace {

// One room with a door, a key and a passage to a shelf with a box.
class HintRulesTest : public CoreTest {
protected:
    HintRulesTest()
    {
        host = TestTakeUse::Make();
        shelf = &host->AddSubGame(Brio::Scene::Create());
        room = &host->AddSubGame(Brio::Scene::Create());
        door = Place(ActiveObject::Create("Door", nullptr, room->scene), 100, 50);
        passage = Place(ActiveObject::Create("ToShelf", nullptr, room->scene), 700, 300);
        box = Place(ActiveObject::Create("Box", nullptr, shelf->scene), 40, 40);
        key = MakeTestItem(*host, "Key", "key", room->scene);
        Place(key, 10, 20);
    }

    template <class T>
    boost::shared_ptr<T> Place(const boost::shared_ptr<T>& object, float x, float y)
    {
        object->SetPosition(x, y);
        return object;
    }

    bool Flag(int index) const { return host->GetActionFlags()[static_cast<std::size_t>(index)] != 0; }

    // The log of one hint request.
    GameLog Request(bool& shown)
    {
        host->log.clear();
        app.log.clear();
        shown = host->ShowHint();
        GameLog all = host->log;
        all.insert(all.end(), app.log.begin(), app.log.end());
        return all;
    }

    boost::shared_ptr<TestTakeUse> host;
    TestTakeUse::sSubGame* room = nullptr;
    TestTakeUse::sSubGame* shelf = nullptr;
    boost::shared_ptr<ActiveObject> door;
    boost::shared_ptr<ActiveObject> passage;
    boost::shared_ptr<ActiveObject> box;
    boost::shared_ptr<Brio::Item> key;
};

TEST_F(HintRulesTest, TheHintShowsTheFirstRuleThatAppliesForEachStateOfTheFlags)
{
    struct Case {
        std::set<int> done;
        bool keyInInventory;
        GameLog expected;
        bool shown;
    };
    const Case cases[] = {
        {{}, false, {"pointer PARTICLE_COMMON_HINT 100,50"}, true},
        {{10}, false, {"pointer PARTICLE_COMMON_HINT_PICK 10,20"}, true},
        // The pick rule of an item already in the inventory is passed over.
        {{10}, true, {}, false},
        {{10, 20},
         true,
         {"circling PARTICLE_COMMON_HINT_ON_INVENTORY 10,20 35,100 3,0 absolute", "pointer PARTICLE_COMMON_HINT 100,50"},
         true},
        // Only the location rule applies: the passage shows and the HUD points elsewhere.
        {{10, 20, 30}, false, {"pointer PARTICLE_COMMON_HINT 700,300", "hud.ShowLocationHint"}, false},
        {{10, 20, 30, 40}, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.done));
        host->ClearHints();
        const auto rules = std::vector<boost::shared_ptr<Brio::cHintBase>>{
            host->AddClickHint(10, room, "Door", 1, HintConditionPtr()),
            host->AddPickHint(20, room, "Key", 1, Brio::MakeRequiredHint(10)),
            host->AddUseHint(30, room, "Key", "Door", 1, Brio::MakeAnd(Brio::MakeRequiredHint(10), 20)),
            host->AddLocationHint(room, "ToShelf", shelf, HintConditionPtr()),
            host->AddClickHint(40, shelf, "Box", 1, Brio::MakeRequiredHint(30)),
        };
        for (const auto& rule : rules) {
            if (c.done.count(rule->GetIndex()))
                rule->SetCount(0);
        }
        if (c.keyInInventory)
            key->SetContainer(host->GetInventory());
        else
            key->ClearContainer();
        bool shown = false;
        EXPECT_EQ(Request(shown), c.expected);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(HintRulesTest, AnActionCountsDownOnlyTheFirstOpenRuleOfItsName)
{
    const auto twice = host->AddClickHint(1, room, "Door", 2, HintConditionPtr());
    const auto again = host->AddClickHint(2, room, "Door", 1, HintConditionPtr());

    host->NotifyClick(*door);
    EXPECT_EQ(twice->GetCount(), 1);
    EXPECT_FALSE(twice->IsDone());
    EXPECT_FALSE(again->IsDone());
    EXPECT_FALSE(Flag(1));

    host->NotifyClick(*door);
    EXPECT_TRUE(twice->IsDone());
    EXPECT_TRUE(Flag(1));
    EXPECT_FALSE(again->IsDone());

    host->NotifyClick(*door);
    EXPECT_TRUE(again->IsDone());
    EXPECT_TRUE(Flag(2));

    // Names that match no rule, and other kinds of action, change nothing.
    const auto pick = host->AddPickHint(3, room, "Key", 1, HintConditionPtr());
    host->NotifyClick(*key);
    host->NotifyUse("Door", *key);
    EXPECT_FALSE(pick->IsDone());
    host->NotifyPick(*key);
    EXPECT_TRUE(pick->IsDone());

    const auto use = host->AddUseHint(4, room, "Key", "Door", 1, HintConditionPtr());
    host->NotifyUse("Key", *box);
    EXPECT_FALSE(use->IsDone());
    host->NotifyUse("Key", *door);
    EXPECT_TRUE(use->IsDone());
}

TEST_F(HintRulesTest, ARuleWaitsForItsConditionAndItsSubView)
{
    const auto first = host->AddClickHint(10, room, "Door", 1, HintConditionPtr());
    const auto second = host->AddClickHint(20, shelf, "Box", 1, HintConditionPtr());
    const auto gated = host->AddClickHint(30, room, "Door", 1, Brio::MakeAnd(Brio::MakeRequiredHint(10), 20));

    first->SetCount(0);
    host->NotifyClick(*door);
    EXPECT_FALSE(gated->IsDone()) << "20 is not done";
    EXPECT_FALSE(gated->Show());

    // The shelf's rule neither accepts nor shows while the room is current.
    host->NotifyClick(*box);
    EXPECT_FALSE(second->IsDone());
    EXPECT_FALSE(second->Show());
    host->SetCurrentSubGame(shelf);
    EXPECT_TRUE(second->Show());
    host->NotifyClick(*box);
    EXPECT_TRUE(second->IsDone());

    host->SetCurrentSubGame(room);
    host->NotifyClick(*door);
    EXPECT_TRUE(gated->IsDone());

    // A rule built without a sub-view never counts as in the current one.
    const auto nowhere = host->AddClickHint(40, nullptr, "Door", 1, HintConditionPtr());
    host->NotifyClick(*door);
    EXPECT_FALSE(nowhere->IsDone());
}

TEST_F(HintRulesTest, ConditionsCombineTheFlags)
{
    Brio::ActionFlags flags{};
    flags[1] = 1;
    const struct {
        HintConditionPtr condition;
        bool expected;
    } cases[] = {
        {Brio::MakeRequiredHint(1), true},
        {Brio::MakeRequiredHint(2), false},
        {Brio::MakeHintNeg(Brio::MakeRequiredHint(2)), true},
        {Brio::MakeAnd(Brio::MakeRequiredHint(1), 2), false},
        {Brio::MakeAndConditions(Brio::MakeRequiredHint(1), Brio::MakeHintNeg(Brio::MakeRequiredHint(2))), true},
        {Brio::MakeOr(Brio::MakeRequiredHint(2), 1), true},
        {Brio::MakeOrConditions(Brio::MakeRequiredHint(2), Brio::MakeRequiredHint(3)), false},
        // An index outside the flags is never set.
        {Brio::MakeRequiredHint(4096), false},
        {Brio::MakeRequiredHint(-1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.condition->Evaluate(flags), c.expected);
}

TEST_F(HintRulesTest, IndicesOutsideTheFlagsBecomeTheLastAndCountsReopenRules)
{
    for (const int index : {5000, -1, 4096, -100})
        EXPECT_EQ(host->AddClickHint(index, room, "Door", 1, HintConditionPtr())->GetIndex(), 4095) << index;
    EXPECT_EQ(host->AddClickHint(4095, room, "Door", 1, HintConditionPtr())->GetIndex(), 4095);
    EXPECT_EQ(host->AddClickHint(0, room, "Door", 1, HintConditionPtr())->GetIndex(), 0);

    const auto location = host->AddLocationHint(nullptr, "ToShelf", nullptr, HintConditionPtr());
    EXPECT_EQ(location->GetIndex(), 4095);
    EXPECT_EQ(location->GetCount(), 99999);

    const auto rule = host->AddClickHint(7, room, "Box", 5, HintConditionPtr());
    rule->SetCount(0);
    EXPECT_TRUE(rule->IsDone());
    EXPECT_TRUE(Flag(7));
    rule->SetCount(3);
    EXPECT_FALSE(rule->IsDone());
    EXPECT_FALSE(Flag(7));
    EXPECT_EQ(rule->GetCount(), 3);

    // Clearing the scene drops the rules and their flags.
    rule->SetCount(0);
    host->ClearScene();
    EXPECT_EQ(host->GetHintCount(), 0);
    EXPECT_FALSE(Flag(7));
}

TEST_F(HintRulesTest, PickAndClickRulesPassOverObjectsThatCannotBeUsed)
{
    const auto pick = host->AddPickHint(1, room, "Key", 1, HintConditionPtr());
    key->SetPickable(false);
    EXPECT_FALSE(pick->Show());
    key->SetPickable(true);
    key->mSetActive(false);
    EXPECT_FALSE(pick->Show());
    // A second key further on in the object table is taken instead.
    const auto spare = Place(MakeTestItem(*host, "Key", "key", room->scene), 5, 5);
    host->log.clear();
    EXPECT_TRUE(pick->Show());
    EXPECT_EQ(host->log, GameLog{"pointer PARTICLE_COMMON_HINT_PICK 5,5"});

    const auto click = host->AddClickHint(2, room, "Nowhere", 1, HintConditionPtr());
    EXPECT_FALSE(click->Show());
    const auto inactive = host->AddClickHint(3, room, "Door", 1, HintConditionPtr());
    door->mSetActive(false);
    EXPECT_FALSE(inactive->Show());
}

TEST_F(HintRulesTest, ALocationRuleWithoutAPassageObjectStillAnswers)
{
    host->AddLocationHint(nullptr, "NoSuchPassage", nullptr, HintConditionPtr());
    const auto boxRule = host->AddClickHint(40, shelf, "Box", 1, HintConditionPtr());
    bool shown = true;
    EXPECT_EQ(Request(shown), GameLog{"hud.ShowLocationHint"});
    EXPECT_FALSE(shown);
    boxRule->SetCount(0);
    EXPECT_EQ(Request(shown), GameLog{});
}

// Sub-views may name their passages alike: a location rule points at the passage of the
// sub-view it applies in, not at the first of that name in the object table.
TEST_F(HintRulesTest, ALocationRulePointsAtThePassageOfItsOwnSubView)
{
    const auto elsewhere = Place(ActiveObject::Create("Entrance", nullptr, shelf->scene), 200, 100);
    const auto here = Place(ActiveObject::Create("Entrance", nullptr, room->scene), 645, 400);
    ASSERT_LT(elsewhere->GetId(), here->GetId());
    host->AddClickHint(40, shelf, "Box", 1, HintConditionPtr());
    for (TestTakeUse::sSubGame* applies : {room, static_cast<TestTakeUse::sSubGame*>(nullptr)}) {
        SCOPED_TRACE(applies ? "the rule's sub-view" : "a rule of every sub-view");
        host->AddLocationHint(applies, "Entrance", nullptr, HintConditionPtr());
        bool shown = true;
        EXPECT_EQ(Request(shown), (GameLog{"pointer PARTICLE_COMMON_HINT 645,400", "hud.ShowLocationHint"}));
        host->ClearHints();
        host->AddClickHint(40, shelf, "Box", 1, HintConditionPtr());
    }
}

// A location with a three-bit state.
class PatternLocation : public TestTakeUse, public Brio::IPatternOwner {
public:
    int GetPatternState() const override { return state; }
    void GetPatternPosition(int i, float& x, float& y) const override
    {
        x = 100.0f * static_cast<float>(i + 1);
        y = 10.0f;
    }
    int state = 0;
};

TEST_F(HintRulesTest, APatternRuleFollowsTheStateAndPointsAtTheFirstWrongBit)
{
    const auto location = TestTakeUse::Make<PatternLocation>();
    TestTakeUse::sSubGame& view = location->AddSubGame(Brio::Scene::Create());
    const auto rule = boost::make_shared<Brio::PatternHint>(location, view.scene, 50, 0b101);
    location->AddHint(rule, HintConditionPtr());

    location->state = 0b100;
    EXPECT_TRUE(rule->Check());
    EXPECT_FALSE(rule->IsDone());
    location->log.clear();
    EXPECT_TRUE(location->ShowHint());
    EXPECT_EQ(location->log, GameLog{"pointer PARTICLE_COMMON_HINT 300,10"});

    location->state = 0b101;
    EXPECT_TRUE(rule->Check());
    EXPECT_TRUE(rule->IsDone());
    EXPECT_TRUE(location->GetActionFlags()[50]);

    // It becomes undone again when the state moves away or the condition fails.
    location->state = 0b001;
    rule->Check();
    EXPECT_FALSE(rule->IsDone());
    EXPECT_FALSE(location->GetActionFlags()[50]);
    rule->SetCondition(Brio::MakeRequiredHint(51));
    location->state = 0b101;
    EXPECT_FALSE(rule->Check());
    EXPECT_FALSE(rule->IsDone());
    EXPECT_EQ(rule->GetCount(), 1);
}

// --- the saved list --------------------------------------------------------------------------

std::string SaveHints(const TestTakeUse& host)
{
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out);
        host.SaveHints(ar);
    }
    return out.str();
}

// Loads the saved list into a fresh screen: refused with a cause that names why, no rule kept.
void ExpectHintsRefused(const std::string& bytes, const std::string& why)
{
    const auto live = TestTakeUse::Make();
    Brio::StoredPtrLoadScope fixups;
    Brio::BoundedIArchive ar(bytes.data(), bytes.size());
    try {
        live->LoadHints(ar);
        ADD_FAILURE() << "loaded";
    } catch (const Brio::ArchiveLoadError& error) {
        EXPECT_NE(std::string(error.what()).find(why), std::string::npos) << error.what();
    }
    EXPECT_EQ(live->GetHintCount(), 0);
}

TEST_F(HintRulesTest, ALoadRefusesAConditionThatContainsItselfOrHasTooManyTerms)
{
    // A negation of a negation, the inner one then made to name the outer one.
    host->AddClickHint(5, room, "Door", 1, Brio::MakeHintNeg(Brio::MakeHintNeg(HintConditionPtr())));
    const std::string nested = SaveHints(*host);
    host->ClearHints();
    // After the outer negation's class name: its tracking byte, version and object id, then the
    // inner one's class id, object id and null inner condition.
    const std::size_t outer = nested.find("HintNeg") + std::string("HintNeg").size() + 5;
    std::uint32_t outerId = 0;
    std::uint32_t innerId = 0;
    std::memcpy(&outerId, &nested[outer], 4);
    std::memcpy(&innerId, &nested[outer + 6], 4);
    ASSERT_EQ(innerId, outerId + 1);
    ASSERT_EQ(nested.substr(outer + 10, 2), std::string("\xff\xff"));
    const std::string looped = nested.substr(0, outer + 6) + nested.substr(outer, 4) + nested.substr(outer + 12);

    // Each level both sides of one And: 2^13 terms in a few bytes.
    HintConditionPtr doubled = Brio::MakeRequiredHint(1);
    for (int i = 0; i < 12; ++i)
        doubled = Brio::MakeAndConditions(doubled, doubled);
    host->AddClickHint(5, room, "Door", 1, doubled);
    const std::string wide = SaveHints(*host);

    for (const std::string& bytes : {looped, wide})
        ExpectHintsRefused(bytes, "contains itself or has more than 4096 terms");
}

TEST_F(HintRulesTest, ALoadCountsTheTermsOfAConditionManyRulesShareOnceAndInFull)
{
    // A chain of 4000 negations over "1 is done", saved 200 levels per rule (within the
    // archive's nesting bound), then named whole by 300 more rules: 4001 terms each.
    constexpr int kLevels = 4000;
    constexpr int kLevelsPerRule = 200;
    HintConditionPtr chain = Brio::MakeRequiredHint(1);
    for (int level = 1; level <= kLevels; ++level) {
        chain = Brio::MakeHintNeg(chain);
        if (level % kLevelsPerRule == 0)
            host->AddClickHint(level / kLevelsPerRule, room, "Door", 1, chain);
    }
    for (int i = 0; i < 300; ++i)
        host->AddClickHint(100 + i, room, "Door", 1, chain);
    const int rules = host->GetHintCount();
    const std::string shared = SaveHints(*host);
    // One more rule with the chain, counted already, on both sides of an And: 8003 terms.
    host->AddClickHint(500, room, "Door", 1, Brio::MakeAndConditions(chain, chain));
    const std::string doubled = SaveHints(*host);

    {
        const auto live = TestTakeUse::Make();
        {
            Brio::StoredPtrLoadScope fixups;
            Brio::BoundedIArchive ar(shared.data(), shared.size());
            live->LoadHints(ar);
            ASSERT_EQ(live->GetHintCount(), rules);
            Brio::ReplaceStoredSharedPtrs(live->GetHint(0)->GetOwner(), live);
        }
        const auto last = live->GetHint(rules - 1);
        EXPECT_FALSE(last->IsConditionMet());
        live->GetActionFlags()[1] = 1;
        EXPECT_TRUE(last->IsConditionMet());
    }

    ExpectHintsRefused(doubled, "has more than 4096 terms");
}

TEST_F(HintRulesTest, ALoadCutAfterAConditionNamedItselfFreesIt)
{
    // And(Neg(), Required(1)), its left part then made to name the And, and the file cut there:
    // the load fails while the And holds itself.
    host->AddClickHint(5, room, "Door", 1,
                       Brio::MakeAndConditions(Brio::MakeHintNeg(HintConditionPtr()), Brio::MakeRequiredHint(1)));
    const std::string nested = SaveHints(*host);
    host->ClearHints();
    // The class id stands before the name's 8-byte length; the object id after the name, its
    // tracking byte and version.
    const std::size_t name = nested.find("\x03\0\0\0\0\0\0\0And", 0, 11);
    ASSERT_NE(name, std::string::npos);
    const std::string classId = nested.substr(name - 2, 2);
    const std::size_t objectId = name + 11 + 5;
    const std::string cut = nested.substr(0, objectId + 4) + classId + nested.substr(objectId, 4);

    const auto live = TestTakeUse::Make();
    Brio::StoredPtrLoadScope fixups;
    {
        Brio::BoundedIArchive ar(cut.data(), cut.size());
        EXPECT_THROW(live->LoadHints(ar), Brio::ArchiveLoadError);
    }
    EXPECT_EQ(live->GetHintCount(), 0);
    // The leak check at exit finds the And if it kept itself.
}

TEST_F(HintRulesTest, ALoadGivesTheFlagsAsPlayLeftThemAndRedirectsTheOwner)
{
    const auto first = host->AddClickHint(5, room, "Door", 1, HintConditionPtr());
    const auto later = host->AddClickHint(5, room, "Door", 2, Brio::MakeHintNeg(Brio::MakeRequiredHint(9)));
    const auto other = host->AddUseHint(9, room, "Key", "Door", 1, Brio::MakeOr(Brio::MakeRequiredHint(1), 2));
    host->AddLocationHint(room, "ToShelf", shelf, HintConditionPtr());
    first->SetCount(0);
    other->SetCount(0);
    // A rule of an action that reopens leaves the flag another done rule of it set.
    later->SetCount(2);
    EXPECT_TRUE(Flag(5));
    const std::string bytes = SaveHints(*host);

    const auto live = TestTakeUse::Make();
    live->GetActionFlags().fill(1);
    {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size());
        live->LoadHints(ar);
        ASSERT_EQ(live->GetHintCount(), 4);
        Brio::ReplaceStoredSharedPtrs(live->GetHint(0)->GetOwner(), live);
    }
    for (int i = 0; i < live->GetHintCount(); ++i)
        EXPECT_EQ(live->GetHint(i)->GetOwner(), live) << i;

    // Index 5: its first rule is done, the later one still open; index 9 is done; nothing
    // else is set.
    EXPECT_EQ(live->GetActionFlags(), host->GetActionFlags());
    int set = 0;
    for (const auto flag : live->GetActionFlags())
        set += flag;
    EXPECT_EQ(set, 2);
    EXPECT_TRUE(live->GetActionFlags()[5]);
    EXPECT_TRUE(live->GetActionFlags()[9]);
    EXPECT_EQ(live->GetHint(1)->GetCount(), 2);
    EXPECT_TRUE(live->GetHint(0)->IsDone());
    EXPECT_EQ(live->GetHint(3)->GetKind(), Brio::cHintBase::kLocation);
    // The condition came back: "not 9" fails now that 9 is done.
    EXPECT_FALSE(live->GetHint(1)->IsConditionMet());
    EXPECT_TRUE(live->GetHint(2)->IsDone());
}

TEST_F(HintRulesTest, ARequiredIndexOutsideTheFlagsInASaveIsNeverMet)
{
    for (const int index : {4096, -1, 100000}) {
        host->ClearHints();
        host->AddClickHint(1, room, "Door", 1, Brio::MakeRequiredHint(index));
        const std::string bytes = SaveHints(*host);
        const auto live = TestTakeUse::Make();
        live->GetActionFlags().fill(1);
        {
            Brio::StoredPtrLoadScope fixups;
            Brio::BoundedIArchive ar(bytes.data(), bytes.size());
            live->LoadHints(ar);
            ASSERT_EQ(live->GetHintCount(), 1);
            Brio::ReplaceStoredSharedPtrs(live->GetHint(0)->GetOwner(), live);
        }
        live->GetActionFlags().fill(1);
        EXPECT_FALSE(live->GetHint(0)->IsConditionMet()) << index;
    }
}

} // namespace
