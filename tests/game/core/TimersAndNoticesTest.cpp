// Simple timers of playing time and the pending trophy notices with their delays.
#include "CoreTestSupport.h"

#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"

#include <boost/make_shared.hpp>

using namespace BrioTest;
using Brio::GamesBase;

namespace {

// A screen whose blocking conditions the tests switch.
class NoticeScreen : public TestScreen {
public:
    void ShowMessage() { mMessageHint->Show(10.0f); }
    void EndMessage() { mMessageHint->HideNow(); }
    void ShowTutorial() { mTutorialHint->Show(10.0f); }
    void EndTutorial() { mTutorialHint->HideNow(); }
    void SetOverlayShown(bool shown) { mOverlayShown = shown; }
    void SetMajorHint(std::shared_ptr<Brio::IOverlayScreen> screen) { mMajorHintScreen = std::move(screen); }
    bool IsOverlayFading() const override { return fading; }

    bool fading = false;
};

class NoticeTest : public CoreTest {
protected:
    NoticeTest() { screen.Update(); }

    // The cast is unchecked and the HUD is dereferenced at once, so this may be used only while
    // the screen has a HUD and it is a RecordingHud.
    RecordingHud& Hud() { return static_cast<RecordingHud&>(*screen.GetHud()); }
    // Needs at least one pending notice, since front() of an empty list is undefined. The list is
    // static and shared by all screens.
    float FirstDelay() const { return GamesBase::TrophyNotices().front()->delay; }

    NoticeScreen screen;
};

} // namespace

TEST_F(CoreTest, SimpleTimersByName)
{
    TestScreen screen;
    EXPECT_EQ(screen.GetTimer("A"), 0.0f);
    screen.SetTimer("A", 5.0f);
    EXPECT_EQ(screen.GetTimer("A"), 0.0f) << "setting a missing timer makes none";

    screen.StartTimer("A");
    screen.StartTimer("B");
    screen.UpdateTime(2.0f);
    screen.StartTimer("A");  // back to 0, not a second timer
    screen.UpdateTime(1.0f);
    // A was restarted after the first 2 seconds and counts only the last 1, while B ran through
    // both updates: 2 + 1 = 3.
    EXPECT_FLOAT_EQ(screen.GetTimer("A"), 1.0f);
    EXPECT_FLOAT_EQ(screen.GetTimer("B"), 3.0f);

    screen.SetTimer("B", 10.0f);
    EXPECT_FLOAT_EQ(screen.StopTimer("B"), 10.0f);
    EXPECT_EQ(screen.StopTimer("B"), 0.0f) << "stopping removed it";
    EXPECT_FLOAT_EQ(screen.StopTimer("A"), 1.0f);
}

TEST_F(NoticeTest, ANoticeCountsDownThenGoesToTheHudUntilItIsPopped)
{
    Brio::PushTrophyNotice(L"Sharp Eye", 3);
    ASSERT_EQ(GamesBase::TrophyNotices().size(), 1u);
    EXPECT_FLOAT_EQ(FirstDelay(), 1.0f);
    EXPECT_EQ(player->miLastEarnedTrophy, 3) << "the current profile's last earned trophy";

    screen.UpdateTime(0.6f);
    EXPECT_FLOAT_EQ(FirstDelay(), 0.4f);
    // Popping removes a notice only once it has been shown, so this early call must leave the list
    // as it is.
    screen.PopTrophyNotice();
    EXPECT_EQ(GamesBase::TrophyNotices().size(), 1u) << "not shown yet";

    screen.UpdateTime(0.6f);
    EXPECT_EQ(Hud().notices, (std::vector<std::wstring>{L"Sharp Eye"}));
    // 0.4 - 0.6 would be negative, but a notice that has gone to the HUD has its delay set to 0.
    // It stays at the front of the list until it is popped, which is why later updates do not show
    // it again.
    EXPECT_EQ(FirstDelay(), 0.0f);
    EXPECT_TRUE(screen.IsNoticeShown());
    screen.UpdateTime(5.0f);
    EXPECT_EQ(Hud().notices.size(), 1u) << "shown once";

    screen.PopTrophyNotice();
    EXPECT_TRUE(GamesBase::TrophyNotices().empty());
    EXPECT_FALSE(screen.IsNoticeShown());
}

