/*
 * Drives a location's walkthrough past whatever stands between the script and the scene: trophy
 * pop-ups, tutorials, messages, hidden-object searches and minigames. Each step polls the game's
 * state through the driver, clicks where a player would, and waits for the state to change before
 * it goes on. Tutorials are played by one loop that takes the caller's test for "over", so
 * searches and minigames share it. A trophy can come up during these waits, so the loops look for
 * one and close it before they carry on. Most waits are bounded in game seconds, and running out
 * ends in a test failure or a thrown PlayFailure.
 */
#include "SegmentSteps.h"

#include "framework/scene/BaseObject.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/HOSubgame.h"
#include "game/core/HintEffects.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/ProfileOperations.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/common/PuzzleMinigame.h"
#include "support/game/LocationPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <typeinfo>
#include <cstdint>
#include <utility>
#include <vector>

namespace BrioTest {

namespace {

// Null when the screen's HUD is absent or of another type, so callers check the result before
// using it.
const Brio::TMenuWidget* SegmentHud(const Brio::GamesBase& screen)
{
    return dynamic_cast<const Brio::TMenuWidget*>(screen.GetHud().get());
}

// The layer flag may sit on an ancestor, so the walk starts at the widget itself and climbs;
// containers that are not widgets are passed over.
bool OnGuiLayer(const Brio::Widget& widget)
{
    for (const Brio::WidgetContainer* at = &widget; at; at = at->GetParent())
        if (const auto* w = dynamic_cast<const Brio::Widget*>(at); w && w->GetGuiLayer())
            return true;
    return false;
}

// A point of the widget that takes a click (its picture's transparent parts do not).
Aim PointOf(Brio::Widget& widget)
{
    const Brio::Point at = widget.GetAbsPos();
    // The centre is tried first, then a grid with a step of 4 from (2, 2). A 10 by 6 widget gives
    // (5, 3), then (2, 2) and (6, 2).
    std::vector<std::pair<int, int>> points = {{widget.mWidth / 2, widget.mHeight / 2}};
    for (int y = 2; y < widget.mHeight; y += 4)
        for (int x = 2; x < widget.mWidth; x += 4)
            points.emplace_back(x, y);
    for (const auto& [x, y] : points)
        if (widget.IsPointVisible(x, y)) {
            const float px = static_cast<float>(at.mX + x);
            const float py = static_cast<float>(at.mY + y);
            return OnGuiLayer(widget) ? Aim::AtGui(px, py) : Aim::At(px, py);
        }
    // No sampled point is visible: the centre is used all the same, so the caller still gets an
    // aim.
    const float cx = static_cast<float>(at.mX) + static_cast<float>(widget.mWidth) / 2.0f;
    const float cy = static_cast<float>(at.mY) + static_cast<float>(widget.mHeight) / 2.0f;
    return OnGuiLayer(widget) ? Aim::AtGui(cx, cy) : Aim::At(cx, cy);
}

// The widget a close-up holds the mouse for: while the manager takes the mouse only for
// exclusive widgets, one of them that is not always exclusive (the overlays' blocks and the HUD's
// menu items are, and are seen so while no close-up runs).
class CloseUps {
public:
    explicit CloseUps(PlayDriver& game) : mManager(*game.App().GetWidgetManager()) { Learn(); }

    // Outside a close-up: the widgets exclusive now are always so.
    void Learn()
    {
        // During a close-up its own target is exclusive too; learning it here would make Target()
        // pass it over.
        if (mManager.mExclusiveMouse)
            return;
        for (Brio::Widget* child : mManager.GetChildren())
            if (child->mExclusiveAllowed)
                mAlways.insert(child);
    }

