// The content elements of clip bodies: texts, images, rectangles and frames, hidden-object
// items and items, faders, Bezier paths, particle systems. Each makes one clip in a fixed
// order of steps; the order decides what the clip and its content inherit.
//
// A resource an element names that the resource manager lacks is reported with the clip's
// path, and the scene is read on: a missing image is replaced by a placeholder picture, a
// missing font by the default font, a missing particle definition by no system.

#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/particles/ParticleManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "framework/files/XMLParser.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/RectRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/scene/SceneAttributes.h"
#include "framework/scene/SceneOwner.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>
#include <vector>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

// Both the font of a text that names none and the fallback for a font that is not found.
constexpr const char* kDefaultFont = "FONT_DEFAULT";

// The attributes of the elements that show a resource, over the common ones.
struct sImageDesc : sClipDesc {
    // Matched as exact lower-case words. For images and boxes they become a shift of the clip; for
    // texts they set the justification and vertical alignment instead.
    std::string mAlign;
    std::string mVAlign;
    // Either of mCell and mRow selects the cell renderable; only the value of mCell is passed to
    // it.
    bool mCell = false;
    bool mRow = false;
    // What is paused depends on the element: the animation of an ImageEx, the particle system, or,
    // for an endless fader, its finished flag.
    bool mPaused = false;
    bool mReversed = false;
    bool mFiltering = true;
    bool mUseAlpha = true;
    bool mAdditive = false;
    bool mColorGiven = false;  // "color" present and a valid number
    int mStartFrame = 0;
    float mUPan = 0.0f;
    float mVPan = 0.0f;
    // The resource id: an image for images, faders and hidden-object items, a particle definition
    // for particle elements.
    std::string mPath;
};

void ReadImageAttributes(const XMLElement& element, sImageDesc& desc)
{
    ReadClipAttributes(element, desc);
    ReadAttrString(element, "align", desc.mAlign);
    ReadAttrString(element, "valign", desc.mVAlign);
    ReadAttrBool(element, "cell", desc.mCell, false);
    ReadAttrBool(element, "row", desc.mRow, false);
    ReadAttrBool(element, "Paused", desc.mPaused, false);
    ReadAttrBool(element, "ReversedAnim", desc.mReversed, false);
    ReadAttrBool(element, "Filtering", desc.mFiltering, true);
    ReadAttrBool(element, "UseAlpha", desc.mUseAlpha, true);
    // Three spellings of one switch. Each later one has the value so far as its default, so the
    // last valid one wins: bAdditive="1" with additive="0" gives false.
    ReadAttrBool(element, "bAdditive", desc.mAdditive, false);
    ReadAttrBool(element, "Additive", desc.mAdditive, desc.mAdditive);
    ReadAttrBool(element, "additive", desc.mAdditive, desc.mAdditive);
    const char* color = nullptr;
    int value = 0;
    // The colour itself is already in mColor. This second conversion only records whether it was
    // given, because -1 is both the default and the value of a written "0xFFFFFFFF". The converted
    // value is dropped.
    desc.mColorGiven = element.GetAttribute("color", color) && color && *color && StringToInt(color, value, -1);
    ReadAttrInt(element, "iStartFrame", desc.mStartFrame, 0);
    ReadAttrFloat(element, "fUPan", desc.mUPan, 0.0f);
    ReadAttrFloat(element, "fVPan", desc.mVPan, 0.0f);
    ReadAttrString(element, "Path", desc.mPath);
}

std::uint32_t Packed(int color)
{
    // The conversion to unsigned keeps the bit pattern, so the default -1 becomes 0xFFFFFFFF.
    return static_cast<std::uint32_t>(color);
}

// The shift "align" and "valign" give a box of that size.
BrioVector2 GetBoxAlignOffset(const sImageDesc& desc, float width, float height)
{
    // The shift is half the scaled size: a box 100 wide with mScaleX 2 moves by +100 for "left"
    // and by -100 for "right". Other words, and an empty one, leave the axis as it is.
    BrioVector2 offset;
    if (desc.mAlign == "left")
        offset.x = desc.mScaleX * 0.5f * width;
    else if (desc.mAlign == "right")
        offset.x = desc.mScaleX * 0.5f * -width;
    if (desc.mVAlign == "top")
        offset.y = desc.mScaleY * 0.5f * height;
    else if (desc.mVAlign == "bottom")
        offset.y = desc.mScaleY * 0.5f * -height;
    return offset;
}

