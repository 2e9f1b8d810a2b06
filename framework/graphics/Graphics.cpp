/*
 * Turns drawing calls made in a context's own coordinates into renderer calls, either at once or
 * by way of a queue. The draw methods add the context's translation and colour, then end in
 * virtual Render steps: the plain context hands these to the application's renderer, while the GUI
 * context stores them as entries with a copy of its state. Flush later replays the entries in
 * order through the same steps, with queueing switched off. Blend mode, filter, address mode and
 * clip are kept in the context and also sent to the renderer while the context is active. Text is
 * measured, culled and wrapped here, but the font draws it.
 */
#include "framework/graphics/Graphics.h"

#include "framework/graphics/DrawOwners.h"

#include "framework/core/AppHooks.h"
#include "framework/core/IApplication.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "platform/Signals.h"

#include <algorithm>

namespace Brio {

namespace {

// The game's area when no application is registered.
constexpr float kDefaultAppWidth = 1024.0f;
constexpr float kDefaultAppHeight = 768.0f;

// The application's renderer; null without one.
Renderer* AppRenderer()
{
    // Looked up afresh for every use, so no context holds a renderer pointer that could outlive
    // the renderer.
    return System::GetRenderer().get();
}

// Reads the size at the moment of the call. A clip set from it earlier keeps the old size until
// ResetClipRect runs.
FRect AppArea()
{
    if (const auto app = System::GetApplication())
        return FRect(0.0f, 0.0f, static_cast<float>(app->GetWidth()), static_cast<float>(app->GetHeight()));
    return FRect(0.0f, 0.0f, kDefaultAppWidth, kDefaultAppHeight);
}

cMatrix3x3 Translation(float x, float y)
{
    return MakeTranslationMatrix3(x, y);
}

// A text of millions of characters takes seconds to split: a program that is ending (a
// termination request not yet served, or a quit) stops between two runs of characters, with the
// lines so far. Nothing kept depends on them, only what a frame about to be the last shows.
bool SplitStopped(std::size_t& steps, std::size_t characters = 1)
{
    constexpr std::size_t kStepsBetweenChecks = 4096;
    // The stop tests run only when the count enters a new block of 4096. Going from 4095 to 4096
    // tests; 4096 to 4097 does not. A large step, such as 0 to 10000, crosses two blocks but tests
    // once, and a step of 0 does not test.
    const std::size_t before = steps / kStepsBetweenChecks;
    steps += characters;
    return steps / kStepsBetweenChecks != before &&
           (platform::TerminationRequested() || (gAppHooks && gAppHooks->StopRequested()));
}

// Greedy wrapping, with lines appended to what the vector already holds. With characters 10 wide
// and maxWidth 35, "ab cd" reaches 40 at the c, goes back to the space and gives "ab" and "cd".
// Every pass either advances i or moves start forward, so the loop ends for any width.
void SplitLines(const Font& font, const std::wstring& text, float maxWidth, std::vector<std::wstring>& lines)
{
    const std::size_t n = text.size();
    // The current line is the characters from start up to i, and width is their sum. lastSpace is
    // not reset when a line ends; it counts only while it is at or after start.
    std::size_t start = 0;
    std::size_t lastSpace = std::wstring::npos;
    float width = 0.0f;
    std::size_t i = 0;
    std::size_t steps = 0;
    while (i < n) {
        if (SplitStopped(steps))
            return;
        const wchar_t c = text[i];
        width += font.CharWidth(c);
        if (c == L' ')
            lastSpace = i;
        // Tested before the width, so a newline ends the line however wide the font says it is.
        // Two in a row give an empty line, while one at the very end of the text adds no line
        // after it.
        if (c == L'\n') {
            lines.push_back(text.substr(start, i - start));
            start = ++i;
            width = 0.0f;
            continue;
        }
        // Strictly less: a line exactly maxWidth wide is already too long and breaks.
        if (width < maxWidth) {
            // The last line has no break after it to push it, so it is pushed when its final
            // character fits.
            if (i == n - 1)
                lines.push_back(text.substr(start));
            ++i;
            continue;
        }
        // The space that overflows is itself the break: it is dropped, and the next line starts
        // after it.
        if (c == L' ') {
            lines.push_back(text.substr(start, i - start));
            start = ++i;
        } else if (lastSpace != std::wstring::npos && lastSpace >= start) {
            lines.push_back(text.substr(start, lastSpace - start));
            // Moves i back to just after the space, so the characters already measured past it are
            // measured again as part of the new line.
            start = i = lastSpace + 1;
        } else if (i > start) {
            // No space on this line, so the word is cut before the current character. i stays put
            // and that character is measured again from width 0: with characters 10 wide and
            // maxWidth 35, "abcd" gives "abc" and "d".
            lines.push_back(text.substr(start, i - start));
            start = i;
        } else {
            // A character wider than the whole line gets a line of its own.
            lines.push_back(text.substr(start, 1));
            start = ++i;
        }
        width = 0.0f;
    }
}

} // namespace

// The clip takes the application's size at construction, so a context made before the application
// is registered starts with the default area.
GraphicsState::GraphicsState() : mClipRect(AppArea()) {}

// --- Graphics: state ----------------------------------------------------------------------

Graphics& Graphics::operator=(const Graphics& other)
{
    // Only the drawing state is taken over. This context's own saved states are dropped, so a
    // PopState after the assignment does nothing until something is pushed again.
    GraphicsState::operator=(other);
    mStack.clear();
    return *this;
}

// A pair stored here reaches the renderer with a later PopState or Flush that restores it, not
// from this call.
void Graphics::SetBlendFactors(int source, int destination)
{
    mSrcBlend = source;
    mDestBlend = destination;
}

void Graphics::GetBlendFactors(int& source, int& destination) const
{
    source = mSrcBlend;
    destination = mDestBlend;
}

// An explicit pair needs 0xFF in the top byte and 0 in the lowest: 0xFF090800 gives source 9 and
// destination 8. Any other value except kBlendAdditive, not just kBlendNormal, selects normal
// blending.
void Graphics::SetBlendMode(std::uint32_t mode)
{
    if (mode == kBlendAdditive) {
        SetBlendFactors(kBlendSrcAlpha, kBlendOne);
    } else if ((mode & 0xFF0000FFu) == 0xFF000000u) {
        SetBlendFactors(static_cast<int>((mode >> 16) & 0xFF), static_cast<int>((mode >> 8) & 0xFF));
    } else {
        SetBlendFactors(kBlendSrcAlpha, kBlendInvSrcAlpha);
    }
    Renderer* renderer = AppRenderer();
    if (renderer && IsActive())
        renderer->SetBlendFunc(mSrcBlend, mDestBlend);
}

std::uint32_t Graphics::GetBlendMode() const
{
    if (mSrcBlend == kBlendSrcAlpha && mDestBlend == kBlendOne)
        return kBlendAdditive;
    if (mSrcBlend == kBlendSrcAlpha && mDestBlend == kBlendInvSrcAlpha)
        return kBlendNormal;
    // The factors are shifted in without a mask, so each must lie in 0 to 255 for SetBlendMode to
    // read the same pair back.
    return 0xFF000000u | static_cast<std::uint32_t>(mSrcBlend) << 16 | static_cast<std::uint32_t>(mDestBlend) << 8;
}

void Graphics::SetLinearFilter(bool on)
{
    mLinearFilter = on;
    Renderer* renderer = AppRenderer();
    if (renderer && IsActive()) {
        // 0 is point sampling.
        const int filter = on ? kFilterLinear : 0;
        renderer->SetMagFilter(filter);
        renderer->SetMinFilter(filter);
    }
}

void Graphics::SetTextureAddressMode(int mode)
{
    mAddressMode = mode;
    Renderer* renderer = AppRenderer();
    if (renderer && IsActive()) {
        renderer->SetAddressU(mode);
        renderer->SetAddressV(mode);
    }
}

// Takes final coordinates: the translation is not added here, unlike in ClipRect. The field is set
// even while inactive, which is how a queued GUI draw gets its clip.
void Graphics::SetClipRect(float x, float y, float width, float height)
{
    Renderer* renderer = AppRenderer();
    if (renderer && IsActive())
        renderer->SetClipRect(x, y, width, height);
    mClipRect.Set(x, y, width, height);
}

// Intersects the current clip with the translated rectangle. With clip (0, 0, 100, 100) and
// translation (10, 0), the rectangle (50, 20, 80, 30) spans x 60 to 140, is cut at 100 and leaves
// (60, 20, 40, 30).
void Graphics::ClipRect(float x, float y, float width, float height)
{
    const float left = std::max(mClipRect.mX, mTransX + x);
    const float top = std::max(mClipRect.mY, mTransY + y);
    const float right = std::min(mClipRect.mX + mClipRect.mWidth, mTransX + x + width);
    const float bottom = std::min(mClipRect.mY + mClipRect.mHeight, mTransY + y + height);
    // Rectangles that do not meet would give a negative size, so they become an empty clip at the
    // origin instead.
    if (right - left < 0.0f || bottom - top < 0.0f)
        SetClipRect(0.0f, 0.0f, 0.0f, 0.0f);
    else
        SetClipRect(left, top, right - left, bottom - top);
}

void Graphics::ResetClipRect()
{
    Renderer* renderer = AppRenderer();
    if (renderer && IsActive())
        renderer->ResetClipRect();
    mClipRect = AppArea();
}

void Graphics::PushState()
{
    // The stack holds GraphicsState, so only that part of the context is copied, not the stack
    // itself.
    mStack.push_back(*this);
}

void Graphics::PopState()
{
    if (mStack.empty())
        return;
    // Copied before pop_back, which destroys the entry that back() refers to.
    GraphicsState::operator=(mStack.back());
    mStack.pop_back();
    Renderer* renderer = AppRenderer();
    if (renderer && IsActive()) {
        // The assignment changed only the fields, so the renderer still has the popped state's
        // settings and is told again. Colour, font and translation need no sending, as draws read
        // them from the context.
        renderer->SetClipRect(mClipRect.mX, mClipRect.mY, mClipRect.mWidth, mClipRect.mHeight);
        renderer->SetBlendFunc(mSrcBlend, mDestBlend);
        renderer->SetAddressU(mAddressMode);
        renderer->SetAddressV(mAddressMode);
        SetLinearFilter(mLinearFilter);
    }
}

std::unique_ptr<Graphics> Graphics::CreateCopy() const
{
    // A plain Graphics even when called on the GUI context: draws on the copy go to the renderer
    // rather than into the queue. Its stack of saved states starts empty.
    auto copy = std::make_unique<Graphics>();
    copy->GraphicsState::operator=(*this);
    return copy;
}

// --- Graphics: the renderer's draws ---------------------------------------------------------

void Graphics::RenderImageTransformed(Image* image, const cMatrix3x3& matrix, const ImageDrawParams& params)
{
    // The Render steps take final coordinates and colours; the callers have already applied the
    // translation. Without a renderer the draw is dropped.
    if (Renderer* renderer = AppRenderer())
        renderer->DrawImageTransformed(image, matrix, params);
}

void Graphics::RenderImage(Image* image, float x, float y, const ImageDrawParams& params)
{
    if (Renderer* renderer = AppRenderer())
        renderer->DrawImage(image, x, y, params);
}

void Graphics::RenderFillRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color)
{
    if (Renderer* renderer = AppRenderer())
        renderer->FillRectTransformed(matrix, width, height, color);
}