    Brio::Widget* Target() const
    {
        if (!mManager.mExclusiveMouse)
            return nullptr;
        // Searched from the last child back, so of several candidates the one latest in the list
        // wins. A hidden widget counts if it still takes hits, one without an area does not, and
        // neither do whole screens.
        for (auto it = mManager.GetChildren().rbegin(); it != mManager.GetChildren().rend(); ++it) {
            Brio::Widget* child = *it;
            if (child->mExclusiveAllowed && !mAlways.count(child) && !child->IsDisabled() &&
                (child->IsVisible() || child->GetHitWhenHidden()) && child->mWidth > 0 && child->mHeight > 0 &&
                !dynamic_cast<const Brio::GamesBase*>(child))
                return child;
        }
        return nullptr;
    }

private:
    const Brio::WidgetManager& mManager;
    // Used for identity only: the pointers are compared and never dereferenced.
    std::set<const Brio::Widget*> mAlways;
};

// Frames until the condition holds or the time has passed.
void WaitAtMost(PlayDriver& game, const std::function<bool()>& done, float seconds)
{
    const double end = game.GetGameSeconds() + seconds;
    // The condition itself turns true at the end time, a second before the driver's own limit, so
    // running out of time here is a normal return. With 0.5 seconds the limit is 1.5.
    game.WaitUntil([&] { return done() || game.GetGameSeconds() >= end; }, "a moment", seconds + 1.0f);
}

Aim InMessage(const Brio::GamesBase& screen)
{
    // The rectangle is left, top, width, height: 100, 200, 300, 80 gives a click at (250, 240).
    const float* rect = screen.GetMessageRect();
    return Aim::AtGui(rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f);
}

} // namespace

void CloseTrophy(PlayDriver& game, Brio::GamesBase& screen)
{
    const Brio::TMenuWidget* hud = SegmentHud(screen);
    for (int click = 0; hud && hud->IsTrophyShown() && click < 20; ++click) {
        // A pop-up takes clicks after its least time on screen.
        game.Run(0.5f);
        // The pop-up may have gone during the wait; a click now would land on the scene behind it.
        if (!hud->IsTrophyShown())
            break;
        game.Click(Aim::At(512.0f, 450.0f));
        game.Run(0.3f);
    }
    if (hud) {
        EXPECT_FALSE(hud->IsTrophyShown()) << "the trophy pop-up closed by clicks\n" << game.LastActions(8);
    }
}

// Returns once the tutorial is over and nothing more shows, or as soon as another screen takes the
// top. Each round waits for something to show, clicks it, and waits for the state to change.
void PlayTutorial(PlayDriver& game, Brio::GamesBase& screen, const std::function<bool()>& over,
                  const std::string& what, float timeout)
{
    const double until = game.GetGameSeconds() + timeout;
    const Brio::Widget* top = game.TopScreen();
    CloseUps closeUps(game);
    const auto showing = [&] {
        // Learning at each poll keeps the list of always exclusive widgets current up to the
        // moment a close-up starts.
        closeUps.Learn();
        return screen.IsTutorialVisible() || screen.IsMessageVisible() || closeUps.Target() != nullptr;
    };
    // What a click changes: the texts shown and the close-up.
    const auto state = [&] {
        // The text ids are included so that one text directly replaced by another counts as a
        // change, though the visible flags stay the same.
        return std::to_string(screen.IsTutorialVisible()) + screen.GetTutorialHint().GetTextId() + "|" +
               std::to_string(screen.IsMessageVisible()) + screen.GetMessageHint().GetTextId() + "|" +
               std::to_string(reinterpret_cast<std::uintptr_t>(closeUps.Target()));
    };
    // A message a click did not close waits for the game to move on.
    std::string unanswered;
    int afterOver = 0;
    while (game.TopScreen() == top) {
        if (game.GetGameSeconds() > until) {
            throw PlayFailure(what + " tutorial did not end\n" + game.LastActions(40));
        }
        if (SegmentHud(screen) && SegmentHud(screen)->IsTrophyShown()) {
            CloseTrophy(game, screen);
            continue;
        }
        // Once over, what still shows (the last text) gets a few clicks at most.
        if (over() && (!showing() || ++afterOver > 4))
            return;
        // A step shows after a delay.
        game.WaitUntil([&] { return game.TopScreen() != top || showing() || over(); }, what + " tutorial's next step",
                       timeout);
        if (game.TopScreen() != top)
            return;
        // It comes in before it takes clicks.
        WaitAtMost(game, [] { return false; }, 0.5f);
        // A panel first (a close-up may wait behind it), then the close-up's widget, then a message.
        const std::string before = state();
        const std::string message = screen.IsMessageVisible() ? screen.GetMessageHint().GetTextId() : std::string();
        if (screen.IsTutorialVisible()) {
            game.Click(Aim::At(120.0f, 300.0f));
        } else if (Brio::Widget* target = closeUps.Target()) {
            game.Click(PointOf(*target));
        } else if (!message.empty() && message != unanswered) {
            game.Click(InMessage(screen));
        } else {
            // Nothing here to click, or a message that already ignored a click: give the game half
            // a second, then look again.
            WaitAtMost(game, [&] { return state() != before; }, 0.5f);
            continue;
        }
        WaitAtMost(game, [&] { return game.TopScreen() != top || state() != before; }, 3.0f);
        // Remembered by text id, so a different message is still clicked.
        if (game.TopScreen() == top && state() == before && !message.empty())
            unanswered = message;
    }
}

void SettleLocation(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    const auto* hud = SegmentHud(location);
    const auto settled = [&] {
        return !location.IsTutorialVisible() && !location.IsMessageVisible() && !location.IsMajorHintActive() &&
               (!hud || !hud->IsClosing()) && !location.IsOverlayShown();
    };
    const double until = game.GetGameSeconds() + 120.0;
    while (game.GetGameSeconds() < until) {
        if (hud && hud->IsTrophyShown())
            CloseTrophy(game, location);
        // A trophy also ends the wait, since it needs a click and would not be closed from inside
        // it.
        game.WaitUntil([&] { return settled() || (hud && hud->IsTrophyShown()); }, "nothing over the scene", 120.0f);
        if (settled())
            return;
    }
    ADD_FAILURE() << "nothing over the scene\n" << game.LastActions(8);
}

// The limit is the highest element number, not a number of finds: with 5, and Element2 already
// found in the tutorial, four elements are clicked.
void PlaySearch(PlayDriver& game, Brio::TakeUseGamesBase& location, Brio::HOSubgame& search, int to)
{
    game.FastForwardUntil([&] { return location.GetCurrentSubGame() == &search.GetSubGame() && search.IsRunning(); },
                          "the search entered", 10.0f);
    // A search whose scene has a start hint shows that instead of the tutorial.
    PlayTutorial(game, location, [&] { return !search.GetTutorialItem() || Brio::IsGameCompleted("HOTutorial"); },
                 "the search's");
    const int count = static_cast<int>(search.GetElements().size());
    for (int k = 1; k <= std::min(count, to) && search.GetList()->GetRemaining() > 0; ++k) {
        const std::string name = "Element" + std::to_string(k);
        // Found ones (the tutorial's) are gone from the scene.
        if (!FindItem(search.GetSubGame(), name))
            continue;
        // The find is confirmed by this count dropping, not by the click having been sent.
        const int before = search.GetList()->GetRemaining();
        SettleLocation(game, location);
        Release(game, location);
        game.Click(Aim("_root." + name));
        game.FastForwardUntil([&] { return search.GetList()->GetRemaining() < before; }, "element " + std::to_string(k),
                              5.0f);
    }
}

Brio::GamesBase& WaitForMinigame(PlayDriver& game, const Brio::TakeUseGamesBase& location)
{
    // A screen that is not a GamesBase may come up in between; it is waited through, which also
    // makes the cast below valid.
    game.FastForwardUntil(
        [&] { return game.TopScreen() != &location && dynamic_cast<Brio::GamesBase*>(game.TopScreen()); },
        "the minigame on top");
    return *dynamic_cast<Brio::GamesBase*>(game.TopScreen());
}

// The minigame must already be on top, as the cast is dereferenced without a check; PlayPuzzle
// waits for it first.
void SkipWhenAllowed(PlayDriver& game, const Brio::TakeUseGamesBase& location,
                     const std::function<bool()>& tutorialOver)
{
    Brio::GamesBase& minigame = *dynamic_cast<Brio::GamesBase*>(game.TopScreen());
    PlayTutorial(game, minigame, tutorialOver, minigame.GetClassName());
    const Brio::TMenuWidget* hud = SegmentHud(minigame);
    ASSERT_TRUE(hud);
    const double until = game.GetGameSeconds() + 180.0;
    while (!hud->IsEndButtonShown() && game.GetGameSeconds() < until) {
        if (hud->IsTrophyShown())
            CloseTrophy(game, minigame);
        game.FastForwardUntil([&] { return hud->IsEndButtonShown() || hud->IsTrophyShown(); }, "the skip button", 180.0f);
    }
    game.SkipMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; },
                          std::string("back in ") + location.GetClassName(), 30.0f);
}

void PlayPuzzle(PlayDriver& game, const Brio::TakeUseGamesBase& location, bool solve)
{
    Brio::GamesBase& minigame = WaitForMinigame(game, location);
    auto* puzzle = dynamic_cast<Brio::PuzzleMinigame*>(&minigame);
    ASSERT_TRUE(puzzle) << minigame.GetClassName() << " is no puzzle minigame";
    const auto seen = [puzzle] { return puzzle->IsTutorialSeen(); };
    if (!solve) {
        // This path does its own wait for the return to the location, so nothing is left to do
        // after it.
        SkipWhenAllowed(game, location, seen);
        return;
    }
    PlayTutorial(game, minigame, seen, minigame.GetClassName());
    game.SolveMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; },
                          std::string("back in ") + location.GetClassName(), 60.0f);
}

void WaitForHandOver(PlayDriver& game, const std::string& nextClassName, float timeout)
{
    game.FastForwardUntil(
        [&] {
            // The whole stack is searched, so the next location counts even while another screen
            // lies over it.
            const std::vector<std::string> names = game.ScreenNames();
            return std::find(names.begin(), names.end(), nextClassName) != names.end();
        },
        nextClassName + " pushed", timeout);
}

} // namespace BrioTest
