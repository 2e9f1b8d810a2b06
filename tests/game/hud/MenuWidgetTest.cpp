// The HUD's own state: the busy count, the copy of the player's points, the panel mode and its
// part of the game-in-progress save, which the live HUD of the location reads.
#include "HudTestSupport.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "game/core/LocationSave.h"

#include <boost/bind/bind.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace BrioTest {

// A location whose save is the game's location save, with a registered callback of its own.
class HudRoom : public Brio::GamesBase,
                public Brio::LocationSaveParts,
                public boost::enable_shared_from_this<HudRoom> {
public:
    HudRoom() : GamesBase(Brio::GetGameApp()) {}

    const char* GetClassName() const override { return "HudRoom"; }
    void SaveGame(boost::archive::binary_oarchive& ar) override { Brio::LocationSave::SaveBody(*this, *this, ar); }
    void LoadGame(Brio::BoundedIArchive& ar) override { Brio::LocationSave::LoadBody(*this, *this, ar); }
    // shared_from_this needs a boost::shared_ptr that already owns the room and throws
    // bad_weak_ptr without one. MakeRoom meets this with make_shared.
    boost::shared_ptr<Brio::GamesBase> GetSharedScreen() override { return shared_from_this(); }
    void RestartAfterFailedLoad() override {}

    void mPanelShown() { ++panelsShown; }

    int panelsShown = 0;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::GamesBase>(*this);
    }
};

// Writes the HUD's part of a save as a HUD does in any state, a panel change running included.
class HudPartWriter : public Brio::TMenuIntereface {
public:
    // The fields go out in the order in which the live TMenuWidget reads them back. A binary
    // archive carries no field names, so a change of order or width here shifts whatever follows.
    // The changing flag comes before the callback, as it tells the reader whether a function
    // record follows.
    void SaveState(boost::archive::binary_oarchive& ar) const override
    {
        ar << mode << changing << recharge;
        if (changing)
            Brio::SaveFunctionByName(ar, onChanged);
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TMenuIntereface>(*this);
    }

    std::int32_t mode = 0;
    bool changing = false;
    float recharge = 0.0f;
    boost::function<void()> onChanged;
};

} // namespace BrioTest

// The keys give the names under which the two types go into an archive.
// BOOST_CLASS_EXPORT_IMPLEMENT instantiates the serialization code for the archive headers
// included above it, so BoundedIArchive.h has to stay ahead of the two IMPLEMENT lines.
BOOST_CLASS_EXPORT_KEY2(BrioTest::HudRoom, "HudRoom")
BOOST_CLASS_EXPORT_KEY2(BrioTest::HudPartWriter, "HudPartWriter")
#include "framework/functioninfo/BoundedIArchive.h"
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::HudRoom)
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::HudPartWriter)

using namespace BrioTest;
using Brio::TMenuWidget;

namespace {

// Ties the name mPanelShown to the member function, under the class name that GetClassName also
// returns. The interrupted panel change depends on it: its callback travels as a name and is bound
// to the live room on loading.
const Brio::nsFunctionInfo::FunctionInfoTable gHudRoomFunctions("HudRoom", {
    {"mPanelShown", &HudRoom::mPanelShown},
});

class HudStateTest : public HudTest {
protected:
    // A room whose HUD the spawner makes: the game's, unless a writer is asked for.
    boost::shared_ptr<HudRoom> MakeRoom(bool writer = false)
    {
        // The room takes its HUD from the spawner while it is being constructed, so the writer's
        // spawner has to be in place before make_shared. The game's spawner is set afterwards in
        // both cases, so a writer room leaves nothing behind for the next room.
        if (writer)
            Brio::SetMenuSpawner(std::make_shared<WriterSpawner>());
        auto room = boost::make_shared<HudRoom>();
        Brio::SetMenuSpawner(std::make_shared<Brio::TMenuWidgetSpawner>());
        return room;
    }
    static TMenuWidget& Hud(const HudRoom& room) { return static_cast<TMenuWidget&>(*room.GetHud()); }
    static Brio::LocationLoadResult Load(HudRoom& room, const std::string& archive)
    {
        room.Update();
        return Brio::LocationSave::ReadBytes(room, Brio::LocationSave::Seal(archive));
    }

