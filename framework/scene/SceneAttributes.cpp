/*
 * Converts XML attribute text into typed values, gathers those common to clips into one
 * description, and applies that description to a transform. The single-attribute readers and the
 * one-pass clip reader go through the same Parse helpers, so missing, empty and malformed text is
 * treated alike in both. ReadClipAttributes has to fill the description before
 * GetScreenAlignOffset or ApplyClipTransform can use it; nothing is kept here between calls. The
 * screen size is asked for only when an alignment is resolved, so the description holds the
 * alignment words and not a position.
 */
#include "framework/scene/SceneAttributes.h"

#include "framework/core/IApplication.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/files/XMLParser.h"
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

// The conversions behind the readers; a null text is a missing or empty attribute.
void ParseBool(const char* text, bool& out, bool def)
{
    if (!text)
        out = def;
    else
        StringToBool(text, out, def);
}

void ParseInt(const char* text, int& out, int def)
{
    if (!text)
        out = def;
    else
        StringToInt(text, out, def);
}

void ParseFloat(const char* text, float& out, float def)
{
    if (!text)
        out = def;
    else
        StringToFloat(text, out, def);
}

void ParseGroup(const char* text, int& out, int def)
{
    if (!text) {
        out = def;
        return;
    }
    // Reads from the last character back, and position moves on only for a digit: "101" gives 5,
    // and "1 1" gives 3 because the space takes no bit. Text without any digit gives 0, not the
    // default. Thirty-two ones give -1, the same value as the default of a clip's group.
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

void ParseString(const char* text, std::string& out)
{
    if (text)
        out = text;
}

// The common clip attributes, in the order of this table.
enum CommonAttribute {
    // These values index kCommonNames, so both lists must change together. Spellings that differ
    // only in case have entries of their own, and kCommonCount stays last because it sizes the
    // arrays.
    kScale, kScaleX, kScaleY, kScaleXLower, kScaleYLower, kScalex, kScaley, kRotate, kTransX,
    kTransY, kFlipH, kFlipV, kDrawCenter, kCenterColor, kVisible, kColor, kDrawAbsolute, kGroup,
    kScreenAlign, kScreenVAlign, kId, kName, kCommonCount
};

const char* const kCommonNames[kCommonCount] = {
    "scale", "ScaleX", "ScaleY", "scaleX", "scaleY", "scalex", "scaley", "rotate", "transx",
    "transy", "bFlipH", "bFlipV", "bDrawCenter", "CenterColor", "visible", "color",
    "drawAbsolute", "group", "ScreenAlign", "ScreenVAlign", "id", "name",
};

} // namespace

void ReadAttrBool(const XMLElement& element, const char* name, bool& out, bool def)
{
    ParseBool(AttributeText(element, name), out, def);
}

void ReadAttrInt(const XMLElement& element, const char* name, int& out, int def)
{
    ParseInt(AttributeText(element, name), out, def);
}

void ReadAttrFloat(const XMLElement& element, const char* name, float& out, float def)
{
    ParseFloat(AttributeText(element, name), out, def);
}

void ReadAttrString(const XMLElement& element, const char* name, std::string& out)
{
    ParseString(AttributeText(element, name), out);
}

void ReadAttrStringOr(const XMLElement& element, const char* name, std::string& out,
                      const std::string& def)
{
    // Unlike ReadAttrString this writes the output in either case, so an earlier value does not
    // survive a missing attribute.
    const char* text = AttributeText(element, name);
    out = text ? std::string(text) : def;
}

void ReadAttrGroup(const XMLElement& element, const char* name, int& out, int def)
{
    ParseGroup(AttributeText(element, name), out, def);
}

void ReadClipAttributes(const XMLElement& element, sClipDesc& desc)
{
    // One pass over the element's attributes rather than a lookup per name.
    const char* text[kCommonCount] = {};
    for (const auto& [name, value] : element.GetAttributes()) {
        if (!name || !value || !*value)
            continue;
        for (int i = 0; i < kCommonCount; ++i) {
            // The first letter is compared before strcmp to spare most of the calls; the match is
            // case-sensitive.
            if (name[0] == kCommonNames[i][0] && std::strcmp(name, kCommonNames[i]) == 0) {
                text[i] = value;
                break;
            }
        }
    }
    // The order matters: "scale" is the default for both axes, and each later spelling takes the
    // current value as its default, so it overrides only when it holds a number. With scale="2"
    // and scaleX="3" the result is 3 across and 2 down.
    ParseFloat(text[kScale], desc.mScale, 1.0f);
    ParseFloat(text[kScaleX], desc.mScaleX, desc.mScale);
    ParseFloat(text[kScaleY], desc.mScaleY, desc.mScale);
    ParseFloat(text[kScaleXLower], desc.mScaleX, desc.mScaleX);
    ParseFloat(text[kScaleYLower], desc.mScaleY, desc.mScaleY);
    ParseFloat(text[kScalex], desc.mScaleX, desc.mScaleX);
    ParseFloat(text[kScaley], desc.mScaleY, desc.mScaleY);
    ParseFloat(text[kRotate], desc.mRotate, 0.0f);
    ParseFloat(text[kTransX], desc.mTransX, 0.0f);
    ParseFloat(text[kTransY], desc.mTransY, 0.0f);
    ParseBool(text[kFlipH], desc.mFlipH, false);
    ParseBool(text[kFlipV], desc.mFlipV, false);
    ParseBool(text[kDrawCenter], desc.mDrawCenter, false);
    ParseInt(text[kCenterColor], desc.mCenterColor, static_cast<int>(0xFF000000u));
    ParseBool(text[kVisible], desc.mVisible, true);
    ParseInt(text[kColor], desc.mColor, -1);
    ParseBool(text[kDrawAbsolute], desc.mDrawAbsolute, false);
    ParseGroup(text[kGroup], desc.mGroup, -1);
    // The strings have no default here: a description that is filled twice keeps the earlier text
    // where the second element has none.
    ParseString(text[kScreenAlign], desc.mScreenAlign);
    ParseString(text[kScreenVAlign], desc.mScreenVAlign);
    ParseString(text[kId], desc.mId);
    ParseString(text[kName], desc.mName);
}

BrioVector2 GetScreenAlignOffset(const sClipDesc& desc)
{
    BrioVector2 offset;
    if (desc.mScreenAlign.empty() && desc.mScreenVAlign.empty())
        return offset;
    float width = 0.0f;
    float height = 0.0f;
    ScreenSize(width, height);
    // On a 1024 x 768 screen "center" gives 512 across or 384 down. Any other word, "left" and
    // "top" included, leaves that axis unshifted.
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
    // Mirroring, then scaling: multiplying by -1 first is exact, so one step does both.
    const BrioVector2 flip(desc.mFlipH ? -1.0f : 1.0f, desc.mFlipV ? -1.0f : 1.0f);
    // The existing scale is multiplied, not replaced: a scale of 2, mirrored and with mScaleX 0.5,
    // becomes -1.
    const BrioVector2 scale = transform.GetScale();
    transform.SetScale(scale.x * flip.x * desc.mScaleX, scale.y * flip.y * desc.mScaleY);
    if (desc.mRotate != 0.0f)
        transform.RotateDegrees(desc.mRotate);
    transform.Translate(GetScreenAlignOffset(desc) + BrioVector2(desc.mTransX, desc.mTransY));
}

} // namespace Brio
