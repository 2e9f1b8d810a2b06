#include "game/core/HintEffects.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceImage.h"
#include "framework/scene/RectRenderable.h"
#include "framework/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace Brio {

namespace {

constexpr int kJustifyLeft = -1;

// Hint settings.
Font* gHintFont = nullptr;
Color gDefaultTextColor = Color::White;
std::string gFrameCornerId;
std::string gFrameBorderId;
int gWrapJustification = 0;
Image* gBackgroundImage = nullptr;
// The gap between a framed message's text and the inner edge of its border.
constexpr float kFrameTextGap = 6.0f;

// Pointing-hint image ids.
std::string gArrowId = "IMAGE_BLACK_PIXEL";
std::string gFrameId = "IMAGE_BLACK_PIXEL";
std::string gMouseIds[3] = {"IMAGE_BLACK_PIXEL", "IMAGE_BLACK_PIXEL", "IMAGE_BLACK_PIXEL"};

Image* gSpotImage = nullptr;

int ClampHintAlpha(int value)
{
    return std::clamp(value, 0, 255);
}

// Restores a context's font, colour and tint flag on leaving.
class HintGraphicsScope {
public:
    explicit HintGraphicsScope(Graphics& g)
        : mG(g), mFont(g.GetFont()), mColor(g.GetColor()), mTint(g.GetTintImages())
    {
    }
    ~HintGraphicsScope()
    {
        mG.SetFont(mFont);
        mG.SetColor(mColor);
        mG.SetTintImages(mTint);
    }
    HintGraphicsScope(const HintGraphicsScope&) = delete;
    HintGraphicsScope& operator=(const HintGraphicsScope&) = delete;

private:
    Graphics& mG;
    Font* mFont;
    Color mColor;
    bool mTint;
};

} // namespace

int GetAppWidth()
{
    return gApp != nullptr ? gApp->GetWidth() : 1024;
}

int GetAppHeight()
{
    return gApp != nullptr ? gApp->GetHeight() : 768;
}

std::wstring GetLocalizedString(const std::string& id)
{
    std::wstring text;
    LookupLocalizedString(id, text);
    return text;
}

bool LookupLocalizedString(const std::string& id, std::wstring& out)
{
    if (gApp != nullptr)
        return gApp->LookupString(id, out);
    out = StringToWString(id);
    return false;
}

// --- Hint ----------------------------------------------------------------------------------

Hint::Hint() : mTextColor(gDefaultTextColor) {}

void Hint::SetText(const std::string& textId)
{
    if (gHintFont == nullptr)
        return;
    mTextId = textId;
    mText = GetLocalizedString(textId);
    mFilledIn = false;
    UnescapeNewlines(mText);
    LayOut();
}

void Hint::SetText(const std::string& textId, const std::wstring& fillIn)
{
    if (gHintFont == nullptr)
        return;
    mTextId = textId;
    mText = GetLocalizedString(textId);
    mFilledIn = true;
    UnescapeNewlines(mText);
    const std::size_t at = mText.find(L"%s");
    if (at != std::wstring::npos)
        mText.replace(at, 2, fillIn);
    LayOut();
}

void Hint::LayOut()
{
    mLineHeight = gHintFont->GetLineSpacing();
    mLineCount = 1;
    mTextWidth = 0.0f;
    if (mWrapWidth != 0.0f) {
        mTextWidth = mWrapWidth;
        mBoxHeight = GetWordWrappedHeight(gHintFont, mText, mWrapWidth);
    } else {
        float widest = 0.0f;
        float running = 0.0f;
        for (wchar_t& c : mText) {
            if (c == L'\n' || c == L'\0') {
                widest = std::max(widest, running);
                c = L'\0';
                ++mLineCount;
                running = 0.0f;
            } else {
                running += gHintFont->CharWidth(c);
            }
        }
        mTextWidth = std::max(widest, running);
        mBoxHeight = static_cast<float>(mLineCount) * mLineHeight + 6.0f;
    }
    mBoxWidth = mTextWidth + 10.0f;
}

void Hint::Show(float seconds)
{
    mTimed = true;
    mElapsed = 0.0;
    mEndTime = seconds + 2.0 * mFadeTime;
}

