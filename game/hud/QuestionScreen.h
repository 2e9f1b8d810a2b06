#pragma once
// The HUD's help dialog: a fading overlay of the screen, kept by the screen's screens manager
// under "Question", that shows one of two help pages (scenes centred on their origin). It grows
// out of the HUD's question button in the lower-left corner to full size at the screen's centre
// while it fades in, switches pages with a button below the page, and shrinks back when the
// player clicks anywhere else.

#include "game/screens/ScreenOverlays.h"

#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

namespace Brio {
class Graphics;
class Scene;
class TMenuWidget;
class Widget;
} // namespace Brio

class cQuestionScreen : public Brio::cFadingScreen {
public:
    static constexpr float kMinScale = 0.01f;
    // Scale per second of the grow and the shrink: about half a second each.
    static constexpr float kScaleSpeed = 2.0f;
    // The page is drawn at (kX + kDX s, kY - kDY s) for the scale s: centred at full size, next
    // to the question button at the smallest.
    static constexpr float kX = 160.0f;
    static constexpr float kDX = 352.0f;
    static constexpr float kY = 730.0f;
    static constexpr float kDY = 346.0f;

    cQuestionScreen();
    ~cQuestionScreen() override;

    // When hidden: the page starts growing from the smallest scale. Always: the auto-close
    // timer starts again. Then the fade-in.
    void Show() override;
    // When shown: the page shrinks from full size (once: a second hide while it shrinks leaves
    // it shrinking), then the fade-out.
    void Hide() override;
    // The close area over the whole screen (a press hides the dialog) and the page button
    // (a click flips the pages; it takes the mouse only while page 1 exists); then hidden and
    // transparent. The pages stay.
    void Build() override;
    // The current page at its scale, while shown.
    void Draw(Brio::Graphics& g) override;
    // The fade, the auto-close timer, the scale, then the current page takes white with the
    // dialog's alpha.
    void Update(float dt) override;

    void TogglePage();

    // Page 0 or 1 (others clamped); the page button takes the mouse exactly while page 1
    // exists. Emptying page 1 turns back to page 0.
    void SetPage(int page, const boost::shared_ptr<Brio::Scene>& scene);
    const boost::shared_ptr<Brio::Scene>& GetPage(int page) const;
    int GetCurrentPage() const { return mCurrentPage; }
    float GetScale() const { return mScale; }
    float GetScaleSpeed() const { return mScaleSpeed; }
    // Where the page's origin is drawn.
    float GetPageX() const { return kX + kDX * mScale; }
    float GetPageY() const { return kY - kDY * mScale; }
    std::int32_t GetPageColor() const { return mPageColor; }
    const std::shared_ptr<Brio::ButtonEx>& GetCloseArea() const { return mCloseArea; }
    const std::shared_ptr<Brio::ButtonEx>& GetPageButton() const { return mPageButton; }

    void SetOwnerHud(Brio::TMenuWidget* hud) { mOwnerHud = hud; }
    Brio::TMenuWidget* GetOwnerHud() const { return mOwnerHud; }

private:
    Brio::TMenuWidget* mOwnerHud = nullptr;
    boost::shared_ptr<Brio::Scene> mPages[2];
    std::shared_ptr<Brio::ButtonEx> mPageButton;
    std::shared_ptr<Brio::ButtonEx> mCloseArea;
    float mScale = 1.0f;
    float mScaleSpeed = 0.0f;
    float mAutoCloseTimer = -1.0f;
    float mAutoCloseDuration = 10000.0f;
    std::int32_t mPageColor = -1;
    int mCurrentPage = 0;
};