BrioVector2 GetImageAlignOffset(const sImageDesc& desc, const Image& image)
{
    return GetBoxAlignOffset(desc, image.GetWidthF(), image.GetHeightF());
}

// Shown for an image the resource manager lacks: the 32 x 32 red and blue checkerboard of an
// undecodable picture, made once for each renderer and kept to the end of the program (clips
// hold it by plain pointer). Null without a renderer that makes images from pixels.
Image* PlaceholderImage()
{
    static std::mutex lock;
    // The renderer is held weakly so that this list does not keep it alive. An entry whose
    // renderer is gone locks to null and so can't match the current one, but its image stays for
    // clips that still point to it.
    static std::vector<std::pair<std::weak_ptr<Renderer>, std::shared_ptr<Image>>> made;
    const std::shared_ptr<Renderer> renderer = System::GetRenderer();
    if (!renderer)
        return nullptr;
    // Held through the search and the creation, so two threads can't each make an image for the
    // same renderer.
    const std::lock_guard<std::mutex> guard(lock);
    for (const auto& [owner, image] : made) {
        if (owner.lock() == renderer)
            return image.get();
    }
    std::vector<std::uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            pixels[static_cast<std::size_t>(y * 32 + x)] = (x + y) % 2 ? 0xFF0000FFu : 0xFFFF0000u;
    }
    std::shared_ptr<Image> image = renderer->CreateImage();
    // A failure is not recorded, so the next call tries again.
    if (!image || !image->CreateFromPixels(32, 32, pixels.data()))
        return nullptr;
    // The list may move its entries as it grows, but the image lives behind a shared pointer, so
    // addresses handed out earlier stay valid.
    made.emplace_back(renderer, image);
    return image.get();
}

std::shared_ptr<ResourceManager> Resources()
{
    // May be null; the callers treat that like a resource that was not found.
    return System::GetResourceManager();
}

// The timing of the fader elements, over the image attributes.
struct sFaderDesc {
    float mFadeInTime = 1.0f;
    float mFadeOutTime = 1.0f;
    // The low and high ends of the waiting time; a nonzero "fWaitTime" sets both to the same
    // value.
    float mWaitTimeLow = 0.0f;
    float mWaitTimeHigh = 0.0f;
    float mMinFade = 0.0f;
    float mMaxFade = 1.0f;
    float mBeginTime = 0.0f;
    int mCycles = 0;
    bool mFadeInFirst = true;
    bool mLooping = true;
};

void ReadFaderAttributes(const XMLElement& element, sFaderDesc& desc)
{
    ReadAttrFloat(element, "fFadeInTime", desc.mFadeInTime, 1.0f);
    ReadAttrFloat(element, "fFadeOutTime", desc.mFadeOutTime, 1.0f);
    ReadAttrFloat(element, "fWaitTimeLow", desc.mWaitTimeLow, 0.0f);
    ReadAttrFloat(element, "fWaitTimeHigh", desc.mWaitTimeHigh, 0.0f);
    ReadAttrFloat(element, "fMinFade", desc.mMinFade, 0.0f);
    ReadAttrFloat(element, "fMaxFade", desc.mMaxFade, 1.0f);
    ReadAttrFloat(element, "fBeginTime", desc.mBeginTime, 0.0f);
    ReadAttrInt(element, "Cycles", desc.mCycles, 0);
    ReadAttrBool(element, "bFadeInFirst", desc.mFadeInFirst, true);
    ReadAttrBool(element, "Looping", desc.mLooping, true);
    // Read last because it overrides the pair: fWaitTimeLow="1", fWaitTimeHigh="3" and
    // fWaitTime="2" give 2 for both. A zero counts as not given, so it can't reset the pair.
    float wait = 0.0f;
    ReadAttrFloat(element, "fWaitTime", wait, 0.0f);
    if (wait != 0.0f)
        desc.mWaitTimeLow = desc.mWaitTimeHigh = wait;
}