void Hint::Hide(bool fade)
{
    // A hint already fading out or gone keeps its time: a fade starting over would show it again.
    mElapsed = fade ? std::max(mElapsed, mEndTime - mFadeTime) : mEndTime;
}

bool Hint::Update(float dt)
{
    if (!IsVisible())
        return false;
    mElapsed += dt;
    return true;
}

int Hint::GetAlpha() const
{
    double alpha;
    if (mFadeTime > 0.0) {
        if (mElapsed < mFadeTime)
            alpha = mElapsed / mFadeTime * 255.0;
        else if (mElapsed >= mEndTime - mFadeTime)
            alpha = (mEndTime - mElapsed) / mFadeTime * 255.0;
        else
            alpha = 255.0;
    } else {
        alpha = mEndTime <= mElapsed ? 0.0 : 255.0;
    }
    return ClampHintAlpha(static_cast<int>(alpha));
}

void Hint::DrawAt(Graphics& g, float x, float y)
{
    if (!IsVisible())
        return;
    mAlpha = static_cast<std::uint8_t>(GetAlpha());
    const float width = static_cast<float>(GetAppWidth());
    const float height = static_cast<float>(GetAppHeight());
    if (x + mTextWidth + 4.0f > width)
        x = width - mTextWidth - 4.0f;
    const float textHeight = static_cast<float>(mLineCount) * mLineHeight + 4.0f;
    if (y + textHeight > height)
        y = height - textHeight;
    const bool tint = g.GetTintImages();
    g.SetTintImages(mAlpha < 255);
    Draw(g, x - 4.0f, y - std::floor(mBoxHeight + mLineHeight) / 2.0f);
    g.SetTintImages(tint);
}

void Hint::Draw(Graphics& g, float x, float y)
{
    if (gHintFont == nullptr || mText.empty())
        return;
    HintGraphicsScope restore(g);
    const int alpha = mAlpha;
    g.SetFont(gHintFont);
    g.SetColor(Color(255, 255, 255, alpha));
    const float frameHeight = std::floor(mBoxHeight + mLineHeight);
    switch (mBackgroundStyle) {
    case kBoxBackground:
        g.SetColor(Color(0, 0, 0, alpha * 96 / 255));
        g.FillRect(x, y, mBoxWidth, mBoxHeight);
        break;
    case kFrameBackground: {
        // The border straddles the frame's edge: the frame reaches out past the box by the
        // border's inner half and a gap, so a line as wide as the box stays clear of it.
        Image* border = FindResourceImage(gFrameBorderId);
        const float margin = border != nullptr ? border->GetHeightF() / 2.0f + kFrameTextGap : 0.0f;
        TFrameRenderable frame(mBoxWidth + 2.0f * margin, frameHeight, border, FindResourceImage(gFrameCornerId));
        frame.SetColor(Color(0, 0, 0, 180));
        frame.SetParentColor(Color(255, 255, 255, alpha));
        frame.Draw(g, MakeTranslationTransform(x + mBoxWidth / 2.0f, y + frameHeight / 2.0f));
        break;
    }
    case kImageBackground:
        if (gBackgroundImage != nullptr)
            g.DrawImageStretched(gBackgroundImage, x, y, mBoxWidth, mBoxHeight);
        break;
    default:
        break;
    }
    g.SetColor(Color(mTextColor.mRed, mTextColor.mGreen, mTextColor.mBlue, alpha * mTextColor.mAlpha / 255));
    if (mWrapWidth != 0.0f) {
        g.DrawStringWordWrapped(mText, x + mWrapWidth / 2.0f, y + 1.25f * mLineHeight, mWrapWidth,
                                gWrapJustification, nullptr);
        return;
    }
    std::size_t start = 0;
    for (int line = 0; line < mLineCount && start <= mText.size(); ++line) {
        std::size_t end = mText.find(L'\0', start);
        if (end == std::wstring::npos)
            end = mText.size();
        g.DrawString(mText.substr(start, end - start), x + 4.0f, y + static_cast<float>(line + 1) * mLineHeight,
                     kJustifyLeft, nullptr);
        start = end + 1;
    }
}

void Hint::SetFont(Font* font)
{
    gHintFont = font;
}

