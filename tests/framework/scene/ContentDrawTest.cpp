/*
 * Draws contents directly or through a clip and checks what reaches the renderer: matrices, source
 * rectangles, colours and state changes. The fixture installs a recording renderer in the test
 * system; a Graphics turns the draws into calls on it, and Images and States sort the record into
 * image draws and state changes. Much of the checking is about what a draw leaves behind, since
 * contents share one Graphics and must put its colour, blending, filter and tint back. Text is
 * checked by the pen positions a fake font records, widgets and particle systems by their own
 * state.
 */
#include "ContentFixtures.h"

#include "framework/app/BrioAppBase.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/RectRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/Widget.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace BrioTest {
namespace {

using Brio::BrioTransform2D;
using Brio::Color;
using Brio::FRect;
using Brio::Graphics;
using Brio::MakeTranslationTransform;

// Draws go through a recording renderer installed as the application's.
class ContentDrawTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the renderer exists by the time it is installed.
    ContentDrawTest() { system->mRenderer = renderer; }

    // The recorded image draws: their kind and (source x, y) or (x, y) of the matrix.
    std::vector<RecordingRenderer::Draw> Images() const
    {
        std::vector<RecordingRenderer::Draw> images;
        // Fills and batches have kinds of their own and are left out. The result is a copy, so it
        // outlives a later ClearLog.
        for (const auto& d : renderer->draws)
            if (d.kind == "imageT")
                images.push_back(d);
        return images;
    }

    // The state-change entries of the log, in order.
    std::vector<std::string> States() const
    {
        std::vector<std::string> states;
        // rfind with position 0 tests for a prefix. The entry of a batch draw starts with neither
        // prefix and stays in, which the batch test has to allow for.
        for (const std::string& entry : renderer->log)
            if (entry.rfind("imageT", 0) != 0 && entry.rfind("fillT", 0) != 0)
                states.push_back(entry);
        return states;
    }

    ScopedTestSystem system;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    Graphics g;
    const BrioTransform2D at = MakeTranslationTransform(200.0f, 100.0f);
};

// The constructor's flag decides whether the whole matrix is used or its translation alone. Four
// draws are made and three recorded, as the hidden one is dropped.
TEST_F(ContentDrawTest, StillImagesDrawWhiteAndLeaveTheColour)
{
    CelImage image(40, 20, 40.0f, 20.0f);
    BrioTransform2D turned = Brio::MakeRotationTransformDeg(90.0f);
    turned.Translate(200.0f, 100.0f);
    g.SetColor(Color(0x80102030u));

    Brio::TImageRenderable full(&image, true);
    full.Draw(g, turned);
    Brio::TImageRenderable moved(&image, false);
    moved.Draw(g, turned);
    moved.SetVisible(false);
    moved.Draw(g, turned);
    Brio::TColorizedImageRenderable colorized(&image, true);
    colorized.SetColor(Color(0xFF00FF00u));
    colorized.Draw(g, turned);

    const auto images = Images();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_NEAR(images[0].matrix.m01, -1.0f, 1e-6f);  // turned
    EXPECT_EQ(images[1].matrix.m00, 1.0f);           // the translation alone
    EXPECT_EQ(images[1].matrix.m20, 200.0f);
    EXPECT_EQ(images[1].matrix.m21, 100.0f);
    // The green set on the colorized image and the colour of the Graphics are both absent: the
    // three draws go out white.
    for (const auto& d : images)
        EXPECT_EQ(d.params.mColor, 0xFFFFFFFFu);
    EXPECT_EQ(g.GetColor(), Color(0x80102030u));
    EXPECT_FALSE(g.GetTintImages());
}

