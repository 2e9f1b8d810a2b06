#pragma once

// ISceneOwner, the game screen as the scene graph sees it, and the screen running now.

#include <string>

namespace Brio {

class noxParticleManager;
struct sHoItemDesc;

// What an "item" element of a scene file asks its owner to make.
struct sSceneItemDesc {
    std::string mName;        // "name"
    std::string mType;        // "type"
    std::string mDescVar;     // "def": the scene variable describing the item
    std::string mParentPath;  // the dotted path of the clip holding the element
    bool mEnabled = true;     // "bEnabled"
    bool mNoMaskCollision = false; // "bNoMaskCollision": keep the pixel-mask hit test
};

// The game screen a scene belongs to, as the scene graph sees it. The game's screen base
// implements it; its take-and-use screen also takes the items of its scenes.
class ISceneOwner {
public:
    virtual ~ISceneOwner() = default;

    // The screen's particle manager; null when it has none.
    virtual noxParticleManager* GetParticleManager() { return nullptr; }

    // Whether "HoItem" and "item" elements make game objects through this owner.
    virtual bool TakesSceneItems() const { return false; }
    // Makes the game's item and its hidden-object list entry for a "HoItem" element.
    virtual void CreateHiddenObjectItem(const sHoItemDesc& /*desc*/, const std::string& /*parentPath*/,
                                        const std::string& /*listName*/, const std::string& /*entryText*/)
    {
    }
    // Makes the item of an "item" element; when one is made, sets it active or not, drops its
    // pixel-mask hit test unless asked to keep it, and places it in the current sub-game.
    virtual void CreateSceneItem(const sSceneItemDesc& /*desc*/) {}
};

// The game screen running at this moment, or null: a scene read from a saved game belongs to
// it. The game sets it from every screen's update and clears it when that screen goes.
ISceneOwner* GetCurrentSceneOwner();
void SetCurrentSceneOwner(ISceneOwner* owner);

} // namespace Brio