TEST_F(NoticeTest, ANoticeThatComesDueWhileSomethingIsShownWaits)
{
    // One blocking condition with the way to set and lift it. The wait is the time added to the
    // delay when the notice comes due while the condition holds: 5 for a fading overlay, 1 for the
    // others.
    struct Case {
        const char* what;
        std::function<void(NoticeScreen&, RecordingHud&)> block;
        std::function<void(NoticeScreen&, RecordingHud&)> unblock;
        float wait;
    };
    const auto major = std::make_shared<FakeOverlayScreen>();
    const Case cases[] = {
        {"message", [](NoticeScreen& s, RecordingHud&) { s.ShowMessage(); },
         [](NoticeScreen& s, RecordingHud&) { s.EndMessage(); }, 1.0f},
        {"tutorial", [](NoticeScreen& s, RecordingHud&) { s.ShowTutorial(); },
         [](NoticeScreen& s, RecordingHud&) { s.EndTutorial(); }, 1.0f},
        {"in-game menu", [](NoticeScreen&, RecordingHud& h) { h.menuShown = true; },
         [](NoticeScreen&, RecordingHud& h) { h.menuShown = false; }, 1.0f},
        {"help", [](NoticeScreen&, RecordingHud& h) { h.helpShown = true; },
         [](NoticeScreen&, RecordingHud& h) { h.helpShown = false; }, 1.0f},
        {"busy HUD", [](NoticeScreen&, RecordingHud& h) { h.busy = true; },
         [](NoticeScreen&, RecordingHud& h) { h.busy = false; }, 1.0f},
        {"overlay", [](NoticeScreen& s, RecordingHud&) { s.SetOverlayShown(true); },
         [](NoticeScreen& s, RecordingHud&) { s.SetOverlayShown(false); }, 1.0f},
        {"major hint", [major](NoticeScreen& s, RecordingHud&) { s.SetMajorHint(major); major->active = true; },
         [major](NoticeScreen&, RecordingHud&) { major->active = false; }, 1.0f},
        {"fading overlay", [](NoticeScreen& s, RecordingHud&) { s.fading = true; },
         [](NoticeScreen& s, RecordingHud&) { s.fading = false; }, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The notice list and the HUD's log carry over from one case to the next, so both are
        // emptied first.
        GamesBase::TrophyNotices().clear();
        Hud().notices.clear();
        Brio::PushTrophyNotice(L"Owl", 1);
        c.block(screen, Hud());

        // The delay of 1 falls to 1 - 1.25 = -0.25, and the wait is added to what is left: 0.75
        // for a wait of 1, 4.75 for a wait of 5. Another full wait while blocked gives 0.75 - 1 +
        // 1 = 0.75 again. Once unblocked, the same step takes the delay below zero and the notice
        // is shown.
        screen.UpdateTime(1.25f);
        EXPECT_FLOAT_EQ(FirstDelay(), c.wait - 0.25f);
        screen.UpdateTime(c.wait);
        EXPECT_FLOAT_EQ(FirstDelay(), c.wait - 0.25f) << "it keeps waiting while blocked";
        EXPECT_TRUE(Hud().notices.empty());

        c.unblock(screen, Hud());
        screen.UpdateTime(c.wait);
        EXPECT_EQ(Hud().notices.size(), 1u);
        screen.PopTrophyNotice();
    }
}

TEST_F(NoticeTest, TheHudsButtonsOffDoNotHoldANoticeBack)
{
    // As in the journal, the trophy room and the cutscene player, which keep them off.
    Brio::PushTrophyNotice(L"Owl", 1);
    Hud().buttonsDisabled = true;
    screen.UpdateTime(1.25f);
    EXPECT_EQ(Hud().notices, (std::vector<std::wstring>{L"Owl"}));
    EXPECT_TRUE(screen.IsNoticeShown());
}

TEST_F(NoticeTest, NothingCountsWhileTheHudShowsANoticeOrWithoutAHud)
{
    Brio::PushTrophyNotice(L"Owl", 1);
    Hud().trophyShown = true;
    screen.UpdateTime(5.0f);
    // The delay is still the full 1 after 5 seconds: the countdown stands still here, unlike in
    // the blocked cases, where it runs out and is extended.
    EXPECT_FLOAT_EQ(FirstDelay(), 1.0f);

    // The spawner is removed before the second screen is made, so that screen gets no HUD. It
    // shares the static notice list, so its update could have changed the same delay.
    Brio::SetMenuSpawner(nullptr);
    NoticeScreen bare;
    ASSERT_FALSE(bare.GetHud());
    bare.UpdateTime(5.0f);
    EXPECT_FLOAT_EQ(FirstDelay(), 1.0f);
}

TEST_F(NoticeTest, ClosingAScreenPutsTheFirstNoticeOff)
{
    Brio::PushTrophyNotice(L"Owl", 1);
    Brio::PushTrophyNotice(L"Fox", 2);
    // Called for its side effect and not its result: asking for the fade time adds 1 second to the
    // first notice, 1 + 1 = 2. The second notice keeps its delay of 1.
    screen.GetFadeTime();
    EXPECT_FLOAT_EQ(FirstDelay(), 2.0f);
    EXPECT_FLOAT_EQ(GamesBase::TrophyNotices().back()->delay, 1.0f);
}

TEST_F(NoticeTest, SelectingAProfileEmptiesThePreviousPlayersNotices)
{
    Brio::PushTrophyNotice(L"Owl", 1);
    // Creating the profile is the only step between the push and the check, so this call alone has
    // to empty the list.
    ASSERT_TRUE(Brio::CreatePlayerProfile(L"Ben"));
    EXPECT_TRUE(GamesBase::TrophyNotices().empty());
}