TEST_F(ContentDrawTest, CellStripsFollowTheAnimationTiming)
{
    // Four cells of 16 x 16, a tenth of a second each, looping.
    const Brio::AnimInfo anim = Timing(Brio::ANIM_LOOP, 4, 10);
    CelImage wide(64, 16, 16.0f, 16.0f, anim);
    CelImage tall(16, 64, 16.0f, 16.0f, anim);
    struct Case {
        bool horizontal;
        bool bottomUp;
        float seconds;
        float x, y;
    };
    // The cell is seconds / 0.1, modulo 4: 0.35 s is cell 3 at x = 48, and 0.45 s wraps round to
    // cell 0. Bottom up counts from the last cell, so 0.39 s gives 3 - 3 = 0, at y = 0.
    const Case cases[] = {
        {true, false, 0.0f, 0, 0},     {true, false, 0.1f, 16, 0},   {true, false, 0.35f, 48, 0},
        {true, false, 0.45f, 0, 0},    {false, false, 0.25f, 0, 32}, {false, true, 0.0f, 0, 48},
        {false, true, 0.39f, 0, 0},
    };
    for (const Case& c : cases) {
        renderer->ClearLog();
        Brio::TImageCellRenderable strip(c.horizontal ? &wide : &tall, c.horizontal, c.bottomUp);
        strip.Update(c.seconds);
        strip.Draw(g, at);
        const auto images = Images();
        ASSERT_EQ(images.size(), 1u);
        const FRect source = images[0].params.mSource;
        EXPECT_EQ(source.mX, c.x) << c.horizontal << c.bottomUp << " at " << c.seconds;
        EXPECT_EQ(source.mY, c.y) << c.horizontal << c.bottomUp << " at " << c.seconds;
        EXPECT_EQ(source.mWidth, 16.0f);
        EXPECT_EQ(images[0].params.mColor, 0xFFFFFFFFu);
    }
}

// The shown frame is the animation's frame plus the start frame; when reversed, that sum is
// counted back from the last frame of the grid.
TEST_F(ContentDrawTest, ImageExPlaysItsGridFromTheStartFrame)
{
    // A grid of 4 x 2 cells of 16 x 16.
    CelImage image(64, 32, 16.0f, 16.0f, Timing(Brio::ANIM_LOOP, 8, 10));
    Brio::TImageExRenderable ex(&image);
    EXPECT_EQ(ex.GetColumns(), 4);
    EXPECT_EQ(ex.GetRows(), 2);
    EXPECT_EQ(ex.GetFrameCount(), 8);
    EXPECT_EQ(ex.GetWidth(), 16);

    // Frame 0 of the animation shown from start frame 2 backwards: 8 - 2 - 1 = 5.
    ex.Play(2);
    ex.SetReversed(true);
    ex.Draw(g, at);
    EXPECT_EQ(ex.GetCurrentFrame(), 5);
    // 0.3 s on: frame 3 + 2 = 5, backwards 2.
    ex.Update(0.3f);
    ex.Draw(g, at);
    EXPECT_EQ(ex.GetCurrentFrame(), 2);
    // Paused: the timer stands.
    ex.Pause();
    ex.Update(0.3f);
    ex.Draw(g, at);
    EXPECT_EQ(ex.GetCurrentFrame(), 2);
    const auto images = Images();
    // Three draws, the last two alike because of the pause. Frame 2 is column 2 of row 0, so its x
    // is 2 * 16 = 32.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(RectText(images[0].params.mSource), "16,16 16x16");  // column 1, row 1
    EXPECT_EQ(RectText(images[1].params.mSource), "32,0 16x16");
    // A source rectangle narrower than the cell is centred by the offset.
    renderer->ClearLog();
    // The rectangle is relative to the current cell: frame 2 starts at 32, 0, so 4, 2 becomes 36,
    // 2.
    ex.SetSourceRect(4, 2, 8, 8);
    ex.Draw(g, at);
    EXPECT_EQ(RectText(Images()[0].params.mSource), "36,2 8x8");
    EXPECT_EQ(Images()[0].matrix.m20, 200.0f - 4.0f);

    // An image of one cell never plays.
    CelImage single(16, 16, 16.0f, 16.0f);
    Brio::TImageExRenderable still(&single);
    still.Play(0);
    EXPECT_FALSE(still.IsPlaying());
    // Without an image: nothing drawn, a grid of one.
    Brio::TImageExRenderable empty;
    EXPECT_EQ(empty.GetFrameCount(), 1);
    EXPECT_EQ(empty.GetWidth(), 0);
    renderer->ClearLog();
    empty.Draw(g, at);
    EXPECT_TRUE(renderer->draws.empty());
}