void Graphics::RenderRect(float x, float y, float width, float height, std::uint32_t color)
{
    if (Renderer* renderer = AppRenderer())
        renderer->DrawRect(x, y, width, height, color);
}

void Graphics::RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color)
{
    if (Renderer* renderer = AppRenderer())
        renderer->DrawLine(x1, y1, x2, y2, color);
}

void Graphics::RenderImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count)
{
    if (Renderer* renderer = AppRenderer())
        renderer->DrawImageBatchTransformed(image, items, count);
}

void Graphics::RenderImageBatch(Image* image, const SpriteItem* items, int count)
{
    if (Renderer* renderer = AppRenderer())
        renderer->DrawImageBatch(image, items, count);
}

// --- Graphics: drawing ------------------------------------------------------------------------

void Graphics::DrawImage(Image* image, float x, float y)
{
    ImageDrawParams params;
    // Only the colour is marked as given, so mImageBlending is not passed on by this overload.
    params.mMask = ImageDrawParams::kColor;
    params.mColor = mColor.ToInt();
    RenderImage(image, mTransX + x, mTransY + y, params);
}

void Graphics::DrawImage(Image* image, float x, float y, const FRect& src)
{
    // Uses the source's size for the destination, so the part is drawn unscaled.
    DrawImage(image, FRect(x, y, src.mWidth, src.mHeight), src);
}

