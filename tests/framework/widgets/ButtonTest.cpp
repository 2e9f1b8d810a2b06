/*
 * Drives button widgets through the manager's mouse and frame calls, then checks what they report,
 * which points they hit and what they draw. Listener, callbacks and hint append to one shared log,
 * so a single comparison fixes the order of events between them. Drawing is checked by clearing
 * the fixture's recording renderer, calling Draw and reading the record back. Some tests set
 * widget fields directly to reach a state without mouse input, and several tables build each case
 * on the state the previous one left.
 */
#include "WidgetFixture.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonEx.h"

#include <cstring>

using namespace Brio;
using namespace BrioTest;

namespace {

// Turns each notification into one line of text in a log it does not own, so its entries
// interleave with those of the callbacks and hints sharing that log. The log must outlive the
// listener.
class LoggingListener : public ButtonListener {
public:
    explicit LoggingListener(Log& log) : log(log) {}
    // Only the shortest press form: the longer ones forward to it.
    void ButtonPress(int id) override { log.push_back("press " + std::to_string(id)); }
    void ButtonDepress(int id, int button) override
    {
        // The button number is logged beside the id so that releases can be told apart: in the
        // tests below mouse code 1 arrives as b0 and code -1 as b1.
        log.push_back("depress " + std::to_string(id) + " b" + std::to_string(button));
    }
    void ButtonHeld(int id) override { log.push_back("held " + std::to_string(id)); }
    void ButtonMouseEnter(int id) override { log.push_back("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { log.push_back("leave " + std::to_string(id)); }
    void ButtonMouseMove(int id, int x, int y) override
    {
        log.push_back("move " + std::to_string(id) + " " + LoggingWidget::Xy(x, y));
    }
    void ButtonMouseDrag(int id, int x, int y) override
    {
        log.push_back("drag " + std::to_string(id) + " " + LoggingWidget::Xy(x, y));
    }
    Log& log;
};

// Shares the listener's log, which lets a test see that the text is set before the hint is shown
// and that hiding it comes after the leave notification.
class LoggingHint : public IHint {
public:
    explicit LoggingHint(Log& log) : log(log) {}
    void SetText(const std::string& text) override { log.push_back("hint text " + text); }
    // The cast cuts off any fraction, so 5.9 seconds would be logged as 5.
    void Show(float seconds) override { log.push_back("hint show " + std::to_string(static_cast<int>(seconds))); }
    void Hide(bool fade) override { log.push_back(std::string("hint hide") + (fade ? " fading" : "")); }
    Log& log;
};

// Returns whatever hint its public field holds at the moment of the call, so a test can swap the
// hint between entering and leaving a button.
class Screen : public IGameScreen {
public:
    std::shared_ptr<IHint> GetTooltipHint() override { return hint; }
    std::shared_ptr<IHint> hint;
};

// An image of given pixels, drawn at the stored size of its resource record when one is set.
class PixelImage : public SizedImage {
public:
    PixelImage(int width, int height, std::vector<std::uint32_t> pixels)
        : SizedImage(width, height), pixels(std::move(pixels))
    {
    }
    bool ReadPixels(int x, int y, int width, int height, std::uint32_t* out) override
    {
        // Only a read of the complete image from its origin succeeds. An image without pixels
        // fails as well, which is how a test below obtains an empty hit mask.
        if (pixels.empty() || x != 0 || y != 0 || width != mWidth || height != mHeight)
            return false;
        // The length comes from the vector, not from width times height, so the vector has to hold
        // exactly one value per pixel to match the buffer the caller sized.
        std::memcpy(out, pixels.data(), pixels.size() * sizeof(std::uint32_t));
        return true;
    }
    std::vector<std::uint32_t> pixels;
};

// Gives an image a drawn size that differs from its pixel size, with no animation, so that scaling
// from drawn to stored pixels can be tested.
class StoredSize : public ImageResourceRecord {
public:
    StoredSize(int w, int h) : w(w), h(h) {}
    int GetStoredWidth() const override { return w; }
    int GetStoredHeight() const override { return h; }
    float GetCelWidth() const override { return static_cast<float>(w); }
    float GetCelHeight() const override { return static_cast<float>(h); }
    const AnimInfo* GetAnimInfo() const override { return nullptr; }
    const std::string& GetId() const override { return id; }
    int GetAnimCel(float) const override { return 0; }
    int w, h;
    std::string id;
};

class Buttons : public WidgetTest {
protected:
    // The log is a member of the base class and therefore already constructed when the listener
    // takes its reference.
    Buttons() : listener(log) {}

    LoggingListener listener;
};

TEST_F(Buttons, AClickOnAButtonExNotifiesInOrder)
{
    Screen screen;
    screen.hint = std::make_shared<LoggingHint>(log);
    ButtonEx button(7, &listener);
    button.SetBounds(10, 10, 30, 20);
    button.SetOnMouseEnter([&] { log.push_back("cb enter"); });
    button.SetOnMouseLeave([&] { log.push_back("cb leave"); });
    button.SetOnClick([&] { log.push_back("cb click"); });
    // A left press runs this callback, then mOnPress, then the listener. The right press further
    // down logs neither an mOnPress entry nor a click.
    button.mOnLeftPress = [&] { log.push_back("cb left"); };
    button.mOnRightPress = [&] { log.push_back("cb right"); };
    button.mOnPress = [&](Widget&) { log.push_back("on press"); };
    button.SetOverCursor(5);
    button.SetGame(&screen);
    button.SetHintText("HINT_ID");
    manager->AddWidget(&button);

    // Listeners receive coordinates local to the widget: 15 minus the button's origin of 10 gives
    // the 5,5 in the log.
    manager->MouseMove(15, 15);
    EXPECT_EQ(app->GetCursor(), 5);
    manager->MouseDown(15, 15, 1);
    // Each frame spent pressed and hovered adds one held entry, so two frames give two.
    manager->UpdateFrame();
    manager->UpdateFrame();
    manager->MouseUp(15, 15, 1);
    manager->MouseMove(100, 100);
    EXPECT_EQ(log, (Log{"cb enter", "enter 7", "hint text HINT_ID", "hint show 5", "move 7 5,5", "cb left", "on press",
                        "press 7", "held 7", "held 7", "cb click", "depress 7 b0", "cb leave", "leave 7",
                        "hint hide"}));
    EXPECT_EQ(app->GetCursor(), 0);

    log.clear();
    manager->MouseMove(15, 15);
    screen.hint = std::make_shared<LoggingHint>(log);  // the screen's hint changed meanwhile
    manager->MouseDown(15, 15, -1);
    manager->MouseUp(15, 15, -1);
    manager->MouseMove(100, 100);
    EXPECT_EQ(log, (Log{"cb enter", "enter 7", "hint text HINT_ID", "hint show 5", "move 7 5,5", "cb right",
                        "press 7", "depress 7 b1", "cb leave", "leave 7"}))
        << "a hint that is no longer the screen's is left alone";
}

TEST_F(Buttons, ReleasingOffAButtonExClicksWithoutADepress)
{
    ButtonEx button(3, &listener);
    button.SetBounds(0, 0, 20, 20);
    button.SetOnClick([&] { log.push_back("cb click"); });
    manager->AddWidget(&button);
    manager->MouseDown(5, 5, 1);
    // The pressed button keeps receiving the mouse outside its bounds: the move arrives as a drag
    // to 50,50, logged before the leave.
    manager->MouseMove(50, 50);
    manager->UpdateFrame();  // held only while the mouse is over it
    // The click callback still runs for this release, but the listener hears no depress because
    // the mouse is no longer over the button.
    manager->MouseUp(50, 50, 1);
    EXPECT_EQ(log, (Log{"enter 3", "move 3 5,5", "press 3", "drag 3 50,50", "leave 3", "cb click"}));
}

TEST_F(Buttons, TheOverCursorIsRestoredOnLeaveAndTheHandCursorFollowsTheFlag)
{
    ButtonEx withCursor(1, &listener);
    withCursor.SetBounds(0, 0, 20, 20);
    withCursor.SetHandCursor(true);
    withCursor.SetOverCursor(6);
    EXPECT_FALSE(withCursor.GetHandCursor()) << "custom cursors are on: the button's own cursor wins";
    ButtonWidget hand(2, &listener);
    hand.SetBounds(50, 0, 20, 20);
    hand.SetHandCursor(true);
    manager->AddWidget(&withCursor);
    manager->AddWidget(&hand);

    // Entering the first button saves cursor 4 and shows 6. Leaving puts back the saved 4, not the
    // 9 set in between, and the second button's hand replaces it within the same move, so the test
    // can only observe 1.
    app->SetCursor(4);
    manager->MouseMove(5, 5);
    EXPECT_EQ(app->GetCursor(), 6);
    app->SetCursor(9);  // changed by something else meanwhile
    manager->MouseMove(55, 5);
    EXPECT_EQ(app->GetCursor(), 1) << "the saved cursor came back, then the hand";
    manager->MouseMove(100, 100);
    EXPECT_EQ(app->GetCursor(), 0);
    // Negative cursors collapse to the single value -1, so -3 is not read back as given.
    withCursor.SetOverCursor(-3);
    EXPECT_EQ(withCursor.GetOverCursor(), -1);
}

TEST_F(Buttons, HitRectangleIncludesItsRightAndBottomEdges)
{
    ButtonWidget button(1, &listener);
    button.Resize(0, 0, 20, 20);
    // The edges are inclusive: x runs from 2 to 2 + 10 = 12 and y from 3 to 3 + 5 = 8, so (12, 8)
    // hits while 13 and 9 miss.
    button.SetHitRect(Rect(2, 3, 10, 5));
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{2, 3, true}, {12, 8, true}, {7, 5, true}, {1, 3, false}, {13, 3, false}, {2, 9, false}, {2, 2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(button.IsPointVisible(c.x, c.y), c.hit) << c.x << "," << c.y;
    ButtonWidget unset(2, &listener);
    EXPECT_FALSE(unset.IsPointVisible(1, 1)) << "without a hit rectangle only (0, 0) hits";
}

TEST_F(Buttons, HitMaskSamplesAlphaAboveTheThresholdAtTheDrawnSize)
{
    // Two pixels of alpha 150 and 151, drawn twice as large.
    PixelImage image(2, 1, {0x96FFFFFFu, 0x97000000u});
    // Each stored pixel covers two drawn columns. Drawn x = 1 maps to 1 * 2 / 4 = 0.5, column 0
    // with alpha 150, a miss; x = 2 maps to column 1 with alpha 151, a hit. Drawn x = 4 and y = 2
    // already lie outside.
    StoredSize drawn(4, 2);
    image.SetResourceRecord(&drawn);
    ButtonWidget button(1, &listener);
    button.SetImages(&image, nullptr, nullptr);
    button.SetBounds(0, 0, 4, 2);
    button.SetUseHitMask(true);
    ASSERT_TRUE(button.GetUseHitMask());
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{0, 0, false}, {1, 1, false}, {2, 0, true}, {3, 1, true}, {4, 0, false}, {0, 2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(button.IsPointVisible(c.x, c.y), c.hit) << c.x << "," << c.y;

    PixelImage noPixels(2, 1, {});
    button.SetHitMaskImage(&noPixels);
    EXPECT_FALSE(button.IsPointVisible(3, 1)) << "an empty mask misses everywhere";
    // With the mask switched off the plain bounds decide again, and (3, 1) lies inside 4 by 2.
    button.SetUseHitMask(false);
    EXPECT_TRUE(button.IsPointVisible(3, 1));

    ButtonHitMask mask;
    mask.BuildFromImage(&image);
    // Set after BuildFromImage so that the build cannot overwrite the zero.
    mask.mDrawnWidth = 0.0f;
    EXPECT_FALSE(mask.HitTest(0, 0, 0)) << "drawn at no size: nothing to divide by";
    // -0.5 maps to -0.25, which truncates to column 0, while -4 maps to column -2 and misses. With
    // 0 as the last argument that column hits, although its alpha of 150 missed through the
    // button. 1e30 does not fit an int, so it has to be rejected before any conversion.
    mask.mDrawnWidth = 4.0f;
    EXPECT_TRUE(mask.HitTest(-0.5f, 0, 0)) << "truncation keeps a point just left of the mask in its first column";
    EXPECT_FALSE(mask.HitTest(-4.0f, 0, 0));
    EXPECT_FALSE(mask.HitTest(1e30f, 0, 0));
}

TEST_F(Buttons, OverHighlightFadesInWhileHoveredAndOutAfterLeaving)
{
    SizedImage normal(20, 20);
    SizedImage over(20, 20);
    ButtonWidget button(1, &listener);
    button.SetImages(&normal, &over, nullptr);
    button.SetBounds(0, 0, 20, 20);
    // A quarter is exact in binary, so the steps can be compared with == and reach exactly 1 and
    // 0.
    button.mOverAlphaFadeInSpeed = 0.25;
    button.mOverAlphaSpeed = 0.25;
    manager->AddWidget(&button);

    std::vector<double> alphas;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            manager->UpdateFrame();
            alphas.push_back(button.GetOverAlpha());
        }
    };
    manager->MouseMove(5, 5);
    frames(5);
    // Leaving does not change the highlight by itself; only the frames that follow lower it. The
    // extra fifth frame in each direction shows that it stops at its limit.
    manager->MouseMove(50, 50);
    EXPECT_EQ(button.GetOverAlpha(), 1.0);
    frames(5);
    EXPECT_EQ(alphas, (std::vector<double>{0.25, 0.5, 0.75, 1, 1, 0.75, 0.5, 0.25, 0, 0}));

    // After two frames the highlight stands at 0.5, so the 0 seen below, with no frame in between,
    // is a real drop.
    button.mOverAlphaSpeed = 0;
    manager->MouseMove(5, 5);
    frames(2);
    manager->MouseMove(50, 50);
    EXPECT_EQ(button.GetOverAlpha(), 0.0) << "without a fade-out step the highlight goes at once";
}

TEST_F(Buttons, ADisabledButtonShowsItsDisabledImageAndIsNeverHit)
{
    SizedImage normal(20, 20);
    SizedImage disabled(20, 20);
    ButtonWidget button(1, &listener);
    button.SetImages(&normal, nullptr, nullptr);
    button.mDisabledImage = &disabled;
    button.SetBounds(30, 40, 20, 20);
    manager->AddWidget(&button);
    button.SetDisabled(true);
    renderer->ClearLog();
    Graphics g;
    button.Draw(g);
    ASSERT_EQ(renderer->draws.size(), 1u);
    EXPECT_EQ(renderer->draws[0].image, &disabled);
    // The point lies inside the bounds of 30..50 by 40..60, so only the disabled state can explain
    // the miss.
    EXPECT_EQ(manager->GetWidgetAt(35, 45, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager->GetAnyWidgetAt(35, 45, nullptr, nullptr), nullptr);
}

TEST_F(Buttons, StateImagesAreDrawnCentredRotatedAndScaledAtTheWidgetsPlace)
{
    SizedImage normal(10, 6);
    SizedImage over(10, 6);
    SizedImage down(10, 6);
    ButtonWidget button(1, &listener);
    button.SetBounds(30, 40, 10, 6);
    button.SetTransform(MakeScaleTransform(2.0f, 2.0f));
    button.SetImages(&normal, &over, nullptr);
    button.mIsOver = true;

    // The cases are cumulative: each setUp changes the state left by the one before, so their
    // order matters. The centre is 30 + 10 / 2 = 35 and 40 + 6 / 2 = 43, and the scale of 2 does
    // not move it. In the last case a highlight of 0.5 gives alpha 127.5, cut to 0x7F.
    const struct {
        const char* what;
        std::function<void()> setUp;
        Image* image;
        float x, y;  // the image's centre
        std::uint32_t color;
    } cases[] = {
        {"hovered", [] {}, &over, 35, 43, 0xFFFFFFFF},
        {"pressed without a down image: the over image one pixel in", [&] { button.mIsDown = true; }, &over, 36, 44,
         0xFFFFFFFF},
        {"pressed", [&] { button.mDownImage = &down; }, &down, 35, 43, 0xFFFFFFFF},
        {"inverted: the pressed look swaps", [&] { button.mInverted = true; }, &over, 35, 43, 0xFFFFFFFF},
        {"fading out: the over image tinted by the highlight", [&] {
             button.mInverted = false;
             button.mIsDown = false;
             button.mIsOver = false;
             button.mOverAlpha = 0.5;
         }, &over, 35, 43, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        c.setUp();
        renderer->ClearLog();
        Graphics g;
        g.SetTranslation(100, 100);  // not used for the image
        g.SetColor(Color::Rose);
        button.Draw(g);
        ASSERT_FALSE(renderer->draws.empty()) << c.what;
        // The state image is the last one drawn, since a partial fade puts another image beneath
        // it.
        const auto& d = renderer->draws.back();
        EXPECT_EQ(d.image, c.image) << c.what;
        EXPECT_EQ(d.matrix.m20, c.x) << c.what;
        EXPECT_EQ(d.matrix.m21, c.y) << c.what;
        EXPECT_EQ(d.matrix.m00, 2.0f) << c.what;
        EXPECT_EQ(d.params.mColor, c.color) << c.what;
        // Draw has to leave the caller's translation and colour as it found them.
        EXPECT_EQ(g.GetTranslateX(), 100.0f);
        EXPECT_EQ(g.GetColor(), Color::Rose) << c.what;
    }
    // Reads the draws left over from the last case, the fade.
    EXPECT_EQ(renderer->draws.front().image, &normal) << "a partial fade draws the normal image under the over one";
}

TEST_F(Buttons, WithoutImagesAButtonIsABevelledBox)
{
    ButtonWidget button(1, &listener);
    button.SetBounds(0, 0, 20, 10);
    // Fills are logged as centre, then size: "9.5,0.5 19x1" covers x 0..19 and y 0..1. Pressing
    // swaps the white and black edges and moves the grey inner line from the bottom and right to
    // the top and left.
    const struct {
        bool pressed;
        Log fills;
    } cases[] = {
        {false,
         {"fillT 10,5 20x10 ffd4d4d4", "fillT 9.5,0.5 19x1 ffffffff", "fillT 0.5,4.5 1x9 ffffffff",
          "fillT 10,9.5 20x1 ff000000", "fillT 19.5,5 1x10 ff000000", "fillT 10,8.5 18x1 ff848484",
          "fillT 18.5,5 1x8 ff848484"}},
        {true,
         {"fillT 10,5 20x10 ffd4d4d4", "fillT 9.5,0.5 19x1 ff000000", "fillT 0.5,4.5 1x9 ff000000",
          "fillT 10,9.5 20x1 ffffffff", "fillT 19.5,5 1x10 ffffffff", "fillT 9.5,1.5 17x1 ff848484",
          "fillT 1.5,4.5 1x7 ff848484"}},
    };
    for (const auto& c : cases) {
        // The pressed look needs both flags: held down and hovered.
        button.mIsDown = c.pressed;
        button.mIsOver = c.pressed;
        renderer->ClearLog();
        Graphics g;
        button.Draw(g);
        EXPECT_EQ(renderer->DrawLog(), c.fills) << (c.pressed ? "pressed" : "raised");
    }
    button.mFrameNoDraw = true;
    renderer->ClearLog();
    Graphics g;
    button.Draw(g);
    EXPECT_TRUE(renderer->DrawLog().empty()) << "frameless and without a label: nothing";
}

} // namespace
