#pragma once

// Attribute readers of the scene-description reader and the attributes every clip element
// takes. Each reader leaves the default when the attribute is missing or empty.

#include "framework/graphics/BrioMath.h"

#include <string>

namespace Brio {

class TTransform;
class XMLElement;

// "true"/"false" in any case, "1" or "0"; other text gives the default.
void ReadAttrBool(const XMLElement& element, const char* name, bool& out, bool def);
// "0x" and hex digits, else decimal; a decimal value beyond the int range gives the default.
void ReadAttrInt(const XMLElement& element, const char* name, int& out, int def);
void ReadAttrFloat(const XMLElement& element, const char* name, float& out, float def);
// The text; the output is left as it was when the attribute is missing or empty.
void ReadAttrString(const XMLElement& element, const char* name, std::string& out);
void ReadAttrStringOr(const XMLElement& element, const char* name, std::string& out,
                      const std::string& def);
// A string of "0" and "1": the last character is bit 0; other characters are skipped; at
// most 32 digits count.
void ReadAttrGroup(const XMLElement& element, const char* name, int& out, int def);

// The attributes common to every element that makes a clip.
struct sClipDesc {
    std::string mName;
    std::string mId;
    float mScale = 1.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mRotate = 0.0f; // degrees
    float mTransX = 0.0f;
    float mTransY = 0.0f;
    bool mFlipH = false;
    bool mFlipV = false;
    bool mDrawCenter = false;
    int mCenterColor = static_cast<int>(0xFF000000u);
    bool mVisible = true;
    int mColor = -1; // 0xAARRGGBB
    bool mDrawAbsolute = false;
    int mGroup = -1;
    std::string mScreenAlign;
    std::string mScreenVAlign;
};

void ReadClipAttributes(const XMLElement& element, sClipDesc& desc);

// The screen anchor: the middle or the far edge of the application's screen, else 0.
BrioVector2 GetScreenAlignOffset(const sClipDesc& desc);

// Mirrors, scales, rotates and translates (anchor plus "transx", "transy") on top of the
// transform's own values.
void ApplyClipTransform(TTransform& transform, const sClipDesc& desc);

} // namespace Brio
