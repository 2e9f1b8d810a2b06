/*
 * Creates the minigame on its first launch, then leaves the push to a delayed call on the opener.
 */
#include "game/minigames/common/MinigameLaunch.h"

#include "game/core/GamesBase.h"

#include <utility>

namespace Brio {

bool LaunchMinigame(GamesBase& opener, std::shared_ptr<GamesBase>& held, const MinigameMaker& make,
                    boost::function<void(const sMinigameResult&)> onResult, boost::function<void()> onClose)
{
    if (!held) {
        held = make ? make() : nullptr;
        if (!held)
            return false;
        held->SetResultCallback(std::move(onResult));
        held->SetOnCloseCallback(std::move(onClose));
    }
    // Not saved: a save never holds a launch under way.
    IGameApp* const app = opener.GetGameApp();
    // The call's own copy keeps the minigame alive if held is emptied during the fade.
    const std::shared_ptr<GamesBase> minigame = held;
    opener
        .AddDelayedCall(
            [app, minigame] {
                // Tested when the call runs, so two launches within one fade do not push the
                // object twice.
                if (app != nullptr && minigame->GetManager() == nullptr)
                    app->PushScreen(minigame, false);
            },
            opener.GetFadeTime())
        ->SetPersistent(false);
    return true;
}

} // namespace Brio