// Four frames of a tenth of a second end at 0.4 s. The callback is tied to Draw and not to Update:
// at 0.5 s two draws make two calls, and a paused draw makes none.
TEST_F(ContentDrawTest, ImageExEndCallbackRunsWhileTheAnimationStandsAtItsEnd)
{
    CelImage image(64, 16, 16.0f, 16.0f, Timing(Brio::ANIM_ONCE, 4, 10));
    Brio::TImageExRenderable ex(&image);
    int calls = 0;
    ex.SetEndCallback([&calls] { ++calls; });
    ex.Play(0);
    ex.Update(0.2f);
    ex.Draw(g, at);
    EXPECT_EQ(calls, 0);
    ex.Update(0.3f);
    ex.Draw(g, at);
    ex.Draw(g, at);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ex.GetCurrentFrame(), 3);  // a one-shot stays on its last frame
    ex.Pause();
    ex.Draw(g, at);
    EXPECT_EQ(calls, 2);
}

TEST_F(ContentDrawTest, ImageExPansWrappableImagesOnly)
{
    CelImage wrappable(64, 64, 64.0f, 64.0f, Brio::AnimInfo(), true);
    Brio::TImageExRenderable ex(&wrappable);
    ex.SetPanSpeed(30.0f, -10.0f);
    ex.Update(3.0f);
    EXPECT_FLOAT_EQ(ex.GetPanU(), 26.0f);   // 90 - 64
    EXPECT_FLOAT_EQ(ex.GetPanV(), -30.0f);  // a negative offset stays negative
    ex.Draw(g, at);
    ASSERT_EQ(Images().size(), 1u);
    // The source moves against the pan, so an offset of 26, -30 becomes -26, 30.
    EXPECT_EQ(RectText(Images()[0].params.mSource), "-26,30 64x64");
    // The state changes nest: filter and blend are set first, then the addressing for the wrap,
    // and the addressing is undone before the other two.
    EXPECT_EQ(States(), (std::vector<std::string>{"mag 2", "min 2", "blend 4,5", "addressU 0", "addressV 0",
                                                  "addressU 1", "addressV 1", "mag 2", "min 2", "blend 4,5"}));

    // Not wrappable: the pan is ignored; a source left of the image draws nothing.
    CelImage plain(64, 64, 64.0f, 64.0f);
    Brio::TImageExRenderable still(&plain);
    still.SetPanSpeed(30.0f, 0.0f);
    still.Update(1.0f);
    renderer->ClearLog();
    still.Draw(g, at);
    ASSERT_EQ(Images().size(), 1u);
    EXPECT_EQ(RectText(Images()[0].params.mSource), "0,0 64x64");
    still.SetSourceRect(-1, 0, 64, 64);
    renderer->ClearLog();
    still.Draw(g, at);
    EXPECT_TRUE(Images().empty());
}

TEST_F(ContentDrawTest, ImageExBlendFilteringAndColourAreRestored)
{
    CelImage image(32, 32, 32.0f, 32.0f);
    Brio::TImageExRenderable ex(&image);
    ex.SetBlendMode(1);
    ex.SetLinearFiltering(false);
    ex.SetUseAlpha(false);
    ex.SetParentColor(Color(0x80FFFFFFu));
    g.SetColor(Color(0xFF123456u));
    ex.Draw(g, at);
    // Three entries set up the draw and three put the usual state back. Switching alpha off adds
    // no entry; it travels with the draw as mBlend.
    EXPECT_EQ(States(),
              (std::vector<std::string>{"mag 0", "min 0", "blend 4,1", "mag 2", "min 2", "blend 4,5"}));
    ASSERT_EQ(Images().size(), 1u);
    EXPECT_FALSE(Images()[0].params.mBlend);
    EXPECT_EQ(Images()[0].params.mColor, 0x80FFFFFFu);  // the inherited colour alone
    EXPECT_EQ(g.GetColor(), Color(0xFF123456u));
    EXPECT_EQ(g.GetBlendMode(), Graphics::kBlendNormal);
    EXPECT_TRUE(g.GetLinearFilter());
    EXPECT_TRUE(g.GetAlphaBlend());
    EXPECT_FALSE(g.GetTintImages());

    // With its own colour: own x inherited.
    ex.SetColor(Color(0xFF00FF00u));
    ex.SetUseOwnColor(true);
    renderer->ClearLog();
    ex.Draw(g, at);
    EXPECT_EQ(Images()[0].params.mColor, 0x8000FF00u);
}