Font* Hint::GetFont()
{
    return gHintFont;
}

void Hint::SetFrameImages(const std::string& cornerId, const std::string& borderId)
{
    gFrameCornerId = cornerId;
    gFrameBorderId = borderId;
}

void Hint::SetDefaultColor(const Color& color)
{
    gDefaultTextColor = color;
}

void Hint::SetWrapJustification(int justification)
{
    gWrapJustification = justification;
}

void Hint::SetBackgroundImage(Image* image)
{
    gBackgroundImage = image;
}

// --- PointingHint --------------------------------------------------------------------------

PointingHint::PointingHint() : mTimer(std::make_shared<Hint>())
{
    mTimer->SetTimed(true);
    mArrow = FindResourceImage(gArrowId);
    mFrame = FindResourceImage(gFrameId);
    for (int i = 0; i < 3; ++i)
        mMouse[i] = FindResourceImage(gMouseIds[i]);
}

void PointingHint::Start(float fromX, float fromY, float toX, float toY, float seconds, bool showFrame)
{
    mFromX = fromX;
    mFromY = fromY;
    mToX = toX;
    mToY = toY;
    mShowFrame = showFrame;
    mTimer->Show(seconds);
}

void PointingHint::Hide()
{
    if (mTimer->IsVisible())
        mTimer->Hide(true);
}

void PointingHint::Update(float dt)
{
    mPhase += dt;
    mTimer->Update(dt);
}

void PointingHint::Draw(Graphics& g)
{
    if (!mTimer->IsVisible())
        return;
    HintGraphicsScope restore(g);
    g.SetColor(Color(255, 255, 255, mTimer->GetAlpha()));
    g.SetTintImages(true);
    if (mShowFrame && mMouseImage >= 0 && mMouseImage <= 2) {
        if (mFrame != nullptr)
            g.DrawImage(mFrame, mFromX - mFrame->GetWidthF() / 2.0f, mFromY - mFrame->GetHeightF() / 2.0f);
        if (Image* mouse = mMouse[mMouseImage])
            g.DrawImage(mouse, mFromX - mouse->GetWidthF() / 2.0f, mFromY - mouse->GetHeightF() / 2.0f);
    }
    if (mArrow == nullptr)
        return;
    float dx = mToX - mFromX;
    float dy = mToY - mFromY;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1.0f;
        dy = 0.0f;
    }
    // The arrow turned along the line from the frame, bobbing back and forth before the target.
    const float bob = 16.0f * std::sin(mPhase * 3.14f);
    BrioTransform2D transform = MakeRotationTransform(std::atan2(-dy, dx) - 1.57f);
    transform.Translate(mToX - 48.0f * dx + bob * dx, mToY - 48.0f * dy + bob * dy);
    g.DrawImageTransformed(mArrow, transform, 0.0f, 0.0f);
}

void PointingHint::SetImageIds(const std::string& arrow, const std::string& frame, const std::string& mouse0,
                               const std::string& mouse1, const std::string& mouse2)
{
    gArrowId = arrow;
    gFrameId = frame;
    gMouseIds[0] = mouse0;
    gMouseIds[1] = mouse1;
    gMouseIds[2] = mouse2;
}

// --- Highlighting --------------------------------------------------------------------------

void Highlighting::Start(float hold, int alpha, float fade)
{
    mSpots.clear();
    mElapsed = 0.0f;
    mHold = hold;
    mFadeAlpha = mAlpha = ClampHintAlpha(alpha);
    mFinished = false;
    mFade = fade <= 0.01f ? 0.01f : fade;
}

int Highlighting::AddSpot(int x, int y, int size)
{
    if (gSpotImage == nullptr || gSpotImage->GetWidth() <= 0)
        return -1;
    size = std::clamp(size, 32, std::max(32, GetAppWidth()));
    const float scale = static_cast<float>(size) / gSpotImage->GetWidthF();
    const boost::shared_ptr<TTransform> spot(new TTransform);
    spot->SetScale(scale, scale);
    spot->SetPosition(static_cast<float>(x), static_cast<float>(y));
    mSpots.push_back(spot);
    RenderMask();
    return static_cast<int>(mSpots.size()) - 1;
}