// The indices below count that "PX%d" attributes of the element name, in order: the same
// points as trying every index, without a walk through a huge count.
std::vector<int> PointIndices(const XMLElement& element, int count)
{
    std::vector<int> indices;
    for (const auto& [name, value] : element.GetAttributes()) {
        // The tests run left to right and stop at the first mismatch, so a name shorter than three
        // characters is not read past its end.
        if (!name || name[0] != 'P' || name[1] != 'X' || name[2] < '0' || name[2] > '9')
            continue;
        // Wider than int, and the loop stops once the value passes INT_MAX, so a long run of
        // digits can't overflow it. Such a name fails the test below, either by its leftover
        // digits or by being at least count, which also makes the later cast to int exact.
        long long index = 0;
        const char* digit = name + 2;
        for (; *digit >= '0' && *digit <= '9' && index <= INT_MAX; ++digit)
            index = index * 10 + (*digit - '0');
        // Only the form "%d" writes: no leading zero, nothing after the digits.
        if (*digit || (name[2] == '0' && name[3]) || index >= count)
            continue;
        indices.push_back(static_cast<int>(index));
    }
    // Attributes come in the order the element lists them, and the path needs numeric order:
    // "PX10" written before "PX2" must still come after it. With a count of zero or less the list
    // is empty.
    std::sort(indices.begin(), indices.end());
    return indices;
}

// A point of a Bezier path: both coordinates present and numbers.
bool ReadPoint(const XMLElement& element, int index, BrioVector2& point)
{
    const std::string xName = FormatToString("PX%d", index);
    const std::string yName = FormatToString("PY%d", index);
    const char* x = nullptr;
    const char* y = nullptr;
    // The x value is stored before y is looked at, so on a false result the point may be half
    // filled and must not be used.
    return element.GetAttribute(xName.c_str(), x) && x && *x && StringToFloat(x, point.x, 0.0f) &&
           element.GetAttribute(yName.c_str(), y) && y && *y && StringToFloat(y, point.y, 0.0f);
}

} // namespace

// --- Reporting -----------------------------------------------------------------------------

std::string Scene::BodyPath() const
{
    // Each body's clip is named below the one outside it; a clip already linked below that
    // one (an image element's clip joins before its body is read) brings its links along.
    std::string path;
    // The clip of the last body named so far; the climb through the parents stops there, so no
    // name is written twice.
    const ClipBase* outer = nullptr;
    for (const OpenBody& body : mBodies) {
        const ClipBase* clip = body.clip;
        // Successive bodies may share a clip, which is then named once; a body without a clip adds
        // nothing.
        if (!clip || clip == outer)
            continue;
        // Built from the inside out. If body A is open and the next body's clip B hangs below C,
        // which hangs below A, then below grows from "B" to "C.B" and the path becomes "A.C.B". A
        // clip not linked to the outer one simply ends the climb at its topmost parent.
        std::string below = clip->GetName();
        for (ClipPtr up = clip->GetParent(); up && up.get() != outer; up = up->GetParent())
            below = up->GetName() + "." + below;
        path = path.empty() ? below : path + "." + below;
        outer = clip;
    }
    return path;
}

void Scene::ReportMissing(const char* kind, const std::string& id, const std::string& clipName) const
{
    // The temporary strings live until the call returns, so the pointers taken from them stay
    // valid while it prints. Without a reader the file name is left blank.
    std::fprintf(stderr, "scene: %s: %s.%s: %s '%s' not found\n",
                 mReader ? DataText(mReader->GetFileName()).c_str() : "", DataText(BodyPath(), 200).c_str(),
                 DataText(clipName).c_str(), kind, DataText(id).c_str());
}

// --- Texts ---------------------------------------------------------------------------------

