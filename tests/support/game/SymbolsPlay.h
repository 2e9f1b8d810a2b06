#pragma once

// The hidden matching symbols played through the driver by pairs read from the board.

namespace Brio {
class HiddenMatchingElements;
}

namespace BrioTest {

class PlayDriver;

// The first unmatched cell that has an unmatched partner of its kind, and the first such
// partner after it, clicked one after the other, 0.3 s after each click. Throws PlayFailure when
// no pair is left.
void ClickSymbolPair(PlayDriver& game, const Brio::HiddenMatchingElements& symbols);

} // namespace BrioTest
