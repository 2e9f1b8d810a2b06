#pragma once

// Descriptions of scene objects, read from "struct" variables of a scene file over a set of
// defaults (Scene::ReadActiveObjectDesc and its siblings). Each field names the attribute it
// comes from.

#include <string>

namespace Brio {

// A clickable scene object.
struct sActiveObjectDesc {
    int mWidth = 0;              // "Width"
    int mHeight = 0;             // "Height"
    int mHintTime = 0;           // "HintTime"
    std::string mHint;           // "Hint"
    std::string mContext;        // "Context"
    std::string mClickSound;     // "ClickSound"
    std::string mHitImage;       // "HitImage"
    std::string mOverImage;      // "OverImage"
    std::string mOnImage;        // "OnImage"
    bool mGlimmering = false;    // "Glimmering"
};

// An item slot: a clickable object with the place an item is put.
struct sItemSlotDesc : sActiveObjectDesc {
    float mItemShiftX = 0.0f;    // "ItemShiftX"
    float mItemShiftY = 0.0f;    // "ItemShiftY"
    bool mSnapItem = false;      // "SnapItem"
};

struct sSceneButtonDesc {
    std::string mImage;          // "Image"
    std::string mOverImage;      // "OverImage"
    std::string mOnImage;        // "OnImage"
    std::string mText;           // "Text"
    std::string mContext;        // "Context"
    bool mUseMask = false;       // "UseMask"
    int mID = 0;                 // "ID"
};

// An item, also a hidden-object item. Name and type are set by whoever fills it.
struct sHoItemDesc {
    std::string mName;
    std::string mType;
    std::string mSceneImage;     // "Lay"
    std::string mIcon;           // "Icon"
    std::string mTexture;        // "Tex"
    std::string mPickSound;      // "PickSound"
    std::string mDropSound;      // "DropSound"
    std::string mGatherSound;    // "GatherSound"
    std::string mContext;        // "Context"
    std::string mHint;           // "Hint"
    bool mGlimmering = false;    // "Glimmering"
};

} // namespace Brio