void Scene::ReadTextElement(XMLElement& element, const ClipPtr& parent)
{
    sImageDesc desc;
    ReadImageAttributes(element, desc);
    std::string textId;
    std::string fontId;
    int wordWrap = 0;
    ReadAttrString(element, "sText", textId);
    // The default goes in as the id itself, so a text without "sFont" follows the same lookup and
    // report as one that names a font.
    ReadAttrStringOr(element, "sFont", fontId, kDefaultFont);
    ReadAttrInt(element, "WordWrap", wordWrap, 0);

    const std::shared_ptr<ResourceManager> resources = Resources();
    std::shared_ptr<Font> font = resources ? resources->GetFont(fontId) : nullptr;
    if (!font) {
        ReportMissing("font", fontId, desc.mName);
        // A second lookup is pointless when the default font is the one that just failed. The font
        // may still be null after this, and the text is made with that null pointer.
        if (resources && fontId != kDefaultFont)
            font = resources->GetFont(kDefaultFont);
    }

    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    clip->SetGroup(desc.mGroup);
    ApplyClipTransform(*clip, desc);
    // Has to come before the text is made, since the renderable is given the stripped id.
    StripLocalizedPrefix(textId);
    const auto text = boost::make_shared<TRenderableString>(textId, font.get());
    // Zero or a negative "WordWrap" leaves the box width as the renderable was made with.
    if (wordWrap >= 1)
        text->SetBoxWidth(static_cast<float>(wordWrap));
    text->SetColor(Color(Packed(desc.mColor)));
    // Here "align" acts inside the text, and no alignment shift is added to the clip. An empty or
    // unknown word means centred.
    text->SetJustification(desc.mAlign == "left" ? TRenderableString::kLeft
                           : desc.mAlign == "right" ? TRenderableString::kRight
                                                    : TRenderableString::kCenter);
    // Unlike "align" there is no fallback: an empty or unknown word leaves the renderable's own
    // setting, while "center" sets it explicitly.
    if (desc.mVAlign == "top")
        text->SetVAlign(1);
    else if (desc.mVAlign == "bottom")
        text->SetVAlign(2);
    else if (desc.mVAlign == "center")
        text->SetVAlign(0);
    clip->SetContent(text);
    clip->SetDrawCenter(desc.mDrawCenter, Packed(desc.mCenterColor));
    clip->SetVisible(desc.mVisible);
    parent->AdoptChild(clip);
    // A text takes no body, so the end tag has to follow at once.
    ExpectEndTag();
}

// --- Images --------------------------------------------------------------------------------

void Scene::ReadImageElement(XMLElement& element, const ClipPtr& parent)
{
    sImageDesc desc;
    ReadImageAttributes(element, desc);
    // Made before the image is looked up, because the element's body is read into this clip
    // whether or not there is a picture.
    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    clip->SetGroup(desc.mGroup);

    Image* image = nullptr;
    // An empty path is not an error: nothing is reported and no placeholder is shown.
    if (!desc.mPath.empty()) {
        const std::shared_ptr<ResourceManager> resources = Resources();
        image = resources ? resources->GetImage(desc.mPath) : nullptr;
        if (!image) {
            ReportMissing("image", desc.mPath, desc.mName);
            image = PlaceholderImage();
        }
    }
    if (image) {
        boost::shared_ptr<TClipContent> content;
        if (element.NameIs("ImageEx")) {
            const auto ex = boost::make_shared<TImageExRenderable>(image);
            // Visibility goes to the content here and not to the clip that the body is read into.
            ex->SetVisible(desc.mVisible);
            // Set only for a colour that was given as a valid number; the default colour below is
            // stored but does not count as the image's own.
            ex->SetUseOwnColor(desc.mColorGiven);
            ex->SetReversed(desc.mReversed);
            if (desc.mAdditive)
                ex->SetBlendMode(1);
            ex->SetColor(Color(Packed(desc.mColor)));
            // Starts at the chosen frame before the pause further down, so a paused picture has
            // had its start frame set.
            ex->Play(desc.mStartFrame);
            ex->SetPanSpeed(desc.mUPan, desc.mVPan);
            ex->SetLinearFiltering(desc.mFiltering);
            ex->SetUseAlpha(desc.mUseAlpha);
            if (desc.mPaused)
                ex->Pause();
            content = ex;
        } else if (desc.mCell || desc.mRow) {
            content = boost::make_shared<TImageCellRenderable>(image, desc.mCell, false);
        } else {
            content = boost::make_shared<TImageRenderable>(image, true);
        }
        ApplyClipTransform(*clip, desc);
        // Comes on top of the screen anchor and "transx": a 64 wide image with ScaleX 2,
        // align="left" and transx="10" is moved by 10 and then by another 64. It needs the image's
        // size, so it can't be part of ApplyClipTransform.
        clip->Translate(GetImageAlignOffset(desc, *image));
        clip->SetContent(content);
        clip->SetDrawCenter(desc.mDrawCenter, Packed(desc.mCenterColor));
        // Joined before the body is read, so that paths reported from inside the body include the
        // clips above this one.
        parent->AdoptChild(clip);
    }
    // Without an image the body goes into a clip that nothing holds. With one, the clip is a
    // child already, so a colour pushed over its parent later reaches its body too.
    ReadElementBody(clip, image != nullptr && ColourComesLater());
}

