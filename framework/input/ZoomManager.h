#pragma once
// The zoom manager: the zoomed view of the game screen.

#include "framework/graphics/BrioMath.h"

namespace Brio {

// A rectangle of the zoom manager: top-left corner and size.
struct ZoomRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// What a screen shows of the game area: at zoom level 0 the full area (which also bounds
// panning), at level 1 a view of the zoomed-in area's size.
struct ZoomAreas {
    ZoomRect zoomedIn;
    ZoomRect full;
};

struct GameSize {
    int width = 0;
    int height = 0;
};

// Decides which part of the game area is visible (zoom level and centre) and where it is shown
// in the window (the letterboxed viewport), and converts points between window pixels, game
// coordinates (the zoomed, panned view) and GUI coordinates (the unzoomed game layout).
class IZoomManager {
public:
    enum class FitMode { Expand, Crop };

    virtual ~IZoomManager() = default;
    virtual void Init();
    virtual void Shutdown() {}
    virtual GameSize GetGameSize() const;
    virtual ZoomAreas GetDefaultAreas() const;

    void SetGameSize(int width, int height);
    // Takes effect at the next Update.
    void SetWindowSize(int width, int height, bool expand);
    void SetAreas(const ZoomAreas& areas);
    void Update();

    void SetZoom(double level);
    double GetZoom() const { return mZoom; }
    void SetCenter(float x, float y);
    BrioVector2 GetCenter() const { return BrioVector2(mCenterX, mCenterY); }
    void CenterOnGame();

    // While locked, SetZoom and SetCenter do nothing (a running animation still finishes).
    void Lock() { mLocked = true; }
    void Unlock() { mLocked = false; }
    bool IsLocked() const { return mLocked; }

    void StartZoomAnimation(float toX, float toY, float toZoom, float duration);
    void AnimateZoomTo(float toZoom, float duration);
    void AnimatePanTo(float toX, float toY, float duration);
    void UpdateAnimation(float step);
    bool IsAnimating() const { return mAnim.active; }

    // The visible area cut to the game area, and the part of the viewport that shows it.
    const ZoomRect& GetVisibleArea() const { return mClippedVisible; }
    const ZoomRect& GetViewport() const { return mClippedViewport; }
    // The same before the cut; the GUI layer is drawn into the unclipped viewport.
    const ZoomRect& GetUnclippedVisibleArea() const { return mVisible; }
    const ZoomRect& GetUnclippedViewport() const { return mViewport; }
    bool IsClipped() const { return mClipped; }

    void SetCursorWindowPos(float x, float y);
    void SetCursorGamePos(float x, float y);
    BrioVector2 GetCursorWindowPos() const { return mCursorWindow; }
    BrioVector2 GetCursorGamePos() const { return mCursorGame; }
    BrioVector2 GetCursorGuiPos() const { return mCursorGui; }

    BrioVector2 GameToWindow(float x, float y) const;
    BrioVector2 WindowToGame(float x, float y) const;
    BrioVector2 GuiToWindow(float x, float y) const;
    BrioVector2 WindowToGui(float x, float y) const;
    BrioVector2 GameToGui(float x, float y) const;
    BrioVector2 GuiToGame(float x, float y) const;
    BrioVector2 GameToWindow(const BrioVector2& p) const { return GameToWindow(p.x, p.y); }
    BrioVector2 WindowToGame(const BrioVector2& p) const { return WindowToGame(p.x, p.y); }
    BrioVector2 GuiToWindow(const BrioVector2& p) const { return GuiToWindow(p.x, p.y); }
    BrioVector2 WindowToGui(const BrioVector2& p) const { return WindowToGui(p.x, p.y); }
    BrioVector2 GameToGui(const BrioVector2& p) const { return GameToGui(p.x, p.y); }
    BrioVector2 GuiToGame(const BrioVector2& p) const { return GuiToGame(p.x, p.y); }

    // Replace a scene transform's position by its conversion.
    template <class Transform> void ClipGuiToGame(Transform& transform) const
    {
        const BrioVector2 p = transform.GetPosition();
        transform.SetPosition(GuiToGame(p));
    }
    template <class Transform> void ClipGameToGui(Transform& transform) const
    {
        const BrioVector2 p = transform.GetPosition();
        transform.SetPosition(GameToGui(p));
    }

    // Grows (Expand) or cuts (Crop) the rectangle about its centre to the target aspect
    // (width / height); within 0.01 of it the rectangle stays as it is.
    static void FitToAspect(ZoomRect& rect, float aspect, FitMode mode);

private:
    void UpdateVisibleArea();
    void UpdateViewport();
    void ClipToGameArea();

    struct Animation {
        bool active = false;
        float fromX = 0.0f;
        float fromY = 0.0f;
        float toX = 0.0f;
        float toY = 0.0f;
        float fromZoom = 0.0f;
        float toZoom = 0.0f;
        float duration = 0.0f;
        float elapsed = 0.0f;
    };

    int mGameWidth = -1;
    int mGameHeight = -1;
    int mWindowWidth = -1;
    int mWindowHeight = -1;
    bool mWindowSizeChanged = true;
    bool mExpand = false;
    float mMinX = 0.0f;
    float mMinY = 0.0f;
    float mMaxX = 0.0f;
    float mMaxY = 0.0f;
    float mCenterX = 0.0f;
    float mCenterY = 0.0f;
    double mZoom = 1.0;
    ZoomRect mZoomOutSize{0.0, 0.0, -1.0, -1.0};
    ZoomRect mZoomInSize{0.0, 0.0, -1.0, -1.0};
    ZoomRect mVisible{0.0, 0.0, -1.0, -1.0};
    ZoomRect mClippedVisible{0.0, 0.0, -1.0, -1.0};
    ZoomRect mViewport{0.0, 0.0, -1.0, -1.0};
    bool mClipped = false;
    ZoomRect mClippedViewport{0.0, 0.0, -1.0, -1.0};
    BrioVector2 mCursorWindow;
    BrioVector2 mCursorGame;
    BrioVector2 mCursorGui;
    bool mLocked = false;
    ZoomAreas mAreas;
    Animation mAnim;
};

// The zoom manager of this program: a 1024x768 game area.
class WinZoomManager : public IZoomManager {
public:
    void Init() override;
    GameSize GetGameSize() const override;
    ZoomAreas GetDefaultAreas() const override;
};

} // namespace Brio