// A batch gives the renderer, in one call, what single draws at the same places would: each
// place's matrix, size, colour and part of the image (its own frame, or the current one), with
// the same state around it; without image blending, or while panning, the draws go one by one.
TEST_F(ContentDrawTest, ImageExBatchDrawsWhatSingleDrawsWould)
{
    // A grid of 4 x 2 cells of 16 x 16, a source narrower than the cell, under a translation.
    CelImage image(64, 32, 16.0f, 16.0f, Timing(Brio::ANIM_LOOP, 8, 10));
    Brio::TImageExRenderable ex(&image);
    ex.SetSourceRect(4, 2, 8, 8);
    ex.SetParentColor(Color(0xC0FF8040u));
    // At 0.25 s the animation is at frame 2, and start frame 1 makes it 3; that is what the place
    // with frame -1 shows.
    ex.Play(1);
    ex.Update(0.25f);
    // A translation on the Graphics itself, which single draws and the batch have to treat alike.
    g.SetTranslation(5.0f, 7.0f);
    const std::vector<Brio::TImageExRenderable::Place> places = {
        {MakeTranslationTransform(10.0f, 20.0f), 6},
        {Brio::MakeRotationTransformDeg<BrioTransform2D>(90.0f).Multiply(MakeTranslationTransform(33.3f, 44.4f)), -1},
        {MakeTranslationTransform(-7.5f, 0.25f), 0},
    };

    // The single draws: each frame shown as Play and Stop show it, the current one for -1.
    std::vector<RecordingRenderer::Draw> singles;
    std::vector<std::string> singleStates;
    for (const auto& place : places) {
        // A copy, so Play and Stop for one place leave ex as it is for the next place and for the
        // batch.
        Brio::TImageExRenderable one(ex);
        if (place.frame >= 0) {
            one.Play(place.frame);
            one.Stop();
        }
        renderer->ClearLog();
        one.Draw(g, place.matrix);
        ASSERT_EQ(Images().size(), 1u);
        singles.push_back(Images()[0]);
        // Overwritten on each pass: the places differ in matrix and frame but not in state, so the
        // last one's changes serve for the comparison.
        singleStates = States();
    }

    renderer->ClearLog();
    ex.DrawBatch(g, places);
    ASSERT_EQ(renderer->draws.size(), 1u);
    const RecordingRenderer::Draw& batch = renderer->draws[0];
    EXPECT_EQ(batch.kind, "batchT");
    EXPECT_EQ(batch.image, &image);
    std::vector<std::string> batchStates = States();
    // The batch's own log entry passes the prefix filter in States, so it is taken out before the
    // comparison.
    batchStates.erase(std::remove(batchStates.begin(), batchStates.end(), "batchT 3"), batchStates.end());
    EXPECT_EQ(batchStates, singleStates) << "the same state around the draws";
    ASSERT_EQ(batch.spritesT.size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        const Brio::SpriteItemTransformed& item = batch.spritesT[i];
        const RecordingRenderer::Draw& single = singles[i];
        // Compared exactly, without a tolerance: a batch must not shift a sprite by even a
        // rounding step.
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(item.mMatrix.m[k], single.matrix.m[k]) << "matrix element " << k;
        EXPECT_EQ(item.mWidth, single.params.mWidth);
        EXPECT_EQ(item.mHeight, single.params.mHeight);
        EXPECT_EQ(item.mColor, single.params.mColor);
        // The part in image units, as the renderer makes it of a single draw's pixels.
        const FRect& source = single.params.mSource;
        EXPECT_EQ(item.mSource.mX, source.mX / 64.0f);
        EXPECT_EQ(item.mSource.mY, source.mY / 32.0f);
        EXPECT_EQ(item.mSource.mWidth, source.mWidth / 64.0f);
        EXPECT_EQ(item.mSource.mHeight, source.mHeight / 32.0f);
    }
    // Frame 6 starts at 2 * 16 = 32 and 1 * 16 = 16, and the source's own 4, 2 is added to that.
    EXPECT_EQ(RectText(singles[0].params.mSource), "36,18 8x8") << "frame 6: column 2, row 1";

    // Without image blending, and while the texture pans: one draw per place.
    ex.SetUseAlpha(false);
    renderer->ClearLog();
    ex.DrawBatch(g, places);
    EXPECT_EQ(Images().size(), places.size());
    EXPECT_FALSE(Images()[0].params.mBlend);
    CelImage wrappable(64, 64, 64.0f, 64.0f, Brio::AnimInfo(), true);
    Brio::TImageExRenderable panned(&wrappable);
    panned.SetPanSpeed(30.0f, 0.0f);
    panned.Update(1.0f);
    renderer->ClearLog();
    panned.DrawBatch(g, places);
    ASSERT_EQ(Images().size(), places.size());
    EXPECT_EQ(RectText(Images()[2].params.mSource), "-30,0 64x64");
}

