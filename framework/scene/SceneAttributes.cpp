#include "framework/scene/SceneAttributes.h"

#include "framework/core/IApplication.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/resources/XMLParser.h"
#include "framework/scene/Transform.h"

#include <cstring>

namespace Brio {

namespace {

// The attribute's text, or null when it is missing or empty.
const char* AttributeText(const XMLElement& element, const char* name)
{
    const char* text = nullptr;
    if (!element.GetAttribute(name, text) || !text || !*text)
        return nullptr;
    return text;
}

// The application's screen size; the game's 1024 x 768 without an application.
void ScreenSize(float& width, float& height)
{
    width = 1024.0f;
    height = 768.0f;
    if (const std::shared_ptr<IApplication> app = System::GetApplication()) {
        width = static_cast<float>(app->GetWidth());
        height = static_cast<float>(app->GetHeight());
    }
}

} // namespace

void ReadAttrBool(const XMLElement& element, const char* name, bool& out, bool def)
{
    const char* text = AttributeText(element, name);
    if (!text)
        out = def;
    else
        StringToBool(text, out, def);
}

void ReadAttrInt(const XMLElement& element, const char* name, int& out, int def)
{
    const char* text = AttributeText(element, name);
    if (!text)
        out = def;
    else
        StringToInt(text, out, def);
}

void ReadAttrFloat(const XMLElement& element, const char* name, float& out, float def)
{
    const char* text = AttributeText(element, name);
    if (!text)
        out = def;
    else
        StringToFloat(text, out, def);
}

void ReadAttrString(const XMLElement& element, const char* name, std::string& out)
{
    if (const char* text = AttributeText(element, name))
        out = text;
}

void ReadAttrStringOr(const XMLElement& element, const char* name, std::string& out,
                      const std::string& def)
{
    const char* text = AttributeText(element, name);
    out = text ? std::string(text) : def;
}

void ReadAttrGroup(const XMLElement& element, const char* name, int& out, int def)
{
    const char* text = AttributeText(element, name);
    if (!text) {
        out = def;
        return;
    }
    std::uint32_t bits = 0;
    int position = 0;
    for (std::size_t i = std::strlen(text); i-- > 0 && position < 32;) {
        if (text[i] == '1')
            bits |= 1u << position;
        if (text[i] == '0' || text[i] == '1')
            ++position;
    }
    out = static_cast<int>(bits);
}

void ReadClipAttributes(const XMLElement& element, sClipDesc& desc)
{
    ReadAttrFloat(element, "scale", desc.mScale, 1.0f);
    ReadAttrFloat(element, "ScaleX", desc.mScaleX, desc.mScale);
    ReadAttrFloat(element, "ScaleY", desc.mScaleY, desc.mScale);
    ReadAttrFloat(element, "scaleX", desc.mScaleX, desc.mScaleX);
    ReadAttrFloat(element, "scaleY", desc.mScaleY, desc.mScaleY);
    ReadAttrFloat(element, "scalex", desc.mScaleX, desc.mScaleX);
    ReadAttrFloat(element, "scaley", desc.mScaleY, desc.mScaleY);
    ReadAttrFloat(element, "rotate", desc.mRotate, 0.0f);
    ReadAttrFloat(element, "transx", desc.mTransX, 0.0f);
    ReadAttrFloat(element, "transy", desc.mTransY, 0.0f);
    ReadAttrBool(element, "bFlipH", desc.mFlipH, false);
    ReadAttrBool(element, "bFlipV", desc.mFlipV, false);
    ReadAttrBool(element, "bDrawCenter", desc.mDrawCenter, false);
    ReadAttrInt(element, "CenterColor", desc.mCenterColor, static_cast<int>(0xFF000000u));
    ReadAttrBool(element, "visible", desc.mVisible, true);
    ReadAttrInt(element, "color", desc.mColor, -1);
    ReadAttrBool(element, "drawAbsolute", desc.mDrawAbsolute, false);
    ReadAttrGroup(element, "group", desc.mGroup, -1);
    ReadAttrString(element, "ScreenAlign", desc.mScreenAlign);
    ReadAttrString(element, "ScreenVAlign", desc.mScreenVAlign);
    ReadAttrString(element, "id", desc.mId);
    ReadAttrString(element, "name", desc.mName);
}

BrioVector2 GetScreenAlignOffset(const sClipDesc& desc)
{
    BrioVector2 offset;
    if (desc.mScreenAlign.empty() && desc.mScreenVAlign.empty())
        return offset;
    float width = 0.0f;
    float height = 0.0f;
    ScreenSize(width, height);
    if (desc.mScreenAlign == "center")
        offset.x = width / 2.0f;
    else if (desc.mScreenAlign == "right")
        offset.x = width;
    if (desc.mScreenVAlign == "center")
        offset.y = height / 2.0f;
    else if (desc.mScreenVAlign == "bottom")
        offset.y = height;
    return offset;
}

void ApplyClipTransform(TTransform& transform, const sClipDesc& desc)
{
    transform.ScaleBy(BrioVector2(desc.mFlipH ? -1.0f : 1.0f, desc.mFlipV ? -1.0f : 1.0f));
    transform.ScaleBy(BrioVector2(desc.mScaleX, desc.mScaleY));
    transform.RotateDegrees(desc.mRotate);
    transform.Translate(GetScreenAlignOffset(desc) + BrioVector2(desc.mTransX, desc.mTransY));
}

} // namespace Brio
