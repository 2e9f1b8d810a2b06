/*
 * Keeps a zoom level and a centre, and derives from them the visible part of the game, its place
 * in the window and the point conversions. The game and window sizes have to be set before Init,
 * because SetAreas divides by the window height and the default areas come from the game size.
 * SetZoom and SetCenter only change the wanted view; Update then recomputes the visible area, the
 * viewport if the window changed, and last the clipped pair. The conversions read these results,
 * so they are meaningful only after an Update.
 */
#include "framework/input/ZoomManager.h"

namespace Brio {
namespace {

constexpr float kAspectTolerance = 0.01f;
constexpr double kViewportTolerance = 0.001;
constexpr double kClipTolerance = 0.001;

// Keeps half a view between the centre and each limit: with limits 0 and 1024 and a visible size
// of 512, the centre stays within 256 to 768. If the view is at least as large as the range, no
// such span exists and the middle of the range is used, whatever was wanted.
float ClampCenter(float wanted, float low, float high, double visibleSize)
{
    if (high - low <= visibleSize) {
        return (low + high) * 0.5f;
    }
    const float halfSize = static_cast<float>(visibleSize / 2.0);
    const float lowEnd = low + halfSize;
    const float highEnd = high - halfSize;
    if (wanted < lowEnd) {
        return lowEnd;
    }
    if (wanted > highEnd) {
        return highEnd;
    }
    return wanted;
}

} // namespace

void IZoomManager::Init()
{
    SetAreas(GetDefaultAreas());
    Update();
}

GameSize IZoomManager::GetGameSize() const
{
    return GameSize{mGameWidth, mGameHeight};
}

ZoomAreas IZoomManager::GetDefaultAreas() const
{
    const ZoomRect game{0.0, 0.0, static_cast<double>(mGameWidth),
                        static_cast<double>(mGameHeight)};
    // Both areas are the same here, so zooming changes nothing until SetAreas is given a smaller
    // zoomed-in area.
    return ZoomAreas{game, game};
}

void IZoomManager::SetGameSize(int width, int height)
{
    mGameWidth = width;
    mGameHeight = height;
    // Provisional limits for the centre; SetAreas replaces them with those of the full area.
    mMinX = 0.0f;
    mMinY = 0.0f;
    mMaxX = static_cast<float>(width);
    mMaxY = static_cast<float>(height);
}

void IZoomManager::SetWindowSize(int width, int height, bool expand)
{
    mWindowWidth = width;
    mWindowHeight = height;
    mExpand = expand;
    mWindowSizeChanged = true;
}

// For 1024x768 and a 1920x1080 window (aspect 1.778), Expand widens to about 1365x768 and moves x
// to about -171, while Crop cuts the height to 576 and moves y to 96. Either way the centre of the
// rectangle stays where it was.
void IZoomManager::FitToAspect(ZoomRect& rect, float aspect, FitMode mode)
{
    const float width = static_cast<float>(rect.width);
    const float height = static_cast<float>(rect.height);
    const float current = width / height;
    const bool wider = aspect > current + kAspectTolerance;
    const bool taller = aspect < current - kAspectTolerance;
    if (mode == FitMode::Expand) {
        if (wider) {
            const float newWidth = height * aspect;
            rect.x -= (newWidth - width) / 2.0f;
            rect.width = newWidth;
        } else if (taller) {
            const float newHeight = width / aspect;
            rect.y -= (newHeight - height) / 2.0f;
            rect.height = newHeight;
        }
    } else {
        if (wider) {
            const float newHeight = width / aspect;
            rect.y += (height - newHeight) / 2.0f;
            rect.height = newHeight;
        } else if (taller) {
            const float newWidth = aspect * height;
            rect.x += (width - newWidth) / 2.0f;
            rect.width = newWidth;
        }
    }
}

void IZoomManager::SetAreas(const ZoomAreas& areas)
{
    const float aspect = static_cast<float>(mWindowWidth) / static_cast<float>(mWindowHeight);
    mAreas = areas;
    mLocked = false;

    ZoomRect outer = areas.full;
    ZoomRect inner;
    if (mExpand) {
        FitToAspect(outer, aspect, FitMode::Expand);
        // With both ends equal, the zoom level has no effect on the visible size in this mode.
        inner = outer;
    } else {
        inner = areas.zoomedIn;
        FitToAspect(outer, aspect, FitMode::Crop);
        FitToAspect(inner, aspect, FitMode::Crop);
    }
    mZoomOutSize = outer;
    mVisible = outer;
    mZoomInSize = inner;

    // Panning is bounded by the area as given, not as fitted. An expanded view is larger than
    // these limits on one axis, and ClampCenter then keeps it centred there. They must be set
    // before the SetCenter calls below.
    mMinX = static_cast<float>(areas.full.x);
    mMinY = static_cast<float>(areas.full.y);
    mMaxX = static_cast<float>(areas.full.x + areas.full.width);
    mMaxY = static_cast<float>(areas.full.y + areas.full.height);

    SetZoom(0.0);
    SetCenter(static_cast<float>(areas.full.x + areas.full.width / 2.0),
              static_cast<float>(areas.full.y + areas.full.height / 2.0));
}

void IZoomManager::Update()
{
    const bool sizeChanged = mWindowSizeChanged;
    if (sizeChanged) {
        // A new window size starts the view afresh: zoom level 0, centred, unlocked. The viewport
        // is computed after the visible area because it takes its aspect from it. The flag starts
        // out true, so the first Update always computes the viewport.
        SetAreas(mAreas);
    }
    UpdateVisibleArea();
    if (sizeChanged) {
        UpdateViewport();
        mWindowSizeChanged = false;
    }
    ClipToGameArea();
}

void IZoomManager::SetZoom(double level)
{
    if (mLocked) {
        return;
    }
    mZoom = level < 0.0 ? 0.0 : (level > 1.0 ? 1.0 : level);
    // The new visible size is needed first, since SetCenter clamps with it: zooming out near an
    // edge pushes the centre back inwards.
    UpdateVisibleArea();
    SetCenter(mCenterX, mCenterY);
}

void IZoomManager::SetCenter(float x, float y)
{
    if (mLocked) {
        return;
    }
    // Only the centre changes here; the visible rectangle moves with the next UpdateVisibleArea.
    mCenterX = ClampCenter(x, mMinX, mMaxX, mVisible.width);
    mCenterY = ClampCenter(y, mMinY, mMaxY, mVisible.height);
}

void IZoomManager::CenterOnGame()
{
    SetCenter(static_cast<float>(mGameWidth) / 2.0f, static_cast<float>(mGameHeight) / 2.0f);
}

void IZoomManager::UpdateVisibleArea()
{
    // Blends the two sizes linearly: from 1024 wide at level 0 to 512 at level 1, level 0.5 shows
    // 768.
    mVisible.width = mZoomOutSize.width + (mZoomInSize.width - mZoomOutSize.width) * mZoom;
    mVisible.height = mZoomOutSize.height + (mZoomInSize.height - mZoomOutSize.height) * mZoom;
    mVisible.x = mCenterX - mVisible.width * 0.5;
    mVisible.y = mCenterY - mVisible.height * 0.5;
}

// Fits the visible area's aspect into the window and centres it, leaving bars at the sides or at
// top and bottom. The tolerance is finer than that of FitToAspect, so a small difference which
// that method leaves alone, such as 1.333 against 1.34, is still evened out here by narrow bars.
void IZoomManager::UpdateViewport()
{
    const double windowWidth = mWindowWidth;
    const double windowHeight = mWindowHeight;
    const double windowAspect = windowWidth / windowHeight;
    const double aspect = mVisible.width / mVisible.height;
    if (aspect + kViewportTolerance < windowAspect) {
        mViewport.width = windowHeight * aspect;
        mViewport.height = windowHeight;
    } else if (aspect - kViewportTolerance > windowAspect) {
        mViewport.width = windowWidth;
        mViewport.height = windowWidth / aspect;
    } else {
        mViewport.width = windowWidth;
        mViewport.height = windowHeight;
    }
    mViewport.x = (windowWidth - mViewport.width) * 0.5;
    mViewport.y = (windowHeight - mViewport.height) * 0.5;
}

// Cuts off what lies outside the game and shrinks the viewport in proportion. In the 1920x1080
// Expand case about 171 units go on each side, which is 240 pixels each, leaving a viewport 1440
// wide at x 240. The scale is taken from the uncut rectangles, so cutting one side does not
// distort the other.
void IZoomManager::ClipToGameArea()
{
    const ZoomRect& vis = mVisible;
    const ZoomRect& vp = mViewport;
    mClippedVisible = vis;
    mClippedViewport = vp;
    mClipped = false;

    const double gameWidth = mGameWidth;
    const double gameHeight = mGameHeight;
    if (vis.x + vis.width > gameWidth + kClipTolerance) {
        const double excess = vis.x + vis.width - gameWidth;
        mClippedVisible.width -= excess;
        mClippedViewport.width -= excess * vp.width / vis.width;
        mClipped = true;
    }
    if (vis.x < -kClipTolerance) {
        const double cut = -vis.x * vp.width / vis.width;
        mClippedVisible.x = 0.0;
        mClippedVisible.width += vis.x;
        mClippedViewport.x += cut;
        mClippedViewport.width -= cut;
        mClipped = true;
    }
    if (vis.y + vis.height > gameHeight + kClipTolerance) {
        const double excess = vis.y + vis.height - gameHeight;
        mClippedVisible.height -= excess;
        mClippedViewport.height -= excess * vp.height / vis.height;
        mClipped = true;
    }
    if (vis.y < -kClipTolerance) {
        const double cut = -vis.y * vp.height / vis.height;
        mClippedVisible.y = 0.0;
        mClippedVisible.height += vis.y;
        mClippedViewport.y += cut;
        mClippedViewport.height -= cut;
        mClipped = true;
    }
}

// Starts from the current view, so a new animation takes over smoothly from a running one.
void IZoomManager::StartZoomAnimation(float toX, float toY, float toZoom, float duration)
{
    mAnim.active = true;
    mAnim.fromX = mCenterX;
    mAnim.fromY = mCenterY;
    mAnim.fromZoom = static_cast<float>(mZoom);
    mAnim.toX = toX;
    mAnim.toY = toY;
    mAnim.toZoom = toZoom;
    mAnim.duration = duration;
    mAnim.elapsed = 0.0f;
}

void IZoomManager::AnimateZoomTo(float toZoom, float duration)
{
    StartZoomAnimation(mCenterX, mCenterY, toZoom, duration);
}

void IZoomManager::AnimatePanTo(float toX, float toY, float duration)
{
    // The target level is the level at this moment, so a pan started during a zoom animation ends
    // that zoom where it stands.
    StartZoomAnimation(toX, toY, static_cast<float>(mZoom), duration);
}

void IZoomManager::UpdateAnimation(float step)
{
    if (!mAnim.active) {
        return;
    }
    // The animation has to move a locked view too, so the lock is lifted for this step and put
    // back at the end.
    const bool wasLocked = mLocked;
    mLocked = false;
    mAnim.elapsed += step;
    // A duration of zero or less ends here at the first step, which also keeps the division below
    // from seeing zero.
    if (mAnim.duration <= mAnim.elapsed) {
        SetZoom(mAnim.toZoom);
        SetCenter(mAnim.toX, mAnim.toY);
        Update();
        mAnim = Animation();
    } else {
        const float t = mAnim.elapsed / mAnim.duration;
        // Zoom goes before centre, because the centre's limits depend on the visible size. A
        // quarter of the way from level 0 to 1 gives 0.25.
        SetZoom(mAnim.fromZoom + (mAnim.toZoom - mAnim.fromZoom) * t);
        SetCenter(mAnim.fromX + (mAnim.toX - mAnim.fromX) * t,
                  mAnim.fromY + (mAnim.toY - mAnim.fromY) * t);
        Update();
    }
    mLocked = wasLocked;
}

// The three cursor positions are computed once, with the view of this moment; a later pan or zoom
// does not refresh them.
void IZoomManager::SetCursorWindowPos(float x, float y)
{
    mCursorWindow = BrioVector2(x, y);
    mCursorGame = WindowToGame(x, y);
    mCursorGui = WindowToGui(x, y);
}

void IZoomManager::SetCursorGamePos(float x, float y)
{
    mCursorGame = BrioVector2(x, y);
    mCursorWindow = GameToWindow(x, y);
    mCursorGui = WindowToGui(mCursorWindow);
}

BrioVector2 IZoomManager::GameToWindow(float x, float y) const
{
    const ZoomRect& vis = mVisible;
    const ZoomRect& vp = mViewport;
    // With 512 units visible from x 256 in a viewport 1024 wide at 0, game x 384 maps to window x
    // 256.
    return BrioVector2(static_cast<float>((x - vis.x) / vis.width * vp.width + vp.x),
                       static_cast<float>((y - vis.y) / vis.height * vp.height + vp.y));
}

BrioVector2 IZoomManager::WindowToGame(float x, float y) const
{
    const ZoomRect& vis = mVisible;
    const ZoomRect& vp = mViewport;
    return BrioVector2(static_cast<float>((x - vp.x) / vp.width * vis.width + vis.x),
                       static_cast<float>((y - vp.y) / vp.height * vis.height + vis.y));
}

// Uses the clipped viewport, over which the whole game size is spread regardless of zoom. With
// that viewport at x 240 and 1440 wide, GUI x 512 of 1024 maps to window x 960.
BrioVector2 IZoomManager::GuiToWindow(float x, float y) const
{
    const ZoomRect& cvp = mClippedViewport;
    return BrioVector2(static_cast<float>(x / double(mGameWidth) * cvp.width + cvp.x),
                       static_cast<float>(y / double(mGameHeight) * cvp.height + cvp.y));
}

BrioVector2 IZoomManager::WindowToGui(float x, float y) const
{
    const ZoomRect& cvp = mClippedViewport;
    return BrioVector2(static_cast<float>((x - cvp.x) / cvp.width * mGameWidth),
                       static_cast<float>((y - cvp.y) / cvp.height * mGameHeight));
}

BrioVector2 IZoomManager::GameToGui(float x, float y) const
{
    return WindowToGui(GameToWindow(x, y));
}

BrioVector2 IZoomManager::GuiToGame(float x, float y) const
{
    return WindowToGame(GuiToWindow(x, y));
}

void WinZoomManager::Init()
{
    IZoomManager::Init();
}

GameSize WinZoomManager::GetGameSize() const
{
    // Only reported, not stored: clipping and the GUI conversions use the size passed to
    // SetGameSize.
    return GameSize{1024, 768};
}

ZoomAreas WinZoomManager::GetDefaultAreas() const
{
    const ZoomRect game{0.0, 0.0, 1024.0, 768.0};
    return ZoomAreas{game, game};
}

} // namespace Brio