TEST_F(ContentDrawTest, ImageExFaderFadesAndHides)
{
    CelImage image(32, 32, 32.0f, 32.0f);
    struct Case {
        float alpha;
        bool useOwn;
        int draws;
        std::uint32_t color;
    };
    // Half alpha is 0.5 * 255 = 127.5, cut to 127 = 0x7F. With an own colour the two alphas are
    // combined bit by bit, 0xFF AND 0x7F = 0x7F. At 0.04 nothing is drawn at all, and at 0.95 the
    // draw already has full alpha.
    const Case cases[] = {
        {0.04f, false, 0, 0},
        {0.5f, false, 1, 0x7FFFFFFFu},
        {0.5f, true, 1, 0x7F336699u},   // own rgb, own alpha AND 127
        {0.95f, false, 1, 0xFFFFFFFFu}, // no longer has any effect
    };
    for (const Case& c : cases) {
        renderer->ClearLog();
        Brio::TImageExRenderable ex(&image);
        ex.SetColor(Color(0xFF336699u));
        ex.SetUseOwnColor(c.useOwn);
        ex.GetFader()->SetAlpha(c.alpha);
        ex.Draw(g, at);
        ASSERT_EQ(static_cast<int>(Images().size()), c.draws) << c.alpha;
        if (c.draws) {
            EXPECT_EQ(Images()[0].params.mColor, c.color) << c.alpha << " " << c.useOwn;
        }
    }
}

// Five draws leave three fills: the one faded to 0.04 and the hidden one are dropped.
TEST_F(ContentDrawTest, RectanglesFillWithOwnAndInheritedColourAndFader)
{
    Brio::TRectRenderable rect(30.0f, 20.0f);
    g.SetBlendMode(Graphics::kBlendAdditive);
    g.SetColor(Color(0xFF123456u));
    rect.Draw(g, at);
    rect.GetFader()->SetAlpha(0.5f);
    rect.Draw(g, at);
    rect.GetFader()->SetAlpha(0.04f);
    rect.Draw(g, at);
    // Back to full alpha, so that the next draw can be dropped for being hidden and for nothing
    // else.
    rect.GetFader()->SetAlpha(1.0f);
    rect.SetVisible(false);
    rect.Draw(g, at);
    rect.SetVisible(true);
    rect.SetParentColor(Color(0xFFFF0000u));
    rect.SetColor(Color(0x80FFFFFFu));
    rect.Draw(g, at);

    // A new rectangle is black with alpha 0xAA = 170, and half of that is 85 = 0x55. The last fill
    // is 0x80FFFFFF times the inherited 0xFFFF0000.
    EXPECT_EQ(renderer->DrawLog(), (std::vector<std::string>{"fillT 200,100 30x20 aa000000",
                                                            "fillT 200,100 30x20 55000000",
                                                            "fillT 200,100 30x20 80ff0000"}));
    // The first entry comes from SetBlendMode above. The three fills add a pair each, to normal
    // blending and back, and the dropped draws add nothing: 1 + 3 * 2 = 7.
    EXPECT_EQ(States(), (std::vector<std::string>{"blend 4,1", "blend 4,5", "blend 4,1", "blend 4,5", "blend 4,1",
                                                  "blend 4,5", "blend 4,1"}));
    EXPECT_EQ(g.GetColor(), Color(0xFF123456u));
}