void Graphics::DrawImage(Image* image, const FRect& dest, const FRect& src)
{
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kColor |
                   ImageDrawParams::kSourcePixels | ImageDrawParams::kBlend;
    params.mWidth = dest.mWidth;
    params.mHeight = dest.mHeight;
    params.mColor = mColor.ToInt();
    params.mSource = src;
    params.mBlend = mImageBlending;
    RenderImage(image, mTransX + dest.mX, mTransY + dest.mY, params);
}

void Graphics::DrawImageStretched(Image* image, float x, float y, float width, float height)
{
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kColor |
                   ImageDrawParams::kBlend;
    params.mWidth = width;
    params.mHeight = height;
    params.mColor = mColor.ToInt();
    params.mBlend = mImageBlending;
    RenderImage(image, mTransX + x, mTransY + y, params);
}

void Graphics::DrawImageTransformed(Image* image, const BrioTransform2D& transform, float x, float y)
{
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kColor;
    params.mColor = mColor.ToInt();
    // The translation is the right-hand factor, so the move comes after the transform and is not
    // itself rotated or scaled.
    RenderImageTransformed(image, transform.ToMatrix3() * Translation(mTransX + x, mTransY + y), params);
}

void Graphics::DrawImageTransformed(Image* image, const BrioTransform2D& transform, const FRect& src, float x,
                                    float y)
{
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kColor |
                   ImageDrawParams::kSourcePixels | ImageDrawParams::kBlend;
    params.mWidth = src.mWidth;
    params.mHeight = src.mHeight;
    params.mColor = mColor.ToInt();
    params.mSource = src;
    params.mBlend = mImageBlending;
    RenderImageTransformed(image, transform.ToMatrix3() * Translation(mTransX + x, mTransY + y), params);
}

