#pragma once

// Steps the locations' segments share, made with the player's input only: the first-time
// tutorials of minigames and searches, the trophy pop-up, a minigame skipped once its HUD
// offers the skip, and the wait for the hand-over to the next location.

#include "support/game/PlayDriver.h"

#include <functional>
#include <string>

namespace Brio {
class GamesBase;
class HOSubgame;
class TakeUseGamesBase;
} // namespace Brio

namespace BrioTest {

// The trophy pop-up (or the trophy tutorial that stands for the first one) closed by clicks.
void CloseTrophy(PlayDriver& game, Brio::GamesBase& screen);

// The tutorial on the screen played by clicks until over() holds and nothing of it shows: the
// widget a close-up holds the mouse for is clicked, a tutorial panel is clicked away, a message
// is clicked in its box. Nothing happens when over() holds from the start.
void PlayTutorial(PlayDriver& game, Brio::GamesBase& screen, const std::function<bool()>& over,
                  const std::string& what, float timeout = 60.0f);

// The location settled (as Settle), with any trophy pop-up closed on the way.
void SettleLocation(PlayDriver& game, Brio::TakeUseGamesBase& location);

// The search the last click entered, its first-time tutorial played (its close-up finds one
// element), then every element still hidden clicked until the list is complete, or only those
// numbered up to `to`.
void PlaySearch(PlayDriver& game, Brio::TakeUseGamesBase& location, Brio::HOSubgame& search, int to = 99);

// The minigame the last click launched, on top: its first frame. Returns the minigame screen.
Brio::GamesBase& WaitForMinigame(PlayDriver& game, const Brio::TakeUseGamesBase& location);

// The minigame on top skipped through the HUD once its skip shows (its tutorial, if it shows
// one, played first); back on the location.
void SkipWhenAllowed(PlayDriver& game, const Brio::TakeUseGamesBase& location,
                     const std::function<bool()>& tutorialOver);

// The puzzle minigame on top (the last click launched it): its first-time tutorial played where
// it shows one, then solved by its own solver or skipped through the HUD; back on the location.
void PlayPuzzle(PlayDriver& game, const Brio::TakeUseGamesBase& location, bool solve);

// Until the next location has been pushed (a cutscene or a loading screen may still cover it).
void WaitForHandOver(PlayDriver& game, const std::string& nextClassName, float timeout = 120.0f);

} // namespace BrioTest