// --- Rectangles and frames -----------------------------------------------------------------

void Scene::ReadRectElement(XMLElement& element, const ClipPtr& parent)
{
    sImageDesc desc;
    ReadImageAttributes(element, desc);
    float width = 1.0f;
    float height = 1.0f;
    ReadAttrFloat(element, "width", width, 1.0f);
    ReadAttrFloat(element, "height", height, 1.0f);

    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    boost::shared_ptr<TRectRenderable> rect;
    if (element.NameIs("Frame")) {
        std::string borderId;
        std::string cornerId;
        ReadAttrString(element, "borderIm", borderId);
        ReadAttrString(element, "cornerIm", cornerId);
        const std::shared_ptr<ResourceManager> resources = Resources();
        // Border and corner go through the same steps, with index 0 the border and 1 the corner.
        // An empty id leaves its slot null without a report, while an id that is not found gets
        // the placeholder, so one bad name does not affect the other.
        Image* images[2] = {};
        const std::string* ids[2] = {&borderId, &cornerId};
        for (int i = 0; i < 2; ++i) {
            if (ids[i]->empty())
                continue;
            images[i] = resources ? resources->GetImage(*ids[i]) : nullptr;
            if (!images[i]) {
                ReportMissing("image", *ids[i], desc.mName);
                images[i] = PlaceholderImage();
            }
        }
        rect = boost::make_shared<TFrameRenderable>(width, height, images[0], images[1]);
    } else {
        rect = boost::make_shared<TRectRenderable>(width, height);
    }
    // As with an ImageEx, the content carries the visibility and the clip's own is not set.
    rect->SetVisible(desc.mVisible);
    rect->SetColor(Color(Packed(desc.mColor)));
    ApplyClipTransform(*clip, desc);
    // Uses the unscaled size, since the offset multiplies by the scale itself: a width of 200 with
    // ScaleX 0.5 and align="right" moves by -50.
    clip->Translate(GetBoxAlignOffset(desc, width, height));
    clip->SetContent(rect);
    clip->SetDrawCenter(desc.mDrawCenter, Packed(desc.mCenterColor));
    parent->AdoptChild(clip);
    ExpectEndTag();
}

// --- Hidden-object items and items ---------------------------------------------------------

void Scene::ReadHoItemElement(XMLElement& element, const ClipPtr& parent)
{
    sImageDesc desc;
    ReadImageAttributes(element, desc);
    std::string pickSound;
    std::string listName;
    std::string unhiddenImage;
    std::string invName;
    std::string hint;
    bool enabled = false;
    ReadAttrString(element, "PickUpSnd", pickSound);
    ReadAttrString(element, "HoList", listName);
    ReadAttrString(element, "UnhiddenImg", unhiddenImage);
    ReadAttrString(element, "InvNameID", invName);
    ReadAttrString(element, "HintID", hint);
    ReadAttrBool(element, "bEnabled", enabled, false);

    // The clip gets no content: it holds the item's place, transform and visibility in the tree,
    // and the pictures are only named in the description given to the owner.
    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    ApplyClipTransform(*clip, desc);
    clip->SetGroup(desc.mGroup);
    clip->SetDrawCenter(desc.mDrawCenter, Packed(desc.mCenterColor));
    clip->SetVisible(desc.mVisible);
    parent->AdoptChild(clip);

    // With no owner that takes items the clip still joins the scene, but no item is created.
    if (mOwner && mOwner->TakesSceneItems()) {
        sHoItemDesc item;
        item.mName = desc.mName;
        item.mType = invName;
        item.mSceneImage = desc.mPath;
        // An item without "UnhiddenImg" uses its scene image as the icon. The texture on the next
        // line copies the icon, so it must follow this choice.
        item.mIcon = unhiddenImage.empty() ? desc.mPath : unhiddenImage;
        item.mTexture = item.mIcon;
        item.mPickSound = pickSound;
        item.mGatherSound = pickSound;
        item.mHint = hint;
        item.mGlimmering = enabled;
        // The first list named in this scene is its list.
        if (!listName.empty() && !mHoListNamed) {
            mHoListNamed = true;
            mVariables["HO_LIST_NAME"] = sVar(listName);
        }
        // Called after the clip has joined its parent, so the clip is already in the tree when the
        // owner creates the item.
        mOwner->CreateHiddenObjectItem(item, BodyPath(), listName, invName);
    }
    ExpectEndTag();
}