// A body of 100 x 60 centred on 200, 100 has its edges at x = 150 and 250 and at y = 70 and 130.
// The fill comes first, then four edges, then four corners, and the table below keeps that order.
TEST_F(ContentDrawTest, FramesEdgeTheBodyWithBorderAndCorners)
{
    CelImage border(40, 8, 40.0f, 8.0f);
    CelImage corner(10, 10, 10.0f, 10.0f);
    Brio::TFrameRenderable frame(100.0f, 60.0f, &border, &corner);
    frame.SetParentColor(Color(0xFF808080u));
    frame.SetColor(Color(0xFFFF0000u));
    g.SetTintImages(true);
    frame.Draw(g, at);

    const auto& draws = renderer->draws;
    ASSERT_EQ(draws.size(), 9u);
    EXPECT_EQ(draws[0].kind, "fillT");
    EXPECT_EQ(draws[0].color, 0xFF800000u);
    struct Expected {
        Brio::Image* image;
        float x, y;      // where the piece's centre lands
        float ax, ay;    // where the piece's x axis points
    };
    // The middle 20 pixels of the border are stretched along the edge: 60 / 20 = 3 for the sides,
    // 100 / 20 = 5 for top and bottom. The sign and the slot of the number tell which way a piece
    // is turned. Corners keep their size, each a quarter turn on from the one before.
    const Expected pieces[] = {
        {&border, 150, 100, 0, -3}, {&border, 250, 100, 0, 3},  {&border, 200, 70, 5, 0},
        {&border, 200, 130, -5, 0}, {&corner, 250, 70, 1, 0},   {&corner, 250, 130, 0, 1},
        {&corner, 150, 130, -1, 0}, {&corner, 150, 70, 0, -1},
    };
    for (int i = 0; i < 8; ++i) {
        const RecordingRenderer::Draw& d = draws[static_cast<std::size_t>(i + 1)];
        const Expected& e = pieces[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(d.image, e.image);
        EXPECT_NEAR(d.matrix.m20, e.x, 1e-3f);
        EXPECT_NEAR(d.matrix.m21, e.y, 1e-3f);
        EXPECT_NEAR(d.matrix.m00, e.ax, 1e-5f);
        EXPECT_NEAR(d.matrix.m01, e.ay, 1e-5f);
        // Edges and corners take the inherited colour only.
        EXPECT_EQ(d.params.mColor, 0xFF808080u);
        if (e.image == &border) {
            EXPECT_EQ(RectText(d.params.mSource), "10,0 20x8");  // the middle half
        } else {
            EXPECT_EQ(d.params.mMask & Brio::ImageDrawParams::kSourcePixels, 0);
        }
    }
    // The test had switched tinting on, so this shows that the flag is put back as found and not
    // simply cleared.
    EXPECT_TRUE(g.GetTintImages());
    EXPECT_EQ(g.GetBlendMode(), Graphics::kBlendNormal);
}

class TextDrawTest : public ContentDrawTest {
protected:
    // The pen positions of the lines drawn.
    std::vector<std::pair<float, float>> Pens()
    {
        std::vector<std::pair<float, float>> pens;
        for (const auto& line : font.lines)
            pens.emplace_back(line.x, line.y);
        // Emptied on each call, so a result holds the lines drawn since the call before.
        font.lines.clear();
        return pens;
    }

    FixedFont font;
    const BrioTransform2D origin = MakeTranslationTransform(100.0f, 50.0f);
};

TEST_F(TextDrawTest, LinesAreAnchoredAtTheOriginOrJustifiedInTheBox)
{
    using Points = std::vector<std::pair<float, float>>;
    // A missing string id shows the id itself; 16 wide, one line 20 high, ascent 10 - 2.
    Brio::TRenderableString text("ab", &font);
    EXPECT_EQ(text.GetText(), L"ab");
    EXPECT_EQ(text.GetTextHeight(), 20.0f);
    text.Draw(g, origin);
    EXPECT_EQ(Pens(), (Points{{100, 58}}));
    // Text 16 wide centred on the origin starts at 100 - 8 = 92; right aligned it starts at 100 -
    // 16 = 84.
    text.SetJustification(0);
    text.Draw(g, origin);
    EXPECT_EQ(Pens(), (Points{{92, 58}}));
    text.SetJustification(1);
    text.Draw(g, origin);
    EXPECT_EQ(Pens(), (Points{{84, 58}}));

    // In a box 200 wide: anchored at 0, 100, 200.
    for (const auto& [justification, x] : {std::pair{-1, 100.0f}, {0, 192.0f}, {1, 284.0f}}) {
        text.SetJustification(justification);
        // The box begins at the origin: centred text starts at 100 + 100 - 8 = 192, right aligned
        // text at 100 + 200 - 16 = 284.
        text.SetBoxWidth(200.0f);
        text.Draw(g, origin);
        EXPECT_EQ(Pens(), (Points{{x, 58}})) << justification;
    }

    // Vertical alignment: centred on the origin, above it, below it.
    text.SetJustification(-1);
    // Measured from the pen height 58 of text below the origin: half the height of 20 up is 48,
    // the whole of it 38.
    for (const auto& [valign, y] : {std::pair{0, 48.0f}, {1, 38.0f}, {2, 58.0f}}) {
        text.SetVAlign(valign);
        text.Draw(g, origin);
        EXPECT_EQ(Pens(), (Points{{100, y}})) << valign;
    }

    // Wrapped lines one line spacing apart; "\n" pairs break lines too.
    Brio::TRenderableString wrapped("", &font);
    wrapped.SetBoxWidth(50.0f);
    wrapped.SetJustification(-1);
    // A width of 50 holds six letters of 8, so the nine characters before the written break are
    // split at the space. That makes three lines of 20.
    wrapped.SetText(L"aaaa bbbb\\ncc");
    EXPECT_EQ(wrapped.GetTextHeight(), 60.0f);
    wrapped.Draw(g, origin);
    EXPECT_EQ(Pens(), (Points{{100, 58}, {100, 78}, {100, 98}}));
}

TEST_F(TextDrawTest, TextIdsAreLocalized)
{
    // Ids are looked up in the application object, so it has to exist before a text is given its
    // id.
    Brio::BrioAppBase app;
    app.SetString("GREETING", L"Hello\\nWorld");
    Brio::TRenderableString text("GREETING", &font);
    EXPECT_EQ(text.GetText(), L"Hello\nWorld");
    EXPECT_EQ(text.GetTextHeight(), 40.0f);
    text.SetTextId("MISSING");
    EXPECT_EQ(text.GetText(), L"MISSING");
    text.SetText(L"plain");
    EXPECT_EQ(text.GetTextId(), "");
}

TEST_F(TextDrawTest, ColourFaderAndFont)
{
    Brio::TRenderableString text("ab", &font);
    text.SetColor(Color(0xFF00FF00u));
    text.SetParentColor(Color(0x80FFFFFFu));
    g.SetColor(Color(0xFF123456u));
    text.Draw(g, origin);
    EXPECT_EQ(font.lines.back().color, 0x8000FF00u);
    // The fader scales the alpha; the text never hides.
    text.GetFader()->SetAlpha(0.04f);
    text.Draw(g, origin);
    // 0x80 = 128, and 128 * 0.04 = 5.12 is cut to 5. Images and rectangles are not drawn at this
    // alpha.
    EXPECT_EQ(font.lines.back().color, 0x0500FF00u);
    EXPECT_EQ(font.lines.size(), 2u);
    // The draw used the text's own colour and font, and neither may stay behind in the Graphics.
    EXPECT_EQ(g.GetColor(), Color(0xFF123456u));
    EXPECT_EQ(g.GetFont(), nullptr);

    // A copy has a fader of its own.
    std::unique_ptr<Brio::TRenderableString> copy(static_cast<Brio::TRenderableString*>(text.Clone()));
    copy->GetFader()->SetAlpha(1.0f);
    EXPECT_EQ(text.GetFader()->GetAlpha(), 0.04f);

    // Without a font: nothing.
    Brio::TRenderableString bare;
    bare.SetText(L"text");
    bare.Draw(g, origin);
    EXPECT_EQ(font.lines.size(), 2u);
    EXPECT_EQ(bare.GetTextHeight(), 0.0f);
}

TEST_F(ContentDrawTest, ParticleContentsWithoutASystemDoNothing)
{
    // As they come back from an archive.
    Brio::TParticleControler controler;
    Brio::TParticleRenderable renderable;
    Brio::TParticleUpdatable updatable;
    controler.Draw(g, at);
    controler.Update(1.0f);
    controler.SetParentColor(Color::White);
    controler.SetTransform(at);
    renderable.Draw(g, at);
    updatable.SetTransform(at);
    std::unique_ptr<Brio::TClipContent> copy(controler.Clone());
    ASSERT_NE(dynamic_cast<Brio::TParticleControler*>(copy.get()), nullptr);
    EXPECT_FALSE(static_cast<Brio::TParticleControler&>(*copy).GetParticleSystem());
    // The log takes state changes as well as draws, so an empty one means the renderer was not
    // touched.
    EXPECT_TRUE(renderer->log.empty());
}

// The controller passes its transform, tint and time on to the system, and a clone gets a system
// of its own.
TEST_F(ContentDrawTest, ParticleControlerDrivesItsSystem)
{
    auto system = std::make_shared<Brio::noxParticleSystem>();
    Brio::TNoxParticleSystemInfo info;
    // Longer than the half second stepped below, so the system has not run out when its age is
    // read.
    info.fLifetime = 5.0f;
    system->SetInfo(info);
    system->FireAt(0.0f, 0.0f);
    Brio::TParticleControler controler(system, false);
    controler.SetTransform(at);
    EXPECT_EQ(system->GetTransform().GetTranslation(), Brio::BrioVector2(200.0f, 100.0f));
    // The components are red, green, blue and alpha, and the tint holds them as fractions: 51 /
    // 255 = 0.2.
    controler.SetParentColor(Color(255, 0, 0, 51));
    float r = 0, gr = 0, b = 0, a = 0;
    system->GetTint(r, gr, b, a);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(gr, 0.0f);
    EXPECT_FLOAT_EQ(a, 0.2f);
    controler.Update(0.5f);
    EXPECT_NEAR(system->GetAge(), 0.5f, 1e-4f);

    std::unique_ptr<Brio::TClipContent> copy(controler.Clone());
    const auto& copied = static_cast<Brio::TParticleControler&>(*copy);
    ASSERT_TRUE(copied.GetParticleSystem());
    // Two controllers on one system would both move and step it, so the copy must not share it.
    EXPECT_NE(copied.GetParticleSystem(), system);
    EXPECT_FALSE(copied.GetMoveParticles());
}

// Remembers its draws.
class DrawnWidget : public Brio::Widget {
public:
    void Draw(Brio::Graphics&) override { ++draws; }
    int draws = 0;
};

TEST_F(ContentDrawTest, WidgetsFollowTheirClip)
{
    auto widget = boost::make_shared<DrawnWidget>();
    widget->Resize(0, 0, 100, 40);
    const auto parent = Brio::Clip::Create("parent");
    parent->SetPosition(250.0f, 150.0f);
    const auto clip = Brio::Clip::Create("button");
    clip->SetPosition(50.0f, 50.0f);
    ASSERT_TRUE(parent->AdoptChild(clip));
    const auto controler = boost::make_shared<Brio::TWidgetControler>(widget);
    // Setting the content places the widget at once, without waiting for the clip to move: 300 -
    // 50 = 250 and 200 - 20 = 180.
    clip->SetContent(controler);
    // Centred on the clip's absolute position (300, 200), with its matrix.
    EXPECT_EQ(widget->mX, 250.0f);
    EXPECT_EQ(widget->mY, 180.0f);
    EXPECT_EQ(widget->mTransform.GetTranslation(), Brio::BrioVector2(300.0f, 200.0f));
    // The parent alone is moved; the change has to travel down through the child clip to the
    // widget.
    parent->Translate(Brio::BrioVector2(10.0f, 0.0f));
    EXPECT_EQ(widget->mX, 260.0f);

    parent->Render(g);
    EXPECT_EQ(widget->draws, 1);
    controler->SetDrawWidget(false);
    parent->Render(g);
    EXPECT_EQ(widget->draws, 1);

    // The updatable only moves the widget; its copies share it.
    Brio::TWidgetUpdatable updatable(widget);
    updatable.SetTransform(MakeTranslationTransform(50.0f, 20.0f));
    EXPECT_EQ(widget->mX, 0.0f);
    EXPECT_EQ(widget->mY, 0.0f);
    std::unique_ptr<Brio::TClipContent> copy(updatable.Clone());
    EXPECT_EQ(static_cast<Brio::TWidgetUpdatable&>(*copy).GetWidget(), widget);

    // Without a widget, as after a load: nothing.
    Brio::TWidgetControler empty;
    empty.SetTransform(at);
    empty.Draw(g, at);
}

} // namespace
} // namespace BrioTest
