#pragma once
// What a minigame tells the screen that opened it. Every minigame sends it through the one
// callback the opener sets (GamesBase::SetResultCallback); each minigame's header says when it
// sends which.

namespace Brio {

struct sMinigameResult {
    enum eKind {
        // A stage of several is done and the game goes on; value is the minigame's count.
        STAGE,
        // The game is solved.
        FINISHED,
        // The game ended through the HUD's skip button: solved, as far as the opener goes.
        SKIPPED,
        // The player left it unfinished (the HUD's exit).
        LEFT,
    };

    eKind kind = FINISHED;
    // The minigame's number where it has one (stages or levels solved, the stage counter); 0
    // otherwise.
    int value = 0;

    // The game ended solved or skipped.
    bool Won() const { return kind == FINISHED || kind == SKIPPED; }
};

} // namespace Brio
