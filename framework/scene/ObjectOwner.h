#pragma once

// The game screen as its scene objects see it. The game's screen base implements it (beside
// ISceneOwner); the objects keep a plain pointer to it.

#include "framework/widgets/ButtonEx.h"

#include <memory>
#include <string>

namespace Brio {

class ActiveObject;
class ButtonListener;
class Font;
class Widget;
class noxParticleSystem;

// A scene object's hit widget is the button of id kHitWidgetIdOffset + the object's id.
constexpr int kHitWidgetIdOffset = 1000;

class IObjectOwner : public IGameScreen {
public:
    // The screen itself: hit widgets join its parent container, tracked by the screen so that
    // they leave the widget manager with it.
    virtual Widget& GetScreenWidget() = 0;
    // Hears the hit widgets' presses, by object id + kHitWidgetIdOffset.
    virtual ButtonListener* GetButtonListener() = 0;
    virtual Font* GetFont() = 0;
    // Sound by resource id; pan, volume, looping, seconds after which it stops (0: never),
    // fade when stopping.
    virtual bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping,
                                float stopAfter, bool fade) = 0;
    // The message of a text id for that many seconds, fading in and out over fade seconds.
    virtual float ShowMessage(const std::string& textId, int seconds, float fade) = 0;
    // The same for a time that follows the length of the text id.
    virtual float ShowMessageAutoTime(const std::string& textId, float fade) = 0;
    // Starts the particle effect of that resource id at (x, y) in the screen's particle
    // manager, which also draws it unless drawn is false.
    virtual std::shared_ptr<noxParticleSystem> SpawnParticles(const std::string& id, float x, float y,
                                                              bool drawn) = 0;
    // A clicked object offered to the screen's hints before its own click handler runs.
    virtual bool OnObjectClicked(ActiveObject* object) = 0;
    // Whether objects read from a save belong to this screen while it runs (the take-and-use
    // screens).
    virtual bool TakesLoadedObjects() const = 0;
};

} // namespace Brio
