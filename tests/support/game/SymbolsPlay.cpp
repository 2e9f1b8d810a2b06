/*
 * Picks a matching pair from the cells' own data, not from the picture, and plays it as two clicks
 * through the driver, with game time run on after each.
 */
#include "support/game/SymbolsPlay.h"

#include "support/game/PlayDriver.h"

#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"

namespace BrioTest {

void ClickSymbolPair(PlayDriver& game, const Brio::HiddenMatchingElements& symbols)
{
    const auto& cells = symbols.GetCells();
    int first = -1;
    int second = -1;
    // The break below leaves only the inner loop; the test on second ends this one. Both indexes
    // are set together, so second alone tells whether a pair was found.
    for (int i = 0; i < static_cast<int>(cells.size()) && second < 0; ++i) {
        if (cells[static_cast<std::size_t>(i)]->matched)
            continue;
        for (int j = i + 1; j < static_cast<int>(cells.size()); ++j)
            if (!cells[static_cast<std::size_t>(j)]->matched &&
                cells[static_cast<std::size_t>(j)]->kind == cells[static_cast<std::size_t>(i)]->kind) {
                first = i;
                second = j;
                break;
            }
    }
    if (second < 0)
        throw PlayFailure("the hidden symbols have no pair left to click");
    // A trophy notice earned meanwhile takes every click until it is clicked away.
    game.CloseCatchingText();
    game.Click(Aim(Brio::HiddenMatchingElements::CellButtonId(first)));
    game.FastForward(0.3f);
    game.CloseCatchingText();
    game.Click(Aim(Brio::HiddenMatchingElements::CellButtonId(second)));
    game.FastForward(0.3f);
}

} // namespace BrioTest
