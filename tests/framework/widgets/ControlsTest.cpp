/*
 * Exercises sliders, check boxes and scroll bars with mouse and frame input, comparing their
 * values, notifications and recorded drawing with worked-out results. One listener object serves
 * the three kinds of control and appends to a log shared with the fixture. The slider and scroll
 * bar fixtures create a control of known size and add it to the manager, so the pixel positions in
 * their tests follow from those sizes. Drawing tests clear the renderer first and compare its log
 * entry by entry, which also fixes the painting order.
 */
#include "WidgetFixture.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/Slider.h"

#include <cmath>
#include <sstream>

using namespace Brio;
using namespace BrioTest;

namespace {

// Stream output drops trailing zeros and keeps six significant digits, so 16.0 becomes "16" and
// 0.75 stays "0.75". std::to_string would print "0.750000" and break the expected logs.
std::string Num(double v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

// The prefix of each entry names the notification, so events of different controls stay
// distinguishable in one log. The log is held by reference and must outlive this object.
class Listeners : public SliderListener, public CheckboxListener, public ScrollListener {
public:
    explicit Listeners(Log& log) : log(log) {}
    void SliderVal(int id, double value, double scaled) override
    {
        log.push_back("val " + std::to_string(id) + " " + Num(value) + " " + Num(scaled));
    }
    void SliderReleased(int id) override { log.push_back("released " + std::to_string(id)); }
    void CheckboxChecked(int id, bool checked) override
    {
        log.push_back("checked " + std::to_string(id) + " " + (checked ? "on" : "off"));
    }
    void ScrollPosition(int id, double value) override
    {
        log.push_back("scroll " + std::to_string(id) + " " + Num(value));
    }
    Log& log;
};

// Ascent 10; records each string with where and in which colour it was drawn.
class LabelFont : public Font {
public:
    LabelFont() { mAscent = 10; }
    bool Load(const std::string&) override { return false; }
    // A fixed 8 units per character makes centring predictable: "85" is 16 wide and starts 8 left
    // of the middle.
    float StringWidth(const std::wstring& text) const override { return 8.0f * static_cast<float>(text.size()); }
    void DrawString(Graphics&, float x, float y, const BrioTransform2D&, const std::wstring& text,
                    const Color& color) override
    {
        // Narrows each wide character to a char, which is enough for the digits these tests draw.
        drawn.push_back(std::string(text.begin(), text.end()) + " at " + Num(x) + "," + Num(y) + " " +
                        RecordingRenderer::Hex(color.ToInt()));
    }
    Log drawn;
};

class Controls : public WidgetTest {
protected:
    Controls() : listeners(log) {}
    Listeners listeners;
};

// --- slider -------------------------------------------------------------------------------------

class SliderControl : public Controls {
protected:
    // The thumb is declared before the slider and so exists before its address is used. A 20 pixel
    // thumb on a 200 pixel track leaves 180 pixels of travel, the divisor in the drag tests.
    SliderControl() : thumb(20, 10), slider(nullptr, &thumb, 3, &listeners)
    {
        slider.Resize(0, 0, 200, 20);
        manager->AddWidget(&slider);
    }
    // Presses and releases at the same spot without a move, so the value can only come from the
    // press itself.
    void Click(int x, int code = 1)
    {
        manager->MouseDown(x, 5, code);
        manager->MouseUp(x, 5, code);
    }

    SizedImage thumb;
    Slider slider;
};

// A press beside the thumb takes the position over the full width, 150 / 200 = 0.75, without
// allowing for the thumb's size. The new value is reported once, just before the release
// notification.
TEST_F(SliderControl, PressingTheTrackJumpsThereAndTheReleaseReportsIt)
{
    Click(150);
    EXPECT_EQ(slider.GetValue(), 0.75);
    EXPECT_FALSE(slider.IsDragging());
    Click(50, -1);  // any button
    EXPECT_EQ(slider.GetValue(), 0.25);
    EXPECT_EQ(log, (Log{"val 3 0.75 0.75", "released 3", "val 3 0.25 0.25", "released 3"}));
}

TEST_F(SliderControl, DraggingTheThumbClampsAndReportsOnlyChanges)
{
    slider.SetRange(10, 20);
    // 0.75 of the 180 pixels of travel puts the thumb's left edge at 135, so the press at 140
    // grabs it 5 pixels in. Moving to 113 gives (113 - 5) / 180 = 0.6, scaled to 16.
    slider.SetValue(0.75);  // thumb at 135..155
    manager->MouseDown(140, 5, 1);
    ASSERT_TRUE(slider.IsDragging());
    EXPECT_EQ(app->GetCursor(), 2);
    // 185 reaches exactly 1 and 190 would go beyond it, so the second of the two logs nothing; the
    // same holds for -50 and -60 at the lower end. The second "val 3 0 10" comes from the release,
    // which reports the value again even when it has not changed.
    for (int x : {113, 185, 190, -50, -60})
        manager->MouseMove(x, 5);
    manager->MouseUp(-60, 5, 1);
    EXPECT_EQ(log, (Log{"val 3 0.6 16", "val 3 1 20", "val 3 0 10", "val 3 0 10", "released 3"}));
    EXPECT_FALSE(slider.IsDragging());
    EXPECT_EQ(app->GetCursor(), 0);
}

TEST_F(SliderControl, GeometryFollowsTheTrackScaleAndTheOrientation)
{
    // With a scale of 0.5 the usable track is 100 pixels after a margin of 50: a click at 100
    // gives (100 - 50) / 100 = 0.5, and one at 10 gives -0.4, clamped to 0. Each start value keeps
    // the thumb away from the click, because a press on the thumb would start a drag instead of a
    // jump.
    const struct {
        const char* what;
        bool horizontal;
        float scale;
        double value;
        int width, height;
        int clickX, clickY;
        double after;
    } cases[] = {
        {"full track", true, 1.0f, 0.0, 200, 20, 100, 5, 0.5},
        {"half track: the margin is a quarter of the width", true, 0.5f, 0.0, 200, 20, 100, 5, 0.5},
        {"before the margin clamps to 0", true, 0.5f, 0.5, 200, 20, 10, 5, 0.0},
        {"vertical: the position is taken along y over the height", false, 1.0f, 0.0, 20, 200, 5, 150, 0.75},
    };
    for (const auto& c : cases) {
        slider.mHorizontal = c.horizontal;
        slider.SetTrackScale(c.scale);
        slider.Resize(0, 0, c.width, c.height);
        slider.SetValue(c.value);
        manager->MouseDown(c.clickX, c.clickY, 1);
        EXPECT_FALSE(slider.IsDragging()) << c.what;
        manager->MouseUp(c.clickX, c.clickY, 1);
        EXPECT_EQ(slider.GetValue(), c.after) << c.what;
    }
}

TEST_F(SliderControl, ScaledValuesAndEmptyRangesNeverDivideByZero)
{
    slider.SetRange(10, 20);
    slider.SetScaledValue(12);
    EXPECT_DOUBLE_EQ(slider.GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(slider.GetScaledValue(), 12);
    // (50 - 10) / 10 is 4, clamped to 1.
    slider.SetScaledValue(50);
    EXPECT_EQ(slider.GetValue(), 1.0);
    // A range of no width would divide 2 by 0, so the value becomes 0 instead.
    slider.SetRange(5, 5);
    slider.SetScaledValue(7);
    EXPECT_EQ(slider.GetValue(), 0.0);
    // NaN fails every ordered comparison, so a plain clamp by comparisons could let it through.
    slider.SetValue(std::nan(""));
    EXPECT_EQ(slider.GetValue(), 0.0);

    // The travel is 200 - 200 = 0 pixels. The press still lands on the thumb and starts a drag,
    // but the move by 40 pixels has nothing to be divided by and leaves the value at 0.
    SizedImage longThumb(200, 10);  // as long as the track: nowhere to go
    slider.mThumbImage = &longThumb;
    manager->MouseDown(50, 5, 1);
    ASSERT_TRUE(slider.IsDragging());
    manager->MouseMove(90, 5);
    EXPECT_EQ(slider.GetValue(), 0.0);
    manager->MouseUp(90, 5, 1);
}

TEST_F(SliderControl, TheValueLabelShowsTheScaledValueAsAWholeNumberInTheMiddle)
{
    LabelFont font;
    slider.SetRange(0, 100);
    Graphics g;
    // The label is rounded to the nearest whole number, not truncated: 0.29 * 100 comes out
    // slightly below 29 in double arithmetic and would otherwise print as 28.
    const struct {
        double value;
        const char* label;
    } cases[] = {{0.0, "0"}, {1.0, "100"}, {0.85f, "85"}, {0.854, "85"}, {0.856, "86"}, {0.29, "29"}};
    slider.SetValueLabel(&font);
    for (const auto& c : cases) {
        font.drawn.clear();
        slider.SetValue(c.value);
        slider.Draw(g);
        // Centred on x = 100, the baseline at (20 + 10) / 2.
        const float x = 100.0f - 4.0f * static_cast<float>(std::string(c.label).size());
        EXPECT_EQ(font.drawn, Log{std::string(c.label) + " at " + Num(x) + ",15 ffffffff"}) << c.value;
    }
    // A null font switches the label off again.
    slider.SetValueLabel(nullptr);
    font.drawn.clear();
    slider.Draw(g);
    EXPECT_TRUE(font.drawn.empty());
}

TEST_F(SliderControl, TheTrackIsDrawnFromItsThreeColumns)
{
    // Three columns of 10 pixels: the left cap at 0, the middle repeated eight times from 10 to
    // 80, and the right cap at 90. Vertically it is centred at (20 - 8) / 2 = 6.
    SizedImage track(30, 8);
    slider.mTrackImage = &track;
    slider.Resize(0, 0, 100, 20);
    slider.SetValue(0.5);
    slider.mDrawOutline = true;
    renderer->ClearLog();
    Graphics g;
    slider.Draw(g);
    Log expected = {"image 0,6 mask 47"};
    for (int x = 10; x <= 80; x += 10)
        expected.push_back("image " + std::to_string(x) + ",6 mask 47");
    expected.push_back("image 90,6 mask 47");
    expected.push_back("image 40,5 mask 4");  // the thumb at (100 - 20) x 0.5
    expected.push_back("rect 0,0 99x19 ffffffff");
    EXPECT_EQ(renderer->DrawLog(), expected);
    const auto& draws = renderer->draws;
    // Checked before indexing: one left cap, eight middles, one right cap, the thumb and the
    // outline make 12.
    ASSERT_EQ(draws.size(), 12u);
    EXPECT_EQ(draws[0].params.mSource.mX, 0.0f);
    EXPECT_EQ(draws[1].params.mSource.mX, 10.0f);
    // The middle tiles are clipped to the space between the caps, 100 - 2 * 10 = 80 pixels.
    EXPECT_EQ(draws[1].clip.mX, 10.0f);
    EXPECT_EQ(draws[1].clip.mWidth, 80.0f);
    EXPECT_EQ(draws[9].params.mSource.mX, 20.0f);
    EXPECT_EQ(draws[9].clip.mWidth, 1024.0f) << "the caps are not clipped";

    // 2 / 3 is 0 in whole pixels, and tiling by a step of 0 would never advance, so the track is
    // left out.
    SizedImage narrow(2, 8);  // columns of no width
    slider.mTrackImage = &narrow;
    renderer->ClearLog();
    slider.Draw(g);
    EXPECT_EQ(renderer->draws.size(), 2u) << "only the thumb and the outline";
}

// --- check box ----------------------------------------------------------------------------------

TEST_F(Controls, ACheckBoxTogglesOnAnyButton)
{
    Checkbox box(nullptr, nullptr, 8, &listeners);
    box.Resize(0, 0, 10, 10);
    EXPECT_TRUE(box.GetHandCursor());
    manager->AddWidget(&box);
    for (int code : {1, -1, 3}) {
        manager->MouseDown(5, 5, code);
        manager->MouseUp(5, 5, code);
    }
    // The second argument decides whether the listener is told. The silent change to off leaves no
    // entry, which is why the log ends with two "on" entries in a row.
    box.SetChecked(false, false);
    box.SetChecked(true, true);
    EXPECT_EQ(log, (Log{"checked 8 on", "checked 8 off", "checked 8 on", "checked 8 on"}));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(app->GetCursor(), 1) << "the hand while over it";
}

TEST_F(Controls, ACheckBoxDrawsItsImageItsRectangleOrABox)
{
    SizedImage unchecked(10, 10);
    SizedImage checked(10, 10);
    Checkbox box(&unchecked, &checked, 1, nullptr);
    box.Resize(0, 0, 10, 8);
    // Each setUp works on the state left by the previous case. The box is still checked when the
    // rectangles are set and when the images are removed, so those cases show the checked look. A
    // null image in the table means no image draw is expected.
    const struct {
        const char* what;
        std::function<void()> setUp;
        Log drawn;
        Image* image;
    } cases[] = {
        {"the unchecked image", [] {}, {"image 0,0 mask 4"}, &unchecked},
        {"the checked image", [&] { box.SetChecked(true, true); }, {"image 0,0 mask 4"}, &checked},
        {"the checked rectangle of the unchecked image", [&] {
             box.mUncheckedRect = Rect(0, 0, 5, 5);
             box.mCheckedRect = Rect(5, 0, 5, 5);
         }, {"image 0,0 mask 47"}, &unchecked},
        {"a box with a cross", [&] {
             box.mUncheckedImage = nullptr;
             box.mCheckedImage = nullptr;
         },
         {"fillT 5,4 10x8 ffffffff", "fillT 5,4 8x6 ff505050", "line 1,1 8,6 ffffff00", "line 9,1 1,6 ffffff00"},
         nullptr},
        {"an empty box", [&] { box.SetChecked(false, false); }, {"fillT 5,4 10x8 ffffffff", "fillT 5,4 8x6 ff505050"},
         nullptr},
        {"one image alone: nothing", [&] { box.mCheckedImage = &checked; }, {}, nullptr},
    };
    for (const auto& c : cases) {
        c.setUp();
        renderer->ClearLog();
        Graphics g;
        box.Draw(g);
        EXPECT_EQ(renderer->DrawLog(), c.drawn) << c.what;
        if (c.image) {
            ASSERT_FALSE(renderer->draws.empty());
            EXPECT_EQ(renderer->draws[0].image, c.image) << c.what;
        }
    }
    EXPECT_EQ(renderer->draws.size(), 0u);
    // With both images present again, the checked rectangle set in the table above still applies,
    // so the source starts at x = 5.
    box.mUncheckedImage = &unchecked;
    box.mUncheckedRect = Rect(0, 0, 5, 5);
    box.SetChecked(true, false);
    renderer->ClearLog();
    Graphics g;
    box.Draw(g);
    ASSERT_EQ(renderer->draws.size(), 1u);
    EXPECT_EQ(renderer->draws[0].params.mSource.mX, 5.0f);
}

// --- scroll bar ---------------------------------------------------------------------------------

class Scrollbars : public Controls {
protected:
    // The arrows take 16 pixels at each end of the 200, which leaves a track of 168 pixels from 16
    // to 184.
    Scrollbars() : bar(9, &listeners)
    {
        bar.ResizeScrollbar(0, 0, 16, 200);
        manager->AddWidget(&bar);
    }
    ScrollbarWidget bar;
};

TEST_F(Scrollbars, ThumbGeometryFollowsMaximumPageAndValue)
{
    // The thumb is the page's share of the track, 168 * 20 / 100 = 33.6, rounded to 34. Its
    // position is 16 + (168 - 34) * value / (max - page), so 40 gives 16 + 134 * 40 / 80 = 83.
    // Values are clamped to max - page, and a page that covers the maximum disables the bar and
    // both arrows.
    const struct {
        double max, page, value;
        int thumbSize, thumbPos;
        bool disabled;
        double clamped;
    } cases[] = {
        {100, 20, 80, 34, 150, false, 80},
        {100, 20, 0, 34, 16, false, 0},
        {100, 20, 40, 34, 83, false, 40},
        {100, 20, 500, 34, 150, false, 80},
        {1000, 20, 0, 8, 16, false, 0},  // never smaller than 8
        {100, 100, 30, 168, 16, true, 0},
        {20, 100, 30, 0, 16, true, 0},
        {0, 0, 5, 0, 16, true, 0},
    };
    for (const auto& c : cases) {
        // Maximum and page are set before the value because the value is clamped against both.
        bar.SetMaxValue(c.max);
        bar.SetPageSize(c.page);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetTrackSize(), 168);
        EXPECT_EQ(bar.GetThumbSize(), c.thumbSize) << c.max << "/" << c.page;
        EXPECT_EQ(bar.GetThumbPosition(), c.thumbPos) << c.max << "/" << c.page << " at " << c.value;
        EXPECT_EQ(bar.GetValue(), c.clamped);
        EXPECT_EQ(bar.IsDisabled(), c.disabled);
        EXPECT_EQ(bar.GetUpButton()->IsDisabled(), c.disabled);
        EXPECT_EQ(bar.GetDownButton()->IsDisabled(), c.disabled);
    }
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    bar.SetValue(80);
    // The 34 pixel thumb at 150 covers 150 to 183 inclusive; -1 means before it and 1 after it.
    EXPECT_EQ(bar.ThumbCompare(0, 149), -1);
    EXPECT_EQ(bar.ThumbCompare(0, 150), 0);
    EXPECT_EQ(bar.ThumbCompare(0, 183), 0);
    EXPECT_EQ(bar.ThumbCompare(0, 184), 1);
    EXPECT_TRUE(bar.AtBottom());
    bar.SetValue(78);
    EXPECT_FALSE(bar.AtBottom());
    bar.GoToBottom();
    EXPECT_EQ(bar.GetValue(), 80);
}

TEST_F(Scrollbars, NothingToScrollCanHideTheBar)
{
    // Takes effect at once, as no range has been set yet. Later changes of maximum or page
    // re-evaluate it, and the arrows follow the bar.
    bar.SetInvisIfNoScroll(true);
    EXPECT_FALSE(bar.IsVisible());
    bar.SetMaxValue(50);
    bar.SetPageSize(10);
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_TRUE(bar.GetDownButton()->IsVisible());
    bar.SetPageSize(60);
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_FALSE(bar.GetUpButton()->IsVisible());
}

TEST_F(Scrollbars, AHeldArrowStepsAtThePressAfter25FramesThenEveryFrame)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    manager->MouseDown(5, 195, 1);  // the down arrow
    std::vector<double> values{bar.GetValue()};
    for (int frame = 0; frame < 27; ++frame) {
        manager->UpdateFrame();
        values.push_back(bar.GetValue());
    }
    manager->MouseUp(5, 195, 1);
    // Index 0 is the value right after the press and index n the value after frame n. The value
    // stays at 1 through frame 24, becomes 2 at frame 25, then 3 and 4 on the next two.
    std::vector<double> expected(26, 1.0);
    expected.push_back(3.0);
    expected.push_back(4.0);
    expected[25] = 2.0;
    EXPECT_EQ(values, expected);
    manager->UpdateFrame();
    EXPECT_EQ(bar.GetValue(), 4.0);

    manager->MouseDown(5, 5, 1);  // the up arrow
    manager->MouseUp(5, 5, 1);
    EXPECT_EQ(bar.GetValue(), 3.0);
}

TEST_F(Scrollbars, PressingTheTrackPagesAndRepeatsUntilTheThumbReachesTheMouse)
{
    bar.SetMaxValue(1000);
    bar.SetPageSize(100);  // a thumb of 17 pixels
    // Drops anything logged while setting up, so that the first entry checked at the end belongs
    // to the press.
    log.clear();
    manager->MouseDown(5, 110, 1);  // after the thumb
    EXPECT_EQ(bar.GetPagingRegion(), 2);
    std::vector<double> pages{bar.GetValue()};
    for (int frame = 1; frame <= 50; ++frame) {
        manager->UpdateFrame();
        if (bar.GetValue() != pages.back())
            pages.push_back(bar.GetValue());
        // The value reaches 500 on this frame, yet the paging region is still set; it is cleared
        // only by a later frame that finds the thumb under the mouse, while the button is still
        // held.
        if (frame == 40) {
            EXPECT_EQ(bar.GetPagingRegion(), 2);
        }
    }
    // 100 at the press, 200 after 25 frames, then every 5 frames until the thumb (100..117
    // at 500) lies under the mouse.
    EXPECT_EQ(pages, (std::vector<double>{100, 200, 300, 400, 500}));
    EXPECT_EQ(bar.GetPagingRegion(), 0);
    manager->MouseUp(5, 110, 1);
    EXPECT_EQ(log.front(), "scroll 9 100");
}

TEST_F(Scrollbars, DraggingTheThumbMovesTheValueInProportion)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    // The drag keeps the grab point: moving 67 of 134 pixels is half the travel, hence half of the
    // largest value, 80. Far past the end the value stops at 80.
    manager->MouseDown(5, 20, 1);  // on the thumb (16..50)
    ASSERT_TRUE(bar.IsDragging());
    manager->MouseMove(5, 87);     // 67 of the 134 pixels it can travel
    EXPECT_EQ(bar.GetValue(), 40.0);
    manager->MouseMove(5, 500);
    EXPECT_EQ(bar.GetValue(), 80.0);
    manager->MouseUp(5, 500, 1);
    EXPECT_FALSE(bar.IsDragging());
}