void Graphics::FillRect(float x, float y, float width, float height)
{
    if (mColor.mAlpha == 0)
        return;
    // The transformed fill is centred, so the corner becomes a centre: (10, 20) with size 100 x 50
    // gives (60, 45). The context's translation is left to FillRectTransformed; adding it here
    // would apply it twice.
    FillRectTransformed(MakeTranslationTransform(x + width / 2.0f, y + height / 2.0f), width, height);
}

void Graphics::FillRectTransformed(const BrioTransform2D& transform, float width, float height)
{
    if (mColor.mAlpha == 0)
        return;
    RenderFillRectTransformed(transform.ToMatrix3() * Translation(mTransX, mTransY), width, height, mColor.ToInt());
}

void Graphics::DrawRect(float x, float y, float width, float height)
{
    if (mColor.mAlpha == 0)
        return;
    RenderRect(mTransX + x, mTransY + y, width, height, mColor.ToInt());
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    // Converted to float before the translation is added, so a fractional translation is kept.
    RenderLine(static_cast<float>(x1) + mTransX, static_cast<float>(y1) + mTransY, static_cast<float>(x2) + mTransX,
               static_cast<float>(y2) + mTransY, mColor.ToInt());
}

void Graphics::DrawImageBatch(Image* image, const SpriteItem* items, int count)
{
    // With nothing to add, the caller's array is passed on directly and the copy is saved.
    if (mTransX == 0.0f && mTransY == 0.0f) {
        RenderImageBatch(image, items, count);
        return;
    }
    // A negative count gives an empty copy rather than a range that ends before it begins.
    std::vector<SpriteItem> moved(items, items + std::max(count, 0));
    for (SpriteItem& item : moved) {
        item.mX += mTransX;
        item.mY += mTransY;
    }
    RenderImageBatch(image, moved.data(), count);
}

