#pragma once

// A sub-game made current for the length of a scope, for work that belongs to it whichever
// sub-game the player is in (an item made by a delayed call takes its description from the
// current sub-game's scene). The one current before is current again at the end; a sub-game
// already current is left alone.
#include "game/core/TakeUseHost.h"

namespace Brio {

class ScopedSubGame {
public:
    ScopedSubGame(TakeUseHost& host, TakeUseHost::sSubGame& subGame)
        : mHost(host), mWas(host.GetCurrentSubGame()), mSwitched(mWas != &subGame)
    {
        if (mSwitched)
            mHost.SetCurrentSubGame(&subGame);
    }
    ~ScopedSubGame()
    {
        if (mSwitched)
            mHost.SetCurrentSubGame(mWas);
    }
    ScopedSubGame(const ScopedSubGame&) = delete;
    ScopedSubGame& operator=(const ScopedSubGame&) = delete;

    // Whether the player is in another sub-game.
    bool Switched() const { return mSwitched; }

private:
    TakeUseHost& mHost;
    TakeUseHost::sSubGame* const mWas;
    const bool mSwitched;
};

} // namespace Brio