TEST_F(Scrollbars, TrackThumbAndArrowsDraw)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    bar.SetValue(40);  // thumb 83..117
    renderer->ClearLog();
    Graphics g;
    bar.Draw(g);
    // The track is filled in two parts around the thumb, 0..83 and 117..200, and so also runs
    // beneath the arrows, which do not appear in the bar's own drawing.
    EXPECT_EQ(renderer->DrawLog(),
              (Log{"fillT 8,41.5 16x83 ffe8e8e8", "fillT 8,100 16x34 ffd4d4d4", "fillT 8,84.5 14x1 ffffffff",
                   "fillT 1.5,100 1x32 ffffffff", "fillT 8,116.5 16x1 ff000000", "fillT 15.5,100 1x34 ff000000",
                   "fillT 8,115.5 14x1 ff848484", "fillT 14.5,100 1x32 ff848484", "fillT 8,158.5 16x83 ffe8e8e8"}));

    // Arrows: four rows of 1, 3, 5 and 7 pixels, pointing up for id 0 and down for id 1.
    const auto arrowRows = [&](ScrollbuttonWidget& button) {
        renderer->ClearLog();
        button.Draw(g);
        Log rows;
        // Keeps only black fills one pixel high, and drops the 16 pixel wide black line that is
        // the bottom edge of the button's frame.
        for (const std::string& entry : renderer->DrawLog())
            if (entry.find("x1 ") != std::string::npos && entry.find("ff000000") != std::string::npos &&
                entry.find("16x1") == std::string::npos)
                rows.push_back(entry);
        return rows;
    };
    EXPECT_EQ(arrowRows(*bar.GetUpButton()), (Log{"fillT 7.5,6.5 1x1 ff000000", "fillT 7.5,7.5 3x1 ff000000",
                                                   "fillT 7.5,8.5 5x1 ff000000", "fillT 7.5,9.5 7x1 ff000000"}));
    // Rows are drawn from the tip, so the down arrow starts at its lowest row. The coordinates are
    // local to the button, although it sits at 184 in the bar.
    EXPECT_EQ(arrowRows(*bar.GetDownButton()), (Log{"fillT 7.5,9.5 1x1 ff000000", "fillT 7.5,8.5 3x1 ff000000",
                                                     "fillT 7.5,7.5 5x1 ff000000", "fillT 7.5,6.5 7x1 ff000000"}));
    bar.GetDownButton()->mIsDown = true;
    bar.GetDownButton()->mIsOver = true;
    EXPECT_EQ(arrowRows(*bar.GetDownButton()), (Log{"fillT 8.5,10.5 1x1 ff000000", "fillT 8.5,9.5 3x1 ff000000",
                                                     "fillT 8.5,8.5 5x1 ff000000", "fillT 8.5,7.5 7x1 ff000000"}))
        << "pressed: one pixel right and down";
}

} // namespace