void Graphics::DrawImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count)
{
    if (mTransX == 0.0f && mTransY == 0.0f) {
        RenderImageBatchTransformed(image, items, count);
        return;
    }
    const cMatrix3x3 translation = Translation(mTransX, mTransY);
    std::vector<SpriteItemTransformed> moved(items, items + std::max(count, 0));
    for (SpriteItemTransformed& item : moved)
        item.mMatrix = item.mMatrix * translation;
    RenderImageBatchTransformed(image, moved.data(), count);
}

// Works out the text's box only to skip text outside the clip. Justification moves x first: a text
// 80 wide centred on 100 starts at 60.
void Graphics::DrawString(const std::wstring& text, float x, float y, int justification,
                          const BrioTransform2D* transform)
{
    if (!mFont)
        return;
    const float width = mFont->StringWidth(text);
    const float ascent = mFont->GetAscent();
    if (justification == 0)
        x -= width / 2.0f;
    else if (justification == 1)
        x -= width;
    // The box runs from the ascent above the baseline down to the baseline, in final coordinates
    // because the clip is in them too.
    FRect box(mTransX + x, mTransY + y - ascent, width, ascent);
    if (transform) {
        const FQuad corners(box.mX, box.mY, box.mWidth, box.mHeight);
        FQuad moved;
        for (int i = 0; i < 4; ++i)
            moved.mCorners[i] = transform->TransformPoint(corners.mCorners[i]);
        // The transformed corners may form a tilted shape, so the upright rectangle around them is
        // what gets compared with the clip.
        box = moved.GetBoundingRect();
    }
    const FRect& clip = mClipRect;
    // The comparisons are strict, so a box that only touches the clip's edge is skipped.
    if (!(clip.mX < box.mX + box.mWidth && clip.mY < box.mY + box.mHeight && clip.mX + clip.mWidth > box.mX &&
          clip.mY + clip.mHeight > box.mY))
        return;
    // x includes the justification but not mTransX, which stays in the context handed to the font.
    mFont->DrawString(*this, x, y, transform ? *transform : BrioTransform2D(), text, mColor);
}

void Graphics::SplitIntoLines(const std::wstring& text, float maxWidth, std::vector<std::wstring>& lines) const
{
    if (mFont)
        SplitLines(*mFont, text, maxWidth, lines);
}

void Graphics::DrawStringWordWrapped(const std::wstring& text, float x, float y, float maxWidth, int justification,
                                     const BrioTransform2D* transform)
{
    if (!mFont)
        return;
    std::vector<std::wstring> lines;
    SplitIntoLines(text, maxWidth, lines);
    const float spacing = mFont->GetLineSpacing();
    // Each line is measured to be placed: a huge text's lines cost as much as its split, and
    // stop the same way, by the characters measured.
    std::size_t steps = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Tested before drawing, so the line at which a stop is noticed is not drawn.
        if (SplitStopped(steps, lines[i].size()))
            return;
        // A virtual call: on the GUI context each line becomes a queue entry of its own.
        DrawString(lines[i], x, y + static_cast<float>(i) * spacing, justification, transform);
    }
}

float GetWordWrappedHeight(const Font* font, const std::wstring& text, float maxWidth)
{
    if (!font)
        return 0.0f;
    std::vector<std::wstring> lines;
    // Uses the same split as the drawing, so the height matches the lines drawn. Empty text gives
    // no lines and a height of 0.
    SplitLines(*font, text, maxWidth, lines);
    return font->GetLineSpacing() * static_cast<float>(lines.size());
}

// --- GuiGraphics ------------------------------------------------------------------------------

GuiDrawEntry& GuiGraphics::Queue(int kind)
{
    // Copies the state as it is now, so later changes to the context do not affect this draw.
    mQueue.emplace_back(*this, kind);
    if (const DrawOwners* owners = DrawOwners::Active())
        mQueue.back().mOwner = owners->Current();
    // Valid only until the next call, since growing the vector can move its entries. Callers fill
    // the entry in straight away.
    return mQueue.back();
}

