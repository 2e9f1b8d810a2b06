#include "ArchiveBytes.h"
#include "SceneTestSupport.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/WidgetFader.h"
#include "support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

namespace BrioTest {
namespace {

using Brio::Color;
using Brio::TFader;
using Brio::TFaderInf;

// A drawing context that keeps every image draw with the state it was made in.
class DrawRecorder : public Brio::Graphics {
public:
    struct Draw {
        Brio::cMatrix3x3 matrix;
        Brio::ImageDrawParams params;
        bool tint;
        std::uint32_t blend;
        bool filter;
    };

    void RenderImageTransformed(Brio::Image*, const Brio::cMatrix3x3& matrix,
                                const Brio::ImageDrawParams& params) override
    {
        draws.push_back({matrix, params, GetTintImages(), GetBlendMode(), GetLinearFilter()});
    }

    std::vector<Draw> draws;
};

// Where a draw puts a point of the image, given relative to the image's centre.
Brio::BrioVector2 Corner(const DrawRecorder::Draw& draw, float x, float y)
{
    const Brio::cMatrix3x3& m = draw.matrix;
    return Brio::BrioVector2(x * m.m00 + y * m.m10 + m.m20, x * m.m01 + y * m.m11 + m.m21);
}

::testing::AssertionResult FaderAt(const Brio::BrioVector2& point, float x, float y)
{
    if (Near(point.x, x, 1e-3f) && Near(point.y, y, 1e-3f))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << point.x << ", " << point.y << ") is not (" << x << ", " << y << ")";
}

TEST(FaderTest, AlphaStaysWithinItsBounds)
{
    struct Case {
        float min, max, set, expected;
    };
    const Case cases[] = {
        {0.0f, 0.8f, 1.5f, 0.8f}, {0.0f, 0.8f, -1.0f, 0.0f}, {0.2f, 1.0f, 0.1f, 0.2f},
        {0.2f, 0.9f, 0.5f, 0.5f}, {0.6f, 0.4f, 0.5f, 0.6f}, // the minimum wins a crossed range
    };
    for (const Case& c : cases) {
        TFader fader;
        fader.SetMinAlpha(c.min);
        fader.SetMaxAlpha(c.max);
        fader.SetAlpha(c.set);
        EXPECT_FLOAT_EQ(fader.GetAlpha(), c.expected) << c.min << ".." << c.max << " set " << c.set;
    }
    TFader fader;
    fader.SetAlpha(0.9f);
    fader.SetMaxAlpha(1.7f);
    EXPECT_FLOAT_EQ(fader.GetMaxAlpha(), 1.0f);
    fader.SetMaxAlpha(0.5f);
    EXPECT_FLOAT_EQ(fader.GetAlpha(), 0.9f); // not limited again until the next change
    fader.AddAlpha(-0.1f);
    EXPECT_FLOAT_EQ(fader.GetAlpha(), 0.5f);
}

TEST(FaderTest, DrawTintsWithTheAlphaAndStretchesToItsSize)
{
    SizedImage image(40, 20);
    struct Case {
        const char* name;
        Color color;
        float alpha;
        std::uint32_t drawn; // 0: nothing drawn
        bool tint;
    };
    const Case cases[] = {
        {"opaque white draws untinted", Color::White, 1.0f, 0xFFFFFFFFu, false},
        {"nearly opaque draws opaque", Color::White, 0.995f, 0xFFFFFFFFu, false},
        {"below 0.99 is tinted", Color::White, 0.98f, 0xF9FFFFFFu, true},
        {"alpha scales the colour's alpha", Color(255, 0, 0, 200), 0.5f, 0x64FF0000u, true},
        {"a colour alone tints", Color(0, 0, 255), 1.0f, 0xFF0000FFu, true},
        {"too faint to draw", Color::White, 0.01f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFader fader(&image);
        fader.SetColor(c.color);
        fader.SetAlpha(c.alpha);
        DrawRecorder g;
        g.SetColor(Color(1, 2, 3, 4));
        fader.Draw(g, Brio::MakeTranslationTransform(100.0f, 50.0f));
        if (c.drawn == 0) {
            EXPECT_TRUE(g.draws.empty());
            continue;
        }
        ASSERT_EQ(g.draws.size(), 1u);
        EXPECT_EQ(g.draws[0].params.mColor, c.drawn);
        EXPECT_EQ(g.draws[0].tint, c.tint);
        EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
        EXPECT_FALSE(g.GetTintImages());
    }

    // The clip's colour multiplies in; the size stretches the image about its centre.
    TFader fader(&image);
    fader.SetAlpha(1.0f);
    fader.SetParentColor(Color(255, 255, 255, 128));
    EXPECT_EQ(fader.GetEffectiveColor(), Color(255, 255, 255, 128));
    fader.SetSize(80, 10);
    DrawRecorder g;
    fader.Draw(g, Brio::MakeTranslationTransform(100.0f, 50.0f));
    ASSERT_EQ(g.draws.size(), 1u);
    EXPECT_EQ(g.draws[0].params.mColor >> 24, 128u);
    EXPECT_TRUE(FaderAt(Corner(g.draws[0], 20.0f, 10.0f), 140.0f, 55.0f));

    // DrawAt: scale, then rotation, then the position; nothing at an alpha of exactly 0.
    TFader placed(&image);
    placed.SetAlpha(0.5f);
    DrawRecorder at;
    placed.DrawAt(at, 10, 20, 90.0, 2.0f);
    ASSERT_EQ(at.draws.size(), 1u);
    EXPECT_TRUE(FaderAt(Corner(at.draws[0], 1.0f, 0.0f), 10.0f, 18.0f));
    placed.SetAlpha(0.0f);
    placed.DrawAt(at, 10, 20, 0.0, 1.0f);
    EXPECT_EQ(at.draws.size(), 1u);
    TFader empty;
    empty.SetAlpha(1.0f);
    empty.Draw(at, Brio::BrioTransform2D());
    EXPECT_EQ(at.draws.size(), 1u);
}

TEST(FaderTest, WidgetFaderTakesInputOnlyWhenItShows)
{
    SizedImage image(8, 8);
    Brio::TWidgetFader overlay(&image);
    EXPECT_FALSE(overlay.IsVisible());
    EXPECT_TRUE(overlay.IsDisabled());
    overlay.SetAlpha(0.01f);
    EXPECT_TRUE(overlay.IsVisible());
    EXPECT_FALSE(overlay.IsDisabled());
    overlay.SetAlpha(0.0f);
    EXPECT_FALSE(overlay.IsVisible());
    EXPECT_TRUE(overlay.IsDisabled());

    overlay.SetSize(800, 600);
    const Brio::Rect rect = overlay.GetRect();
    EXPECT_TRUE(rect.mX == 0 && rect.mY == 0 && rect.mWidth == 800 && rect.mHeight == 600);
    overlay.SetAlpha(0.5f);

    // A copy is a plain fader.
    std::unique_ptr<Brio::TClipContent> copy(overlay.Clone());
    const Brio::TClipContent& content = *copy;
    EXPECT_EQ(typeid(content), typeid(TFader));
    const Brio::TWidgetFader fromFader(*static_cast<TFader*>(copy.get()));
    EXPECT_TRUE(fromFader.IsVisible());
    EXPECT_EQ(fromFader.GetWidth(), 800);
}

// A screen's fade overlay is an image of any size (a single black pixel, usually) sized to the
// screen and drawn at the screen's centre: it covers the screen exactly, without filtering. The
// image is stretched to the fader's size before the position moves it; moved first, the
// stretch would scale the position too (the pixel's centre would land at 512 x 1024 across).
TEST(FaderTest, WidgetFaderCoversTheScreenWhateverItsImageSize)
{
    struct Case {
        int imageWidth, imageHeight, screenWidth, screenHeight;
    };
    const Case cases[] = {
        {1, 1, 1024, 768},       // the black pixel over the game's screen
        {8, 8, 800, 600},        // a small tile
        {2048, 1536, 1024, 768}, // an image larger than the screen
        {1024, 768, 1024, 768},  // an image of the screen's size
        {3, 5, 1023, 767},       // odd sizes: the centre is at the integer half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.imageWidth) + "x" + std::to_string(c.imageHeight) + " on " +
                     std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        SizedImage image(c.imageWidth, c.imageHeight);
        Brio::TWidgetFader overlay(&image);
        overlay.SetSize(c.screenWidth, c.screenHeight);
        overlay.SetAlpha(1.0f);
        DrawRecorder g;
        overlay.Draw(g);
        ASSERT_EQ(g.draws.size(), 1u);
        EXPECT_FALSE(g.draws[0].filter);
        EXPECT_TRUE(g.GetLinearFilter()) << "the filter is restored";
        const float halfWidth = static_cast<float>(c.imageWidth) / 2.0f;
        const float halfHeight = static_cast<float>(c.imageHeight) / 2.0f;
        // Integer halves place the overlay: an odd size leaves it half a pixel short.
        const float left = static_cast<float>(c.screenWidth / 2) - static_cast<float>(c.screenWidth) / 2.0f;
        const float top = static_cast<float>(c.screenHeight / 2) - static_cast<float>(c.screenHeight) / 2.0f;
        EXPECT_TRUE(FaderAt(Corner(g.draws[0], -halfWidth, -halfHeight), left, top));
        EXPECT_TRUE(FaderAt(Corner(g.draws[0], halfWidth, halfHeight), left + static_cast<float>(c.screenWidth),
                       top + static_cast<float>(c.screenHeight)));
    }
}

// Updates in steps until time t (from 0) and returns the alpha.
struct Checkpoint {
    float time;
    float alpha;
    bool fadingIn;
};

void ExpectTimeline(TFaderInf& fader, float step, const std::vector<Checkpoint>& checkpoints)
{
    float time = 0.0f;
    for (const Checkpoint& point : checkpoints) {
        while (time + step * 0.5f < point.time) {
            fader.Update(step);
            time += step;
        }
        EXPECT_NEAR(fader.GetAlpha(), point.alpha, 1e-5f) << "at " << point.time;
        EXPECT_EQ(fader.IsFadingIn(), point.fadingIn) << "at " << point.time;
    }
}

TEST(FaderTest, SelfFadingPhasesAndWaits)
{
    TFaderInf fader;
    fader.SetFadeInTime(1.0f);
    fader.SetFadeOutTime(2.0f);
    fader.mWaitTimeHigh = 0.5f;
    fader.mWaitTimeLow = 0.25f;
    fader.Restart();
    ExpectTimeline(fader, 0.25f, {
        {0.0f, 0.0f, true}, {0.5f, 0.5f, true}, {1.0f, 1.0f, true}, {1.5f, 1.0f, true},
        {2.0f, 0.75f, false}, {3.5f, 0.0f, false}, {3.75f, 0.0f, false}, {4.25f, 0.5f, true},
    });
    EXPECT_FALSE(fader.IsFinished());

    // Between its bounds, from the top when it starts fading out.
    TFaderInf bounded;
    bounded.SetMinAlpha(0.2f);
    bounded.SetMaxAlpha(0.6f);
    bounded.SetFadingIn(false);
    bounded.Restart();
    ExpectTimeline(bounded, 0.25f, {{0.0f, 0.6f, false}, {0.5f, 0.4f, false}, {1.0f, 0.2f, false}});

    // Fade times are kept above 0.
    bounded.SetFadeInTime(0.0f);
    EXPECT_FLOAT_EQ(bounded.GetFadeInTime(), 0.001f);
}

TEST(FaderTest, CyclesEndTheFaderAfterThatManyReversals)
{
    struct Case {
        int cycles;
        int finishStep; // in steps of 0.25 s with fade times 1 and no waits
    };
    for (const Case c : {Case{0, 5}, Case{1, 9}, Case{2, 13}}) {
        TFaderInf fader;
        fader.SetLooping(false);
        fader.SetCycles(c.cycles);
        int calls = 0;
        fader.SetFinishCallback([&] { ++calls; });
        fader.Restart();
        int finishedAt = 0;
        for (int step = 1; step <= 24; ++step) {
            fader.Update(0.25f);
            if (fader.IsFinished() && finishedAt == 0)
                finishedAt = step;
        }
        EXPECT_EQ(finishedAt, c.finishStep) << c.cycles << " cycles";
        EXPECT_EQ(calls, 1) << c.cycles << " cycles";
        EXPECT_FALSE(fader.IsRunning());
    }
}

TEST(FaderTest, FinishAndStopTurnTheFaderFromWhereItStands)
{
    // Finish(false) during a fade-in at 0.75: it fades out from 0.75, reaches the minimum
    // 1.5 s later and then finishes.
    TFaderInf fader;
    fader.SetFadeOutTime(2.0f);
    fader.Restart();
    fader.Update(0.75f);
    int calls = 0;
    fader.SetFinishCallback([&] { ++calls; });
    fader.Finish(false);
    EXPECT_FALSE(fader.IsFadingIn());
    EXPECT_FLOAT_EQ(fader.GetTimer(), 0.5f);
    ExpectTimeline(fader, 0.25f, {{0.25f, 0.625f, false}, {1.5f, 0.0f, false}});
    EXPECT_FALSE(fader.IsFinished());
    fader.Update(0.25f);
    EXPECT_TRUE(fader.IsFinished());
    EXPECT_EQ(calls, 1);

    // Finishing in the current direction only ends the looping.
    TFaderInf same;
    same.Restart();
    same.Update(0.5f);
    same.Finish(true);
    EXPECT_FLOAT_EQ(same.GetTimer(), 0.5f);
    EXPECT_FALSE(same.IsLooping());

    // StopAfterFade: finish at the end of the next phase in the given direction.
    struct Case {
        bool fadeIn;
        int finishStep;
    };
    for (const Case c : {Case{true, 3}, Case{false, 7}}) {
        TFaderInf stopping;
        stopping.Restart();
        stopping.Update(0.5f);
        stopping.StopAfterFade(c.fadeIn);
        int finishedAt = 0;
        for (int step = 1; step <= 12 && finishedAt == 0; ++step) {
            stopping.Update(0.25f);
            if (stopping.IsFinished())
                finishedAt = step;
        }
        EXPECT_EQ(finishedAt, c.finishStep) << "stop after fading " << (c.fadeIn ? "in" : "out");
    }
}

TEST(FaderTest, SetTimePlacesTheFaderInItsCycle)
{
    TFaderInf reference;
    reference.mWaitTimeHigh = 0.5f;
    reference.SetTime(2.0f);
    // In-phase 1.5 s: 0.5 s into the fade-out.
    EXPECT_FALSE(reference.IsFadingIn());
    EXPECT_FLOAT_EQ(reference.GetTimer(), 0.5f);
    EXPECT_FLOAT_EQ(reference.GetAlpha(), 0.5f);

    // Whole cycles (2.5 s) drop out.
    TFaderInf later;
    later.mWaitTimeHigh = 0.5f;
    later.SetFinished(true);
    later.SetRunning(false);
    later.SetTime(2.0f + 3 * 2.5f);
    EXPECT_TRUE(later.IsRunning());
    EXPECT_FALSE(later.IsFadingIn());
    EXPECT_NEAR(later.GetTimer(), 0.5f, 1e-5f);
    EXPECT_NEAR(later.GetAlpha(), 0.5f, 1e-5f);
}

TEST(FaderTest, SelfFadingDrawsOnlyWhileRunningWithItsBlending)
{
    SizedImage image(8, 8);
    TFaderInf fader(&image);
    fader.SetAdditive(true);
    fader.mFiltering = false;
    fader.SetAlpha(1.0f);
    DrawRecorder g;
    fader.Draw(g, Brio::BrioTransform2D());
    ASSERT_EQ(g.draws.size(), 1u);
    EXPECT_EQ(g.draws[0].blend, Brio::Graphics::kBlendAdditive);
    EXPECT_FALSE(g.draws[0].filter);
    EXPECT_EQ(g.GetBlendMode(), Brio::Graphics::kBlendNormal);
    EXPECT_TRUE(g.GetLinearFilter());

    fader.SetFinished(true); // a finished fader still shows its last alpha
    fader.Draw(g, Brio::BrioTransform2D());
    fader.SetRunning(false);
    fader.Draw(g, Brio::BrioTransform2D());
    fader.Update(0.5f);
    EXPECT_EQ(g.draws.size(), 2u);
    EXPECT_FLOAT_EQ(fader.GetAlpha(), 1.0f);
}

// Counts the places where the float's four bytes occur in the text.
int CountFloat(const std::string& bytes, float value)
{
    char pattern[sizeof value];
    std::memcpy(pattern, &value, sizeof value);
    int count = 0;
    for (std::size_t at = bytes.find(std::string(pattern, sizeof value)); at != std::string::npos;
         at = bytes.find(std::string(pattern, sizeof value), at + 1))
        ++count;
    return count;
}

TEST(FaderTest, SelfFadingArchiveHoldsTheFaderFieldsOnce)
{
    auto fader = boost::make_shared<TFaderInf>();
    fader->SetMinAlpha(0.125f);
    fader->SetMaxAlpha(0.875f);
    fader->SetSize(33, 44);
    fader->SetColor(Color(10, 20, 30, 40));
    fader->SetParentColor(Color(250, 240, 230, 220));
    fader->SetFadeInTime(1.5f);
    fader->SetFadeOutTime(2.5f);
    fader->mWaitTimeLow = 0.75f;
    fader->mWaitTimeHigh = 1.25f;
    fader->SetFadingIn(false);
    fader->SetLooping(false);
    fader->mFiltering = true;
    fader->SetCycles(7);
    fader->SetAdditive(true);
    fader->Update(0.0625f);
    fader->SetAlpha(0.3456789f);
    bool called = false;
    fader->SetFinishCallback([&] { called = true; });

    const boost::shared_ptr<TFader> saved = fader;
    const std::string bytes = SaveToBytes(saved);
    EXPECT_EQ(CountFloat(bytes, 0.3456789f), 1);

    boost::shared_ptr<TFader> loadedBase;
    LoadFromBytes(bytes, loadedBase);
    const auto loaded = boost::dynamic_pointer_cast<TFaderInf>(loadedBase);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetAlpha(), 0.3456789f);
    EXPECT_EQ(loaded->GetMinAlpha(), 0.125f);
    EXPECT_EQ(loaded->GetMaxAlpha(), 0.875f);
    EXPECT_EQ(loaded->GetWidth(), 33);
    EXPECT_EQ(loaded->GetHeight(), 44);
    EXPECT_EQ(loaded->GetColor(), Color(10, 20, 30, 40));
    EXPECT_EQ(loaded->GetEffectiveColor(), fader->GetEffectiveColor());
    EXPECT_EQ(loaded->GetTimer(), 0.0625f);
    EXPECT_EQ(loaded->GetCycles(), 7);
    EXPECT_FALSE(loaded->IsFadingIn());
    EXPECT_FALSE(loaded->IsLooping());
    EXPECT_TRUE(loaded->mFiltering);
    EXPECT_EQ(loaded->mWaitTimeLow, 0.75f);
    EXPECT_EQ(loaded->mWaitTimeHigh, 1.25f);
    EXPECT_EQ(loaded->GetImage(), nullptr);
    // Read back and written again, the record is the same; the finish callback is not in it.
    const boost::shared_ptr<TFader> again = loaded;
    EXPECT_EQ(SaveToBytes(again), bytes);
    loaded->Finish(true);
    for (int i = 0; i < 40; ++i)
        loaded->Update(0.25f);
    EXPECT_TRUE(loaded->IsFinished());
    EXPECT_FALSE(called);
}

TEST(FaderTest, FadeStartersMoveTheAlphaToTheirTarget)
{
    struct Case {
        const char* name;
        float start;
        std::function<boost::shared_ptr<Brio::TCommand>(const boost::shared_ptr<TFader>&, Brio::TCommandManager&)> fade;
        std::vector<float> alphas; // after each tick of 0.25 s
    };
    const std::vector<Case> cases = {
        {"fade in", 0.25f, [](const auto& f, auto& m) { return Brio::StartFadeInOut(f, m, true, 0.5f, 0.0f); },
         {0.625f, 1.0f, 1.0f}},
        {"fade out, delayed", 1.0f, [](const auto& f, auto& m) { return Brio::StartFadeInOut(f, m, false, 0.5f, 0.25f); },
         {1.0f, 0.5f, 0.0f}},
        {"to a value", 0.8f, [](const auto& f, auto& m) { return Brio::StartFadeTo(f, m, 0.3f, 1.0f, 0.0f); },
         {0.675f, 0.55f, 0.425f, 0.3f, 0.3f}},
        {"by an amount, held by the bound", 0.25f, [](const auto& f, auto& m) { return Brio::StartFadeBy(f, m, 1.0f, 1.0f, 0.0f); },
         {0.5f, 0.75f, 1.0f, 1.0f}},
        {"time 0 changes nothing", 0.5f, [](const auto& f, auto& m) { return Brio::StartFadeTo(f, m, 1.0f, 0.0f, 0.0f); },
         {0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fader = boost::make_shared<TFader>();
        fader->SetAlpha(c.start);
        Brio::TCommandManager manager;
        c.fade(fader, manager);
        for (float alpha : c.alphas) {
            manager.Update(0.25f);
            EXPECT_NEAR(fader->GetAlpha(), alpha, 1e-5f);
        }
        EXPECT_TRUE(manager.GetCommands().empty());
    }

    // A fade does not keep its fader alive, and goes on harmlessly without it.
    Brio::TCommandManager manager;
    auto fader = boost::make_shared<TFader>();
    Brio::StartFadeInOut(fader, manager, true, 1.0f, 0.0f);
    manager.Update(0.25f);
    fader.reset();
    manager.Update(0.25f);
    EXPECT_EQ(manager.GetCommands().size(), 1u);

    // One alpha unit per second, through a callback a save cannot keep.
    auto plain = boost::make_shared<TFader>();
    const auto update = Brio::MakeFaderAlphaUpdate(plain);
    update(0.25f);
    EXPECT_FLOAT_EQ(plain->GetAlpha(), 0.25f);
    Brio::ResetUnmatchedCallbackCount();
    Brio::TCommandManager unsaved;
    unsaved.AddUpdateCommand(update, 1.0f, 0.0f);
    SaveToBytes(unsaved);
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 1u);
}

} // namespace
} // namespace BrioTest