void Scene::ReadItemElement(XMLElement& element, const ClipPtr& parent)
{
    // The common attributes are enough, since an item shows no image of its own here.
    sClipDesc desc;
    ReadClipAttributes(element, desc);
    sSceneItemDesc item;
    // Items are enabled unless the element says otherwise; for hidden-object items the same
    // attribute defaults to false and sets the glimmer.
    ReadAttrBool(element, "bEnabled", item.mEnabled, true);
    ReadAttrBool(element, "bNoMaskCollision", item.mNoMaskCollision, false);
    ReadAttrString(element, "def", item.mDescVar);
    ReadAttrString(element, "type", item.mType);

    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    ApplyClipTransform(*clip, desc);
    clip->SetGroup(desc.mGroup);
    clip->SetDrawCenter(desc.mDrawCenter, Packed(desc.mCenterColor));
    clip->SetVisible(desc.mVisible);
    parent->AdoptChild(clip);

    if (mOwner && mOwner->TakesSceneItems()) {
        // The name and path are filled in only when there is an owner to receive them; the other
        // fields were read straight into the description above.
        item.mName = desc.mName;
        item.mParentPath = BodyPath();
        mOwner->CreateSceneItem(item);
    }
    ExpectEndTag();
}

// --- Faders --------------------------------------------------------------------------------

void Scene::ReadFaderElement(XMLElement& element, const ClipPtr& parent)
{
    sImageDesc desc;
    ReadImageAttributes(element, desc);
    sFaderDesc timing;
    ReadFaderAttributes(element, timing);
    // Decides two things below: which fader is made, and whether "visible" also sets the clip's
    // visibility.
    const bool endless = element.NameIs("InfFader");

    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    clip->SetGroup(desc.mGroup);
    Image* image = nullptr;
    if (!desc.mPath.empty()) {
        const std::shared_ptr<ResourceManager> resources = Resources();
        image = resources ? resources->GetImage(desc.mPath) : nullptr;
        if (!image) {
            ReportMissing("image", desc.mPath, desc.mName);
            image = PlaceholderImage();
        }
    }
    if (image) {
        boost::shared_ptr<TFader> content;
        if (endless) {
            // Kept in a variable of its own type while it is set up, because the content pointer
            // is of the base type TFader.
            const auto fader = boost::make_shared<TFaderInf>(image);
            fader->SetFadeInTime(timing.mFadeInTime);
            fader->SetFadeOutTime(timing.mFadeOutTime);
            fader->mWaitTimeLow = timing.mWaitTimeLow;
            fader->mWaitTimeHigh = timing.mWaitTimeHigh;
            fader->SetMinAlpha(timing.mMinFade);
            fader->SetMaxAlpha(timing.mMaxFade);
            fader->SetFadingIn(timing.mFadeInFirst);
            fader->SetLooping(timing.mLooping);
            fader->SetAdditive(desc.mAdditive);
            fader->SetCycles(timing.mCycles);
            fader->SetColor(Color(Packed(desc.mColor)));
            fader->SetTime(timing.mBeginTime);
            // For an endless fader "visible" decides whether it runs. The clip's visibility is
            // left alone for that reason, and "Paused" marks the fader as finished.
            fader->SetRunning(desc.mVisible);
            fader->SetFinished(desc.mPaused);
            fader->mFiltering = desc.mFiltering;
            content = fader;
        } else {
            // The plain fader takes only the two fade limits from the timing; the times, cycles
            // and looping apply to the endless one.
            content = boost::make_shared<TFader>(image);
            content->SetMinAlpha(timing.mMinFade);
            content->SetMaxAlpha(timing.mMaxFade);
            // "visible" is turned into full or zero opacity here, in addition to the clip's own
            // visibility below.
            content->SetAlpha(desc.mVisible ? 1.0f : 0.0f);
            // Without a valid colour the fader keeps the one it was made with, whereas the endless
            // fader is given the default colour.
            if (desc.mColorGiven)
                content->SetColor(Color(Packed(desc.mColor)));
        }
        ApplyClipTransform(*clip, desc);
        clip->Translate(GetImageAlignOffset(desc, *image));
        clip->SetContent(content);
        clip->SetDrawCenter(desc.mDrawCenter, Packed(desc.mCenterColor));
        if (!endless)
            clip->SetVisible(desc.mVisible);
        // Without an image this is not reached, and the clip goes away when the method returns.
        parent->AdoptChild(clip);
    }
    ExpectEndTag();
}