void GuiGraphics::DrawString(const std::wstring& text, float x, float y, int justification,
                             const BrioTransform2D* transform)
{
    if (mPassThrough) {
        Graphics::DrawString(text, x, y, justification, transform);
        return;
    }
    // Stored untranslated: Flush restores the entry's state and the base DrawString then adds the
    // translation, measures and culls. The state holds only a pointer to the font, so the font
    // must live until the queue is flushed or cleared.
    GuiDrawEntry& entry = Queue(GuiDrawEntry::kString);
    entry.mText = text;
    entry.mX = x;
    entry.mY = y;
    entry.mCount = justification;
    if (transform)
        entry.mTransform = std::make_shared<BrioTransform2D>(*transform);
}

// Queued with the translation already in the matrix. Replay calls the Render step directly, which
// adds none, so it is not applied twice. The image is kept as a bare pointer and must live until
// the queue is flushed or cleared.
void GuiGraphics::RenderImageTransformed(Image* image, const cMatrix3x3& matrix, const ImageDrawParams& params)
{
    if (mPassThrough) {
        Graphics::RenderImageTransformed(image, matrix, params);
        return;
    }
    GuiDrawEntry& entry = Queue(GuiDrawEntry::kImageTransformed);
    entry.mImage = image;
    entry.mMatrix = matrix;
    entry.mParams = params;
}

void GuiGraphics::RenderImage(Image* image, float x, float y, const ImageDrawParams& params)
{
    if (mPassThrough) {
        Graphics::RenderImage(image, x, y, params);
        return;
    }
    GuiDrawEntry& entry = Queue(GuiDrawEntry::kImage);
    entry.mImage = image;
    entry.mX = x;
    entry.mY = y;
    entry.mParams = params;
}

void GuiGraphics::RenderFillRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color)
{
    if (mPassThrough) {
        Graphics::RenderFillRectTransformed(matrix, width, height, color);
        return;
    }
    GuiDrawEntry& entry = Queue(GuiDrawEntry::kFillRectTransformed);
    entry.mMatrix = matrix;
    entry.mWidth = width;
    entry.mHeight = height;
    entry.mColor = color;
}

void GuiGraphics::RenderRect(float x, float y, float width, float height, std::uint32_t color)
{
    if (mPassThrough) {
        Graphics::RenderRect(x, y, width, height, color);
        return;
    }
    GuiDrawEntry& entry = Queue(GuiDrawEntry::kRect);
    entry.mX = x;
    entry.mY = y;
    entry.mWidth = width;
    entry.mHeight = height;
    entry.mColor = color;
}

void GuiGraphics::RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color)
{
    if (mPassThrough) {
        Graphics::RenderLine(x1, y1, x2, y2, color);
        return;
    }
    GuiDrawEntry& entry = Queue(GuiDrawEntry::kLine);
    entry.mX = x1;
    entry.mY = y1;
    // A line has no size, so mWidth and mHeight carry its end point; Flush reads them back that
    // way.
    entry.mWidth = x2;
    entry.mHeight = y2;
    entry.mColor = color;
}

void GuiGraphics::RenderImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count)
{
    if (mPassThrough) {
        Graphics::RenderImageBatchTransformed(image, items, count);
        return;
    }
    GuiDrawEntry& entry = Queue(GuiDrawEntry::kImageBatchTransformed);
    entry.mImage = image;
    if (count > 0)
        entry.mSprites.assign(items, items + count);
    // Taken from the stored sprites, so a negative count becomes 0.
    entry.mCount = static_cast<int>(entry.mSprites.size());
}

