#pragma once

namespace Brio {

// The game screen a scene belongs to, as the scene graph sees it. The game's screen base
// implements it.
class ISceneOwner {
public:
    virtual ~ISceneOwner() = default;
};

// The game screen running at this moment, or null: a scene read from a saved game belongs to
// it. The game sets it from every screen's update and clears it when that screen goes.
ISceneOwner* GetCurrentSceneOwner();
void SetCurrentSceneOwner(ISceneOwner* owner);

} // namespace Brio