// --- Bezier paths --------------------------------------------------------------------------

void Scene::ReadBezierElement(XMLElement& element, const ClipPtr& parent)
{
    sImageDesc desc;
    ReadImageAttributes(element, desc);
    int pointCount = 20;
    float time = 1.0f;
    // A limit on the indices, not a number of points that must be there.
    ReadAttrInt(element, "PointsCount", pointCount, 20);
    ReadAttrFloat(element, "fTime", time, 1.0f);

    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    const auto path = boost::make_shared<cBezierPath>();
    clip->SetGroup(desc.mGroup);
    // Points 0 to PointsCount - 1 in order; pairs that are missing or not numbers are skipped.
    for (const int i : PointIndices(element, pointCount)) {
        BrioVector2 point;
        // With PointsCount="3", pairs 0 and 2 complete and "PY1" missing, the path gets two
        // points; a "PX5" is ignored. A fresh point for each index keeps a half-read pair from
        // leaking into the next.
        if (ReadPoint(element, i, point))
            path->AddPoint(point);
    }
    path->mTime = time;
    path->mColor = desc.mColor;
    ApplyClipTransform(*clip, desc);
    clip->SetContent(path);
    clip->SetVisible(desc.mVisible);
    parent->AdoptChild(clip);
    ExpectEndTag();
}

// --- Particle systems ----------------------------------------------------------------------

void Scene::ReadParticleElement(XMLElement& element, const ClipPtr& parent)
{
    // Only where a game screen can run the system: the running one, else the scene's owner.
    ISceneOwner* const running = GetCurrentSceneOwner();
    // A running owner without a particle manager does not end the search; the scene's owner is
    // asked next.
    noxParticleManager* manager = running ? running->GetParticleManager() : nullptr;
    if (!manager && mOwner)
        manager = mOwner->GetParticleManager();
    if (!manager) {
        // The end tag must be consumed even when the element is skipped, or the reader would not
        // stand behind it for the next one.
        ExpectEndTag();
        return;
    }

    sImageDesc desc;
    ReadImageAttributes(element, desc);
    bool infinite = false;
    bool moveParticles = true;
    bool optional = false;
    ReadAttrBool(element, "bInfinite", infinite, false);
    ReadAttrBool(element, "bMoveParticles", moveParticles, true);
    ReadAttrBool(element, "optional", optional, false);

    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    clip->SetGroup(desc.mGroup);
    const std::shared_ptr<ResourceManager> resources = Resources();
    const std::shared_ptr<noxParticleSystem> definition = resources ? resources->GetParticle(desc.mPath) : nullptr;
    std::shared_ptr<noxParticleSystem> system;
    if (definition) {
        // A copy, because the settings below belong to this element alone; changing the definition
        // would alter every later system made from it.
        system = std::make_shared<noxParticleSystem>(*definition);
        system->FireAt(desc.mTransX, desc.mTransY);
    } else {
        ReportMissing("particle", desc.mPath, desc.mName);
    }
    // Made even when the system is null, so a clip of that name with a controller is still there
    // for a missing definition.
    const auto controller = boost::make_shared<TParticleControler>(system, true);
    clip->SetContent(controller);
    clip->SetDrawCenter(desc.mDrawCenter, Packed(desc.mCenterColor));
    clip->SetVisible(desc.mVisible);
    controller->SetMoveParticles(moveParticles);
    if (system) {
        system->SetPaused(desc.mPaused);
        system->SetInfinite(infinite);
        // The packed colour is split into its four channels; the default -1 gives 255 for each.
        const Color color(Packed(desc.mColor));
        system->SetColorBytes(color.mRed, color.mGreen, color.mBlue, color.mAlpha);
        // At exactly 1 no call is made, so the scale copied from the definition stays in force.
        if (desc.mScaleX != 1.0f)
            system->SetScale(desc.mScaleX);
        system->SetOptional(optional);
    }
    ApplyClipTransform(*clip, desc);
    // Joined last, once content, visibility and transform are in place, so the parent receives a
    // finished clip.
    parent->AdoptChild(clip);
    ExpectEndTag();
}

} // namespace Brio