    class WriterSpawner : public Brio::TMenuSpawner {
    public:
        boost::shared_ptr<Brio::TMenuIntereface> Create(Brio::GamesBase&) override
        {
            return boost::make_shared<HudPartWriter>();
        }
    };
};

// PopBusy returns what is left: two pushes and a pop give 1, the next pop 0, and a further one
// stays at 0. The pop before any push leaves no debt, or the first pop after the two pushes would
// return 0.
TEST_F(HudTest, TheBusyCountNeverGoesBelowZero)
{
    TMenuWidget hud(nullptr);
    EXPECT_EQ(hud.PopBusy(), 0);
    EXPECT_FALSE(hud.IsBusy());
    hud.PushBusy();
    hud.PushBusy();
    EXPECT_TRUE(hud.IsBusy());
    EXPECT_EQ(hud.PopBusy(), 1);
    EXPECT_EQ(hud.PopBusy(), 0);
    EXPECT_EQ(hud.PopBusy(), 0);
    EXPECT_EQ(hud.GetBusyCount(), 0);
    EXPECT_FALSE(hud.IsBusy());
}

TEST_F(HudTest, ThePointsCopyFollowsThePlayerAtMostEveryTenthTickOfAnyHud)
{
    HudScreen& first = MakeScreen();
    HudScreen& second = MakeScreen();
    TMenuWidget& a = first.Hud();
    TMenuWidget& b = second.Hud();

    // The screen's own points reach the HUD at once.
    first.AddPoints(5);
    EXPECT_EQ(a.GetPoints(), 5);
    EXPECT_EQ(player->miPoints, 5);

    // A change made elsewhere is seen within ten ticks, whichever HUD makes them.
    player->miPoints = 50;
    // The limit of 20 ends the loop even if the copy stays old. Stopping at the tick that copied
    // the points also leaves the shared countdown freshly restarted, which the exact nine and ten
    // ticks below rely on.
    int ticks = 0;
    while (a.GetPoints() != 50 && ticks < 20) {
        a.Tick(kStep);
        ++ticks;
    }
    EXPECT_EQ(a.GetPoints(), 50);
    EXPECT_LE(ticks, 10);

    player->miPoints = 70;
    // Even i ticks b and odd i ticks a, so b gets five ticks and a four. Neither HUD reaches ten
    // alone; the tenth tick, made by b, updates b's copy and not a's.
    for (int i = 0; i < 9; ++i)
        (i % 2 ? a : b).Tick(kStep);
    EXPECT_EQ(a.GetPoints(), 50) << "nine ticks: not looked at yet";
    EXPECT_EQ(b.GetPoints(), 0);
    b.Tick(kStep);
    EXPECT_EQ(b.GetPoints(), 70) << "the tenth tick of the two HUDs";
    EXPECT_EQ(a.GetPoints(), 50) << "one countdown for all: the other waits ten more ticks";
    for (int i = 0; i < 10; ++i)
        a.Tick(kStep);
    EXPECT_EQ(a.GetPoints(), 70);
}

TEST_F(HudStateTest, TheLocationsLiveHudReadsTheModeAndTheSharedRecharge)
{
    const auto saving = MakeRoom(true);
    auto& part = static_cast<HudPartWriter&>(*saving->GetHud());
    part.mode = 2;
    part.recharge = 30.0f;
    const std::string archive = SaveToBytes(*saving);

    const auto room = MakeRoom();
    const Brio::TMenuIntereface* live = room->GetHud().get();
    ASSERT_EQ(Load(*room, archive).status, Brio::LocationLoadResult::Read);
    EXPECT_EQ(room->GetHud().get(), live) << "the screen keeps the HUD it made";
    EXPECT_EQ(live->GetOwner(), room.get());
    EXPECT_EQ(Hud(*room).GetPanelMode(), 2);
    EXPECT_FLOAT_EQ(TMenuWidget::GetHintRechargeTime(), 30.0f);

    // The recharge runs on in whichever built HUD ticks, and the next save writes what is left.
    const auto minigame = MakeRoom();
    Hud(*minigame).Build();
    // A hundred ticks take the recharge from 30 to 20, 0.1 for each. The room loaded the value and
    // the minigame counts it down, because it is static. The tolerance allows for the rounding of
    // a hundred float steps.
    for (int i = 0; i < 100; ++i)
        Hud(*minigame).Tick(kStep);
    EXPECT_NEAR(TMenuWidget::GetHintRechargeTime(), 20.0f, 1e-3f);
    const std::string again = SaveToBytes(*room);
    // With the shared value cleared, the 20 seen after the second load can come from the archive
    // alone.
    TMenuWidget::SetHintRechargeTime(0.0f);
    const auto later = MakeRoom();
    ASSERT_EQ(Load(*later, again).status, Brio::LocationLoadResult::Read);
    EXPECT_EQ(Hud(*later).GetPanelMode(), 2);
    EXPECT_NEAR(TMenuWidget::GetHintRechargeTime(), 20.0f, 1e-3f);
}

TEST_F(HudStateTest, ASaveWithARechargeRunningLoadsWithTheCompassRecharging)
{
    const auto saving = MakeRoom(true);
    static_cast<HudPartWriter&>(*saving->GetHud()).recharge = 30.0f;
    const std::string archive = SaveToBytes(*saving);

    const auto room = MakeRoom();
    Hud(*room).Build();
    ASSERT_TRUE(Hud(*room).IsHintReady());
    ASSERT_EQ(Load(*room, archive).status, Brio::LocationLoadResult::Read);
    EXPECT_FLOAT_EQ(TMenuWidget::GetHintRechargeTime(), 30.0f);
    EXPECT_FALSE(Hud(*room).IsHintReady());
    const auto wheel = boost::dynamic_pointer_cast<Brio::TRotator>(
        Hud(*room).GetScene()->GetClip("_root.Wheel1_1")->GetTransModifier());
    ASSERT_TRUE(wheel);
    EXPECT_FLOAT_EQ(wheel->fRotationSpeed, 100.0f) << "half the recharge left: half speed";

    // Without a recharge the compass is ready after the load.
    const auto idle = MakeRoom(true);
    // The shared recharge is still running from the first load when this room is made. The saved 0
    // has to replace it and leave the compass ready.
    const auto ready = MakeRoom();
    Hud(*ready).Build();
    ASSERT_EQ(Load(*ready, SaveToBytes(*idle)).status, Brio::LocationLoadResult::Read);
    EXPECT_TRUE(Hud(*ready).IsHintReady());
    EXPECT_EQ(TMenuWidget::GetHintRechargeTime(), 0.0f);
}

TEST_F(HudStateTest, AnInterruptedPanelChangeEndsAtTheFirstTickAfterTheLoad)
{
    const auto saving = MakeRoom();
    // The callback holds the saving room's raw pointer, which means nothing after a load, so the
    // live room takes its place. The save below is made before any tick, while the change still
    // runs, and so includes the callback.
    Hud(*saving).ChangePanelMode(1, boost::bind(&HudRoom::mPanelShown, saving.get()));
    ASSERT_TRUE(Hud(*saving).IsPanelChanging());
    const std::string archive = SaveToBytes(*saving);

    const auto room = MakeRoom();
    ASSERT_EQ(Load(*room, archive).status, Brio::LocationLoadResult::Read);
    EXPECT_EQ(Hud(*room).GetPanelMode(), 1) << "the final mode at once";
    EXPECT_EQ(room->panelsShown, 0);
    Hud(*room).Tick(kStep);
    EXPECT_EQ(room->panelsShown, 1) << "bound to the live room";
    EXPECT_EQ(saving->panelsShown, 0);
    Hud(*room).Tick(kStep);
    EXPECT_EQ(room->panelsShown, 1) << "once";

    // A save of the live HUD, whose change has ended, holds no callback.
    const auto later = MakeRoom();
    ASSERT_EQ(Load(*later, SaveToBytes(*room)).status, Brio::LocationLoadResult::Read);
    Hud(*later).Tick(kStep);
    EXPECT_EQ(later->panelsShown, 0);
}

TEST_F(HudStateTest, AHudPartOutOfRangeRefusesTheSaveAndTheRoomKeepsItsState)
{
    // The bad values lie on both sides of each range. NaN needs a case of its own because ordered
    // comparisons with it are false: a check for below the minimum or above the maximum would let
    // it pass.
    const struct {
        std::int32_t mode;
        float recharge;
        const char* message;
    } cases[] = {
        {3, 0.0f, "the HUD's panel mode 3 is not 0, 1 or 2"},
        {-1, 0.0f, "the HUD's panel mode -1 is not 0, 1 or 2"},
        {0, -1.0f, "hint recharge"},
        {0, 61.0f, "hint recharge"},
        {0, std::numeric_limits<float>::quiet_NaN(), "hint recharge"},
        {0, std::numeric_limits<float>::infinity(), "hint recharge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto saving = MakeRoom(true);
        auto& part = static_cast<HudPartWriter&>(*saving->GetHud());
        part.mode = c.mode;
        part.recharge = c.recharge;
        const std::string archive = SaveToBytes(*saving);

        const auto room = MakeRoom();
        // Mode 1 differs from the mode in each case, so a load that stored its value before
        // refusing would show in the check at the end.
        Hud(*room).SetPanelMode(1);
        const Brio::LocationLoadResult result = Load(*room, archive);
        EXPECT_EQ(result.status, Brio::LocationLoadResult::Refused);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_EQ(Hud(*room).GetPanelMode(), 1);
        // The recharge is static and outlives the room, so a NaN or infinity stored before the
        // refusal would carry over into later cases and tests.
        EXPECT_TRUE(std::isfinite(TMenuWidget::GetHintRechargeTime()));
    }
}

TEST_F(HudTest, ScreensCloseBehindBlockerCForTheirFadeTime)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    ASSERT_TRUE(hud.GetBlockerC());
    EXPECT_FALSE(TakesMouse(*hud.GetBlockerC()));
    // Called for its effect, with the result dropped: asking the screen for its fade time starts
    // the close and turns on the blocker.
    screen.GetFadeTime();
    EXPECT_TRUE(hud.IsClosing());
    EXPECT_TRUE(TakesMouse(*hud.GetBlockerC()));
    Step(screen);
    EXPECT_FALSE(hud.IsClosing()) << "a fade time of 0 closes behind the blocker for 0.1 s";
    EXPECT_FALSE(TakesMouse(*hud.GetBlockerC()));

    hud.BeginClose(0.5f);
    // Of the 0.5 s, 0.4 have passed at the first check and 0.6 at the second. Both keep a distance
    // from the limit, so rounding in the summed steps can't tip them.
    Run(screen, 0.4f);
    EXPECT_TRUE(TakesMouse(*hud.GetBlockerC()));
    Run(screen, 0.2f);
    EXPECT_FALSE(TakesMouse(*hud.GetBlockerC()));
}

} // namespace