boost::shared_ptr<TTransform> Highlighting::GetSpot(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mSpots.size())
        return boost::shared_ptr<TTransform>();
    return mSpots[static_cast<std::size_t>(index)];
}

void Highlighting::RenderMask()
{
    const std::shared_ptr<Renderer> renderer = System::GetRenderer();
    if (!renderer || gSpotImage == nullptr)
        return;
    const int width = GetAppWidth() / 8;
    const int height = GetAppHeight() / 8;
    if (!mTarget) {
        mMask = renderer->CreateImage();
        mTarget = renderer->CreateImage();
        if (mTarget && !mTarget->CreateRenderTarget(width, height))
            mTarget.reset();
    }
    if (!mTarget || !mMask || !renderer->SetRenderTarget(mTarget.get()))
        return;
    const std::uint32_t clearColor = renderer->GetClearColor();
    int source = kBlendSrcAlpha;
    int destination = kBlendInvSrcAlpha;
    renderer->GetBlendFunc(source, destination);
    renderer->SetClearColor(0xFFFFFFFFu);
    // The frame clears the target with the clear colour.
    if (renderer->BeginFrame()) {
        Graphics g;
        g.SetColor(Color(255, 255, 255, 255));
        g.SetBlendMode(Graphics::kBlendNormal);
        const float imageWidth = gSpotImage->GetWidthF();
        const float imageHeight = gSpotImage->GetHeightF();
        for (const boost::shared_ptr<TTransform>& spot : mSpots) {
            const BrioVector2 scale = spot->GetScale();
            const BrioVector2 position = spot->GetPosition();
            const float w = imageWidth * scale.x / 8.0f;
            const float h = std::floor(imageHeight * scale.y / 8.0f);
            const float left = std::trunc(position.x / 8.0f - w / 2.0f);
            const float top = std::trunc(position.y / 8.0f - h / 2.0f);
            g.DrawImageStretched(gSpotImage, left, top, w, h);
        }
        renderer->EndFrame();
    }
    renderer->SetBlendFunc(source, destination);
    renderer->SetClearColor(clearColor);
    renderer->SetRenderTarget(nullptr);
    const int targetWidth = mTarget->GetWidth();
    const int targetHeight = mTarget->GetHeight();
    if (targetWidth <= 0 || targetHeight <= 0)
        return;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight));
    if (!mTarget->ReadPixels(0, 0, targetWidth, targetHeight, pixels.data()))
        return;
    // Where the spots are dark the mask is transparent.
    for (std::uint32_t& pixel : pixels)
        pixel = (pixel & 0x00FFFFFFu) | ((pixel & 0xFFu) << 24);
    mMask->CreateFromPixels(targetWidth, targetHeight, pixels.data());
}

void Highlighting::Draw(Graphics& g, const BrioTransform2D& /*matrix*/)
{
    Draw(g);
}

void Highlighting::Draw(Graphics& /*g*/)
{
    const std::shared_ptr<Renderer> renderer = System::GetRenderer();
    if (gSpotImage == nullptr || mFinished || !mMask || !renderer || mMask->GetWidth() <= 0)
        return;
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kColor;
    params.mWidth = static_cast<float>(GetAppWidth() / 8 * 8);
    params.mHeight = static_cast<float>(GetAppHeight() / 8 * 8);
    params.mColor = static_cast<std::uint32_t>(mAlpha) << 24;
    renderer->DrawImage(mMask.get(), 0.0f, 0.0f, params);
}

void Highlighting::Update(float dt)
{
    if (gSpotImage == nullptr || mFinished)
        return;
    mElapsed += dt;
    if (mElapsed <= mHold)
        return;
    // Each step starts from the alpha the last one left, so the fade speeds up.
    const float a = std::max(0.0f, mFadeAlpha - mFadeAlpha * (mElapsed - mHold) / mFade);
    mFadeAlpha = mAlpha = static_cast<int>(a);
    mFinished = mAlpha == 0;
}

void Highlighting::FadeOut()
{
    if (!mFinished)
        mElapsed = mHold;
}

void Highlighting::SetSpotImage(Image* image)
{
    gSpotImage = image;
}

} // namespace Brio
