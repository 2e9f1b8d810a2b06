// The text hint's timing and layout, the highlight's fade and its mask drawn on the software
// device.
#include "HintTestSupport.h"

#include "framework/scene/Transform.h"
#include "game/core/HintEffects.h"

#include <gtest/gtest.h>

using namespace BrioTest;
using Brio::Hint;
using Brio::Highlighting;

// Steps the text hint and the screen highlight through time with Update and compares alpha, size
// and position with values worked out by hand. The hint tests use a font of fixed character width,
// so text sizes follow from the number of letters. The highlight does nothing until a spot image
// is set, and the scoped helpers set the font or that image for the length of a test. The last
// test draws the highlight's mask on a software screen and reads pixels back.
TEST(HintEffects, TheAlphaFadesInHoldsAndFadesOut)
{
    struct Case {
        double fade;
        float elapsed;
        int alpha;
        bool visible;
    };
    // Shown for 2 s: with a fade of 0.8 s opaque from 0.8 s to 2.8 s and gone at 3.6 s.
    const Case cases[] = {
        {0.8, 0.0f, 0, true},    {0.8, 0.4f, 127, true}, {0.8, 0.8f, 255, true},
        {0.8, 2.0f, 255, true},  {0.8, 2.8f, 255, true}, {0.8, 3.2f, 127, true},
        {0.8, 3.61f, 0, false},  {0.0, 0.0f, 255, true}, {0.0, 1.99f, 255, true},
        {0.0, 2.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fade " << c.fade << " at " << c.elapsed);
        Hint hint;
        hint.SetFadeTime(c.fade);
        hint.Show(2.0f);
        hint.Update(c.elapsed);
        EXPECT_EQ(hint.GetAlpha(), c.alpha);
        EXPECT_EQ(hint.IsVisible(), c.visible);
    }
}

TEST(HintEffects, HidingLeavesTheFadeOutAndAnUntimedHintStays)
{
    // The three moments lie in the fade-in, early in the hold and late in it. From each of them,
    // hiding leaves exactly the default fade of 0.8 s.
    for (const float at : {0.1f, 1.0f, 2.5f}) {
        Hint hint;
        hint.Show(2.0f);
        hint.Update(at);
        hint.Hide(true);
        EXPECT_DOUBLE_EQ(hint.GetEndTime() - hint.GetElapsed(), 0.8) << at;
        hint.Hide(false);
        EXPECT_FALSE(hint.IsVisible());
    }
    // Hiding again never brings a hint back: one gone stays gone, one fading goes on fading.
    {
        Hint gone;
        gone.Show(2.0f);
        gone.Update(1.0f);
        gone.HideNow();
        gone.Hide(true);
        EXPECT_FALSE(gone.IsVisible()) << "a hidden tooltip shows again when hidden with a fade";
        Hint fading;
        fading.Show(2.0f);
        fading.Update(1.0f);
        fading.Hide(true);
        // Half of the fade-out has passed. A second Hide that restarted it would change the alpha
        // read here.
        fading.Update(0.4f);
        const int alpha = fading.GetAlpha();
        fading.Hide(true);
        EXPECT_EQ(fading.GetAlpha(), alpha);
    }
    // Never shown, so it has no end time, and even 1000 s do not hide it.
    Hint untimed;
    EXPECT_TRUE(untimed.IsVisible());
    untimed.Update(1000.0f);
    EXPECT_TRUE(untimed.IsVisible());
}

TEST(HintEffects, TheTextIsLaidOutInLinesOrWrapped)
{
    FixedFont font;
    Hint hint;
    // The text holds a backslash and the letter n, two characters, which the hint itself turns
    // into a line break.
    hint.SetText("a\\nbc");
    EXPECT_EQ(hint.GetTextId(), "") << "nothing without a hint font";

    ScopedHintFont scope(&font);
    hint.SetText("a\\nbc");
    EXPECT_EQ(hint.GetTextId(), "a\\nbc");
    EXPECT_EQ(hint.GetLineCount(), 2);
    EXPECT_FLOAT_EQ(hint.GetTextWidth(), 14.0f) << "the two-letter line";
    // "bc" is two letters of 7 pixels, and the box adds 10 to the width and 6 to the height of two
    // 12-pixel lines.
    EXPECT_FLOAT_EQ(hint.GetBoxWidth(), 24.0f);
    EXPECT_FLOAT_EQ(hint.GetBoxHeight(), 2 * 12.0f + 6.0f);
    // The line break is stored as a null character, so the expected string needs its length given
    // or it would end after "a".
    EXPECT_EQ(hint.GetText(), std::wstring(L"a\0bc", 4));

    Hint wrapped;
    wrapped.SetWrapWidth(100.0f);
    wrapped.SetText("one two three four five six");
    EXPECT_FLOAT_EQ(wrapped.GetTextWidth(), 100.0f);
    // The 27 characters need 189 pixels, more than one line of 100 but less than two. Wrapped text
    // gets no extra 6 pixels of height.
    EXPECT_FLOAT_EQ(wrapped.GetBoxHeight(), 2 * 12.0f) << "27 characters of 7 pixels wrap into two lines";
}

TEST(HintEffects, AHintTooWideForTheScreenMovesLeft)
{
    FixedFont font;
    ScopedHintFont scope(&font);
    Brio::Graphics g;
    Hint hint;
    hint.SetBackgroundStyle(Hint::kNoBackground);
    hint.SetText("abcdef");
    hint.Show(1.0f);
    // At 1 s the default fade-in of 0.8 s is over and the hint is held, so it is certainly drawn.
    hint.Update(1.0f);
    hint.DrawAt(g, 1020.0f, 100.0f);
    ASSERT_EQ(font.drawn.size(), 1u);
    // Six letters take 42 pixels, so the text is moved from 1020 to 978.
    EXPECT_FLOAT_EQ(font.drawn[0].x + 42.0f, 1024.0f - 4.0f) << "the right edge stays 4 pixels inside";

    font.drawn.clear();
    hint.DrawAt(g, 100.0f, 100.0f);
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_FLOAT_EQ(font.drawn[0].x, 100.0f);
    EXPECT_FLOAT_EQ(font.drawn[0].y, 100.0f - 15.0f + 12.0f) << "centred on the point, first baseline a line down";

    font.drawn.clear();
    hint.Hide(false);
    hint.DrawAt(g, 100.0f, 100.0f);
    EXPECT_TRUE(font.drawn.empty()) << "a hidden hint draws nothing";
}

TEST(HintEffects, TheHighlightHoldsThenFadesFasterThanLinearly)
{
    SizedImage spot(64, 64);
    Highlighting highlight;
    highlight.Start(0.0f, 192, 1.0f);
    highlight.Update(0.5f);
    EXPECT_EQ(highlight.GetAlpha(), 192) << "nothing happens without the spot image";
    // Without the image no spot can be added, and -1 reports that instead of an index.
    EXPECT_EQ(highlight.AddSpot(10, 10, 100), -1);

    ScopedSpotImage scope(&spot);
    highlight.Start(0.0f, 192, 1.0f);
    int updates = 0;
    // The bound of 60 steps is the full second of the fade; the highlight has to finish before
    // reaching it.
    while (!highlight.IsFinished() && updates < 60) {
        highlight.Update(1.0f / 60.0f);
        ++updates;
    }
    EXPECT_TRUE(highlight.IsFinished());
    EXPECT_LT(updates, 60) << "alpha 0 before the second ends";

    highlight.Start(0.0f, 192, 0.0f);
    highlight.Update(0.005f);
    // Half of the 0.01 s has passed, so half of 192 is left. The short minimum avoids a division
    // by zero.
    EXPECT_NEAR(highlight.GetAlpha(), 96, 1) << "a fade of 0 lasts 0.01 s";

    highlight.Start(3600.0f, 170, 0.25f);
    highlight.Update(100.0f);
    EXPECT_EQ(highlight.GetAlpha(), 170) << "held";
    // Cuts the hour-long hold short: half of the 0.25 s fade later, 170 has dropped to 85.
    highlight.FadeOut();
    highlight.Update(0.125f);
    EXPECT_EQ(highlight.GetAlpha(), 85);
}

TEST(HintEffects, ASpotIsSizedWithinLimits)
{
    SizedImage spot(64, 64);
    ScopedSpotImage scope(&spot);
    Highlighting highlight;
    highlight.Start(1.0f, 192, 0.5f);
    struct Case {
        int size;
        float scale;
    };
    // The scale is the wanted size over the image's 64 pixels, kept between 0.5 and 16: 10 would
    // give 0.16 and 5000 about 78, while 128 gives 2 unchanged.
    const Case cases[] = {{10, 0.5f}, {128, 2.0f}, {5000, 16.0f}};
    for (const Case& c : cases) {
        const int index = highlight.AddSpot(300, 200, c.size);
        ASSERT_GE(index, 0);
        const auto transform = highlight.GetSpot(index);
        ASSERT_TRUE(transform);
        EXPECT_FLOAT_EQ(transform->GetScale().x, c.scale) << c.size;
        EXPECT_FLOAT_EQ(transform->GetPosition().x, 300.0f);
    }
    // Three spots have the indices 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(highlight.GetSpot(3));
    EXPECT_FALSE(highlight.GetSpot(-1));
    highlight.Start(1.0f, 192, 0.5f);
    EXPECT_EQ(highlight.GetSpotCount(), 0u) << "a start removes the spots";
}

TEST(HintEffects, TheMaskDarkensAllButTheSpot)
{
    ScopedTestSystem system;
    PixelScreen screen(*system);
    ASSERT_TRUE(screen.Started()) << screen.error;
    // A black square with a transparent border: the mask is clear where it is dark.
    std::vector<std::uint32_t> pixels(64 * 64, 0x00000000u);
    // The dark square is 48 pixels wide, inside a clear border of 8.
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x)
            pixels[static_cast<std::size_t>(y * 64 + x)] = 0xFF000000u;
    const auto spot = screen.MakeImage(64, 64, pixels);
    // The scope gets a plain pointer, so the image is declared before it and outlives it.
    ScopedSpotImage scope(spot.get());

    Highlighting highlight;
    highlight.Start(3600.0f, 192, 0.5f);
    // 256 over 64 scales the image by 4, so the square covers 192 pixels around the centre: x from
    // 416 to 608 and y from 288 to 480. The point 430,300 lies just inside that corner.
    ASSERT_EQ(highlight.AddSpot(512, 384, 256), 0);
    ASSERT_NE(highlight.GetMask(), nullptr);

    ASSERT_TRUE(screen.Begin(0xFFFFFFFFu));
    Brio::Graphics g;
    highlight.Draw(g);
    const auto shot = screen.Read();
    EXPECT_EQ(shot.At(512, 384), 0xFFFFFFu) << "the spot stays bright";
    EXPECT_EQ(shot.At(430, 300), 0xFFFFFFu) << "the dark square of the spot image, four times its size";
    // Black at alpha 192 over white leaves 255 - 192 = 63 in each channel, and a difference of 1
    // is allowed for rounding.
    const std::uint32_t dark = 255 - 192;
    const std::uint32_t darkened = dark << 16 | dark << 8 | dark;
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{1000, 700}, std::pair{512, 100}})
        EXPECT_NEAR(static_cast<int>(shot.At(x, y) & 0xFF), static_cast<int>(darkened & 0xFF), 1) << x << "," << y;
}