// There is no entry kind for plain batches, so the items are turned into transformed sprites.
void GuiGraphics::RenderImageBatch(Image* image, const SpriteItem* items, int count)
{
    if (mPassThrough) {
        Graphics::RenderImageBatch(image, items, count);
        return;
    }
    GuiDrawEntry& entry = Queue(GuiDrawEntry::kImageBatchTransformed);
    entry.mImage = image;
    if (count > 0)
        entry.mSprites.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const SpriteItem& item = items[i];
        SpriteItemTransformed& sprite = entry.mSprites[static_cast<std::size_t>(i)];
        // A transformed sprite is placed by its centre: an item at (10, 20) of size 40 x 30 gets a
        // translation to (30, 35).
        sprite.mMatrix = Translation(item.mX + item.mWidth / 2.0f, item.mY + item.mHeight / 2.0f);
        sprite.mWidth = item.mWidth;
        sprite.mHeight = item.mHeight;
        sprite.mSource = item.mSource;
        sprite.mColor = item.mColor;
    }
    entry.mCount = static_cast<int>(entry.mSprites.size());
}

// Both flags are raised before anything else: mActive lets state changes reach the renderer, and
// mPassThrough keeps draws from being added to the queue being walked.
void GuiGraphics::Flush()
{
    mActive = true;
    mPassThrough = true;
    // The replay overwrites the context's state with that of each entry, so its own is saved here
    // for the PopState below.
    PushState();
    DrawOwners* const owners = DrawOwners::Active();
    // Remembered because the loop makes each entry's owner the current one while that entry is
    // drawn.
    const std::uint32_t owner = owners ? owners->Current() : 0;
    // By index: nothing is queued while passing through, but the vector is read afresh.
    for (std::size_t i = 0; i < mQueue.size(); ++i) {
        const GuiDrawEntry& entry = mQueue[i];
        if (owners)
            owners->Resume(entry.mOwner);
        // Sets the fields only. The blend factors, clip, filter and address mode are then sent one
        // by one, as the previous entry may have left others in the renderer.
        GraphicsState::operator=(entry.mState);
        if (Renderer* renderer = AppRenderer())
            renderer->SetBlendFunc(mSrcBlend, mDestBlend);
        SetClipRect(mClipRect);
        SetLinearFilter(mLinearFilter);
        SetTextureAddressMode(mAddressMode);
        switch (entry.mKind) {
        case GuiDrawEntry::kImage:
            RenderImage(entry.mImage, entry.mX, entry.mY, entry.mParams);
            break;
        case GuiDrawEntry::kImageTransformed:
            RenderImageTransformed(entry.mImage, entry.mMatrix, entry.mParams);
            break;
        case GuiDrawEntry::kFillRectTransformed:
            RenderFillRectTransformed(entry.mMatrix, entry.mWidth, entry.mHeight, entry.mColor);
            break;
        case GuiDrawEntry::kRect:
            RenderRect(entry.mX, entry.mY, entry.mWidth, entry.mHeight, entry.mColor);
            break;
        case GuiDrawEntry::kLine:
            RenderLine(entry.mX, entry.mY, entry.mWidth, entry.mHeight, entry.mColor);
            break;
        case GuiDrawEntry::kImageBatchTransformed:
            if (!entry.mSprites.empty())
                RenderImageBatchTransformed(entry.mImage, entry.mSprites.data(), entry.mCount);
            break;
        case GuiDrawEntry::kString:
            if (!entry.mText.empty())
                DrawString(entry.mText, entry.mX, entry.mY, entry.mCount, entry.mTransform.get());
            break;
        default:
            break;
        }
    }
    if (owners)
        owners->Resume(owner);
    // Must come before mActive is cleared: an inactive context would restore its fields but leave
    // the renderer with the last entry's settings.
    PopState();
    // Each queued draw is shown once; the next frame has to queue its draws again.
    mQueue.clear();
    mActive = false;
    mPassThrough = false;
}

GuiGraphics& GetGuiGraphics(const Graphics& g)
{
    // One context for all callers, so their draws share a queue and replay in the order they were
    // made.
    static const std::shared_ptr<GuiGraphics> shared = std::make_shared<GuiGraphics>();
    // Replaces only the drawing state. The queue stays, and so do the saved states, which the full
    // Graphics assignment would clear. Later changes to the returned context do not reach g.
    shared->GraphicsState::operator=(g);
    return *shared;
}

} // namespace Brio
