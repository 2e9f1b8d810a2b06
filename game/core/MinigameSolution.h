#pragma once
// What a minigame tells a scripted player about solving it: the moves its own solver finds from
// the board as it stands, each aimed at something a player can click. Asking is read only: it
// changes nothing in the game, and the moves reach the game as a player's clicks.

#include <string>
#include <vector>

namespace Brio {

// One move, aimed at a widget by its button id, else at a clip path of the minigame's scene
// ("_root.Wheel3") or the name of a scene object, else at a point in game coordinates.
struct sMinigameAim {
    int widgetId = -1;
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
};

struct sMinigameMove {
    enum Kind : int { kClick = 0, kRightClick, kDrag };

    Kind kind = kClick;
    sMinigameAim at;
    // Where a drag is let go.
    sMinigameAim to;
};

class IMinigameSolution {
public:
    virtual ~IMinigameSolution() = default;
    // The moves that solve the current stage from the board as it is now, in order; empty
    // when it is solved or the solver finds nothing.
    virtual std::vector<sMinigameMove> GetSolution() const = 0;
    // The board takes a move now: no move and no animation is under way.
    virtual bool IsReadyForMove() const = 0;
};

} // namespace Brio
