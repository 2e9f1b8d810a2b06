#pragma once

// The minigames on the way of the locations' segments, played with the player's input only: a
// new player's tutorial clicked through as it asks, then the minigame solved by its own solver
// or skipped through the HUD. A player who has seen a tutorial meets none.

#include "SegmentSteps.h"
#include "Segments.h"

#include "framework/scene/WidgetFader.h"
#include "game/core/GamesBase.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/labyrinth/Labirynth.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/riddle/RiddleGame.h"
#include "support/game/PlayDriver.h"

#include <algorithm>
#include <functional>
#include <string>

namespace BrioTest {

// Whether the game showed the text ("tutorial ID", "message ID") at or after the index of its
// shown texts.
inline bool ShownSince(const PlayDriver& game, const std::string& text, std::size_t from)
{
    const std::vector<std::string>& shown = game.GetMessages();
    return from < shown.size() && std::find(shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end(), text) != shown.end();
}

inline void WaitForShown(PlayDriver& game, const std::string& text, std::size_t from, float timeout = 30.0f)
{
    game.FastForwardUntil([&] { return ShownSince(game, text, from); }, text, timeout);
}

// Whether the screen has come out of the black it starts under.
inline bool OutOfTheBlack(const Brio::GamesBase& screen)
{
    return !screen.IsOverlayFading() && (!screen.GetOverlay() || !screen.GetOverlay()->IsVisible());
}

// Until a minigame of the type is on top; it is returned.
template <class Minigame>
Minigame& MinigameOnTop(PlayDriver& game, const std::string& what)
{
    game.FastForwardUntil([&] { return dynamic_cast<Minigame*>(game.TopScreen()) != nullptr; }, what);
    return dynamic_cast<Minigame&>(*game.TopScreen());
}

// The riddle chest the launch opens: a new player's tutorial (its panel closed with a click, then
// the close-up on a tooth that the tooth's click ends), then skipped through the HUD once its
// countdown lets it; the riddle has no solver.
inline void SkipRiddle(PlayDriver& game, const SegmentHooks& hooks, const std::string& checkpoint,
                       const std::function<void()>& launch)
{
    // The texts shown from the launch on: the tutorial may start with it.
    const std::size_t from = game.GetMessages().size();
    launch();
    Brio::TRiddleGame& riddle = MinigameOnTop<Brio::TRiddleGame>(game, "the riddle chest");
    game.FastForwardUntil([&] { return riddle.IsSetUp() && OutOfTheBlack(riddle); }, "the riddle's set-up", 10.0f);
    hooks.checkpoint(checkpoint);
    if (!Brio::IsGameCompleted(Brio::TRiddleGame::kTutorialSeen)) {
        WaitForShown(game, "tutorial ANCIENT_CHEST_TUTORIAL_1", from);
        game.Run(0.5f);
        game.Click(Aim::At(512.0f, 700.0f));
        WaitForShown(game, "message ANCIENT_CHEST_TUTORIAL_2", from);
        // The close-up comes to the tooth.
        game.Run(1.5f);
        game.Click(Aim(riddle.ToothButtonId(1)));
        game.FastForwardUntil([] { return Brio::IsGameCompleted(Brio::TRiddleGame::kTutorialSeen); },
                              "the riddle's tutorial closed", 10.0f);
    }
    // The countdown runs for a minute before the skip button shows.
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(riddle.GetHud().get());
    if (!hud)
        throw PlayFailure("the riddle chest has no HUD to skip it with");
    // A trophy notice (earned as the riddle opens) holds the countdown until it is clicked away.
    const double until = game.GetGameSeconds() + Brio::TRiddleGame::kSkipCountdown + 30.0;
    while (!hud->IsEndButtonShown() && game.GetGameSeconds() < until) {
        if (hud->IsTrophyShown())
            CloseTrophy(game, riddle);
        game.FastForwardUntil([&] { return hud->IsEndButtonShown() || hud->IsTrophyShown(); },
                              "the riddle's skip button", Brio::TRiddleGame::kSkipCountdown + 30.0f);
    }
    game.SkipMinigame();
}

// The pair matching the launch opens: a new player's tutorial (its panels closed with a click, the
// close-ups on the two tiles of a pair answered with their clicks), then solved by its solver
// until it leaves the top.
inline void SolvePairMatching(PlayDriver& game, const SegmentHooks& hooks, const std::string& checkpoint,
                              const std::function<void()>& launch)
{
    const std::size_t from = game.GetMessages().size();
    launch();
    Brio::TwoMatchingMinigame& pairs = MinigameOnTop<Brio::TwoMatchingMinigame>(game, "the pair matching");
    game.FastForwardUntil([&] { return pairs.IsSceneReady() && pairs.GetGame() && OutOfTheBlack(pairs); },
                          "the pair matching's board", 10.0f);
    hooks.checkpoint(checkpoint);
    if (!Brio::IsGameCompleted(Brio::TwoMatchingMinigame::kClassName)) {
        WaitForShown(game, "tutorial TWOMATCHING_TUTORIAL_1", from);
        game.Run(0.5f);
        game.Click(Aim::At(512.0f, 200.0f));
        WaitForShown(game, "message TWOMATCHING_TUTORIAL_2", from);
        int first = -1;
        int second = -1;
        if (!pairs.GetGame()->FindPair(first, second))
            throw PlayFailure("the pair matching's tutorial: no pair on the board");
        game.Run(1.5f);
        game.Click(Aim(Brio::TwoMatchingMinigame::kFirstElementId + first));
        WaitForShown(game, "message TWOMATCHING_TUTORIAL_3", from);
        game.Run(1.5f);
        game.Click(Aim(Brio::TwoMatchingMinigame::kFirstElementId + second));
        WaitForShown(game, "tutorial TWOMATCHING_TUTORIAL_4", from);
        game.Run(0.5f);
        game.Click(Aim::At(512.0f, 200.0f));
        game.FastForwardUntil([] { return Brio::IsGameCompleted(Brio::TwoMatchingMinigame::kClassName); },
                              "the pair matching's tutorial closed", 10.0f);
    }
    game.SolveMinigame(60.0f);
}

// A new player's tutorial of the hidden matching symbols played by clicks: its texts and the
// close-up on the first plate, then a second plate of the player's choice (plate 1), then its
// last texts. Nothing happens for a player who has seen it.
inline void PlayHiddenSymbolsTutorial(PlayDriver& game, Brio::HiddenMatchingElements& symbols)
{
    const auto seen = [] { return Brio::IsGameCompleted(Brio::HiddenMatchingElements::kTutorialSeen); };
    PlayTutorial(game, symbols, [&] { return seen() || symbols.IsFirstChosen(); }, "the symbols' first");
    if (seen())
        return;
    game.Click(Aim(Brio::HiddenMatchingElements::CellButtonId(1)));
    PlayTutorial(game, symbols, seen, "the symbols'");
}

// The labyrinth of a hand-over: a new player's tutorial (its panels and message closed with a
// click beside the maze, the pointer's click that lays the first arrow), then solved by its route
// search; the next location goes on top.
inline void SolveLabyrinth(PlayDriver& game, const SegmentHooks& hooks, const std::string& checkpoint)
{
    Brio::TLabirynth& labyrinth = MinigameOnTop<Brio::TLabirynth>(game, "the labyrinth");
    game.FastForwardUntil([&] { return labyrinth.IsSceneReady() && labyrinth.GetLevel(); }, "the labyrinth's build",
                          10.0f);
    hooks.checkpoint(checkpoint);
    if (!Brio::IsGameCompleted("TLabirynth")) {
        game.FastForwardUntil([&] { return labyrinth.GetTutorialStep() == 1; }, "the labyrinth's tutorial", 10.0f);
        // Each panel and message goes with a click; the third step waits for the pointer's.
        game.WaitUntil(
            [&] {
                if (labyrinth.GetTutorialStep() == 3)
                    return true;
                game.Click(Aim::AtGui(512.0f, 600.0f));
                return false;
            },
            "the labyrinth tutorial's pointer", 20.0f);
        game.Run(1.0f);
        game.Click("ArrowTutorialPoint");
        game.WaitUntil([&] { return labyrinth.GetTutorialStep() == 4; }, "the labyrinth tutorial's arrow", 5.0f);
        game.WaitUntil(
            [&] {
                if (labyrinth.GetTutorialStep() == 0)
                    return true;
                game.Click(Aim::AtGui(512.0f, 600.0f));
                return false;
            },
            "the labyrinth tutorial's end", 20.0f);
    }
    game.SolveMinigame(120.0f);
}

} // namespace BrioTest
