/*
 * Checks the 2D drawing context, from its state and clipping to text layout and the queued GUI
 * context. The tests run on a fixture whose renderer records the calls it gets, and expectations
 * compare log lines or recorded draws in call order. A fake font with fixed widths makes line
 * breaks and positions computable by hand. The GUI context is one shared object that outlives a
 * test, so tests that replay its queue empty it first. Two tests raise a real SIGTERM and must
 * then clear the request and reset the process's signal handling.
 */
#include "framework/graphics/Graphics.h"

#include "framework/app/BrioAppBase.h"
#include "framework/graphics/Font.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"
#include "platform/Signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

using namespace Brio;
using BrioTest::RecordingRenderer;
using Lines = std::vector<std::wstring>;
using Log = std::vector<std::string>;

namespace {

// Widths per character (1 for any other), ascent 10, height 16; records its draws and can
// draw a rectangle through the context it is given.
class FakeFont : public Font {
public:
    FakeFont()
    {
        // The text tests count on these two numbers: a text box starts 10 above its baseline, and
        // lines are 16 apart before any spacing offset.
        mAscent = 10;
        mHeight = 16;
    }
    bool Load(const std::string&) override { return false; }
    float CharWidth(wchar_t c) const override
    {
        // Looked up with find because the method is const and operator[] would insert an entry for
        // each unknown character.
        const auto it = widths.find(c);
        return it == widths.end() ? 1.0f : it->second;
    }
    float StringWidth(const std::wstring& text) const override
    {
        float w = 0;
        for (wchar_t c : text) w += CharWidth(c);
        return w;
    }
    void DrawString(Graphics& g, float x, float y, const BrioTransform2D& transform, const std::wstring& text,
                    const Color& color) override
    {
        // Only the translation part of the transform is kept, in tx and ty. The position is stored
        // as received, which shows that the context hands over x and y without its own
        // translation.
        calls.push_back({x, y, transform.m20, transform.m21, text, color.ToInt()});
        // Draws through the context passed in, so a test can see whether a draw made during a
        // replay is queued or sent on.
        if (drawRect) g.DrawRect(x, y, 1, 1);
    }
    void SetLineSpacingOffset(int offset) { mLineSpacingOffset = offset; }

    struct Call {
        float x, y, tx, ty;
        std::wstring text;
        std::uint32_t color;
    };
    // A character without an entry is 1 wide, so the width of most test strings is simply their
    // length.
    std::map<wchar_t, float> widths;
    std::vector<Call> calls;
    bool drawRect = false;
};

class GraphicsTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so renderer already exists here although it is
    // declared after system.
    GraphicsTest() { system->mRenderer = renderer; }

    BrioTest::ScopedTestSystem system;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    BrioTest::SizedImage image{40, 20};
};

TEST_F(GraphicsTest, DefaultStateAndClipFromTheApplication)
{
    // Built before an application is installed, so the clip falls back to a width of 1024.
    Graphics plain;
    EXPECT_EQ(plain.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(plain.GetBlendMode(), 0u);
    EXPECT_TRUE(plain.GetLinearFilter());
    EXPECT_TRUE(plain.GetImageBlending());
    EXPECT_FALSE(plain.GetTintImages());
    EXPECT_EQ(plain.GetTextureAddressMode(), kAddressClamp);
    EXPECT_EQ(plain.GetFont(), nullptr);
    EXPECT_EQ(plain.GetClipRect().mWidth, 1024.0f);

    struct App : BrioAppBase {
        App()
        {
            mWidth = 800;
            mHeight = 600;
        }
    };
    system->mApplication = std::make_shared<App>();
    // Built after the application is installed, so its clip starts at 800x600.
    Graphics g;
    EXPECT_EQ(g.GetClipRect().mWidth, 800.0f);
    EXPECT_EQ(g.GetClipRect().mHeight, 600.0f);
    g.SetClipRect(1, 2, 3, 4);
    // Goes back to the application's size and reaches the renderer as a call of its own, not as a
    // clip rectangle of 800x600.
    g.ResetClipRect();
    EXPECT_EQ(g.GetClipRect().mWidth, 800.0f);
    EXPECT_EQ(renderer->log, (Log{"clip 1,2 3x4", "reset clip"}));
}

// The frame's clear, called through the renderer's interface, is one more entry of the
// recording: what was recorded before it stays.
TEST_F(GraphicsTest, TheRecordingRendererKeepsItsLogOverAFramesClear)
{
    Graphics g;
    g.SetClipRect(1, 2, 3, 4);
    Brio::Renderer& frame = *renderer;
    frame.Clear();
    EXPECT_EQ(renderer->log, (Log{"clip 1,2 3x4", "clear"}));
    // Unlike the frame's clear, this empties the recording. The other tests use it to drop the
    // calls of their setup before the step they check.
    renderer->ClearLog();
    EXPECT_TRUE(renderer->log.empty());
}

TEST_F(GraphicsTest, BlendModeEncodings)
{
    // An explicit pair has 0xFF on top, then the source factor, the destination factor and a zero
    // low byte: 0xFF020300 gives 2 and 3. Pairs that have a short mode read back as that mode, so
    // 0xFF040100 becomes 1 and 0xFF040500 becomes 0. An unknown value such as 7 falls back to
    // factors 4,5 and reads back as 0.
    const struct {
        std::uint32_t mode;
        int src, dst;
        std::uint32_t readBack;
    } cases[] = {
        {0, 4, 5, 0},
        {1, 4, 1, 1},
        {0xFF040100, 4, 1, 1},
        {0xFF020300, 2, 3, 0xFF020300},
        {0xFF040500, 4, 5, 0},
        {7, 4, 5, 0},
        {0xFF020301, 4, 5, 0},  // low byte set: not an explicit pair
    };
    for (const auto& c : cases) {
        // A new context for each case keeps an earlier mode from leaking in, while the recording
        // is shared and has to be emptied.
        Graphics g;
        renderer->ClearLog();
        g.SetBlendMode(c.mode);
        int src = 0, dst = 0;
        g.GetBlendFactors(src, dst);
        EXPECT_EQ(src, c.src) << std::hex << c.mode;
        EXPECT_EQ(dst, c.dst) << std::hex << c.mode;
        EXPECT_EQ(g.GetBlendMode(), c.readBack) << std::hex << c.mode;
        // Exactly one call is expected even for mode 0, which is the default already: the setter
        // does not skip an unchanged value.
        EXPECT_EQ(renderer->log, Log{"blend " + std::to_string(c.src) + "," + std::to_string(c.dst)});
    }
    Graphics g;
    renderer->ClearLog();
    // This setter changes the state without telling the renderer. The factors read back in the
    // explicit form: 2 in the third byte and 3 in the second give 0xFF020300.
    g.SetBlendFactors(2, 3);
    EXPECT_TRUE(renderer->log.empty());
    EXPECT_EQ(g.GetBlendMode(), 0xFF020300u);
}

TEST_F(GraphicsTest, StateSettersReachTheRendererOnlyWhileActive)
{
    Graphics g;
    // One filter setting becomes two calls, mag then min, with 0 for off and 2 for on. One address
    // mode likewise becomes a call for U and one for V.
    g.SetLinearFilter(false);
    g.SetTextureAddressMode(kAddressWrap);
    g.SetClipRect(1, 2, 30, 40);
    g.SetLinearFilter(true);
    EXPECT_EQ(renderer->log, (Log{"mag 0", "min 0", "addressU 0", "addressV 0", "clip 1,2 30x40", "mag 2", "min 2"}));

    renderer->ClearLog();
    // Outside a flush the GUI context is inactive: its setters store the state but send nothing.
    // Even PopState stays silent, though on an active context it resends the restored state.
    GuiGraphics& gui = GetGuiGraphics(g);
    EXPECT_FALSE(gui.IsActive());
    gui.SetLinearFilter(false);
    gui.SetBlendMode(1);
    gui.SetClipRect(5, 5, 5, 5);
    gui.PushState();
    gui.PopState();
    EXPECT_TRUE(renderer->log.empty());
    EXPECT_FALSE(gui.GetLinearFilter());

    // Without a renderer the setters must still store their values and a draw must simply return,
    // so the mode can be read back afterwards.
    system->mRenderer.reset();
    Graphics none;
    none.SetBlendMode(1);
    none.DrawRect(0, 0, 1, 1);
    EXPECT_EQ(none.GetBlendMode(), 1u);
}

TEST_F(GraphicsTest, ClipRectIntersectsRelativeToTheTranslation)
{
    // The clip spans 100 to 300 across and 100 to 200 down, and each rectangle is first moved by
    // 110,120. In the second case 110 to 610 is cut at 300, leaving a width of 190, and 120 to 620
    // is cut at 200, leaving a height of 80. A rectangle fully outside gives all zeros, while one
    // that just touches keeps its position with no size.
    const struct {
        float x, y, w, h;
        FRect expected;
    } cases[] = {
        {0, 0, 50, 50, {110, 120, 50, 50}},           // inside the clip after translation
        {0, 0, 500, 500, {110, 120, 190, 80}},        // cut at the right and bottom
        {-100, -100, 500, 500, {100, 100, 200, 100}},  // covers it: the clip stays
        {200, 0, 10, 10, {0, 0, 0, 0}},               // right of it: nothing left
        {0, 0, -5, 10, {0, 0, 0, 0}},                 // negative width
        {190, 80, 50, 50, {300, 200, 0, 0}},          // touches the corner: an empty rectangle there
    };
    for (const auto& c : cases) {
        Graphics g;
        // SetClipRect takes screen coordinates and ignores the translation; ClipRect below is the
        // one that adds it.
        g.SetClipRect(100, 100, 200, 100);
        g.SetTranslation(110, 120);
        g.ClipRect(c.x, c.y, c.w, c.h);
        const FRect& r = g.GetClipRect();
        EXPECT_EQ(r.mX, c.expected.mX) << c.x << "," << c.y;
        EXPECT_EQ(r.mY, c.expected.mY) << c.x << "," << c.y;
        EXPECT_EQ(r.mWidth, c.expected.mWidth) << c.x << "," << c.y;
        EXPECT_EQ(r.mHeight, c.expected.mHeight) << c.x << "," << c.y;
        // The renderer must receive the intersected rectangle too, not only the context's own
        // state.
        EXPECT_EQ(renderer->clip.mWidth, c.expected.mWidth);
    }
}

TEST_F(GraphicsTest, PopStateRestoresAndResendsTheSavedState)
{
    Graphics g;
    g.SetColor(Color(1, 2, 3, 4));
    g.SetClipRect(10, 20, 30, 40);
    // Saves the colour and clip set above together with the defaults: no translation, blend mode
    // 0, clamped addressing and linear filtering.
    g.PushState();
    g.SetColor(Color::White);
    g.SetTranslation(5, 5);
    g.SetBlendMode(1);
    g.SetTextureAddressMode(kAddressWrap);
    g.SetLinearFilter(false);
    g.SetClipRect(0, 0, 1, 1);
    // Drops the calls made by the changes above, so that the log holds only what the restore
    // sends.
    renderer->ClearLog();
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(g.GetTranslateX(), 0.0f);
    // The order of the calls is part of the expectation: clip, blend, addressing, then filter.
    // Colour and translation do not appear because they travel with each draw.
    EXPECT_EQ(renderer->log,
              (Log{"clip 10,20 30x40", "blend 4,5", "addressU 1", "addressV 1", "mag 2", "min 2"}));

    renderer->ClearLog();
    g.PopState();  // nothing saved any more
    EXPECT_TRUE(renderer->log.empty());
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));

    // A copy takes the state but not the saved states.
    g.PushState();
    g.SetColor(Color::Green);
    Graphics copy(g);
    copy.PopState();
    EXPECT_EQ(copy.GetColor(), Color::Green);
    // The heap copy follows the same rule: popping it finds nothing saved and leaves it green.
    const auto heap = g.CreateCopy();
    heap->PopState();
    EXPECT_EQ(heap->GetColor(), Color::Green);
    // Popping the two copies did not use up g's own saved state, so this still brings back the
    // first colour.
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
}

TEST_F(GraphicsTest, DrawFormsAddTranslationColourAndMask)
{
    Graphics g;
    g.SetTranslation(100, 200);
    // The top byte is the alpha, here 0x80; the log prints colours in the same layout.
    g.SetColor(Color(0x80112233));
    g.SetImageBlending(false);
    const FRect src(2, 4, 6, 8);

    // The mask in the log depends on what a form is given: 4 for a position or transform alone, 39
    // with a size, 47 with a source rectangle.
    g.DrawImage(&image, 1, 2);
    g.DrawImage(&image, 1, 2, src);
    g.DrawImage(&image, FRect(3, 4, 30, 40), src);
    g.DrawImageStretched(&image, 5, 6, 7, 8);
    // The scale is applied before the offset, which is why 101,202 arrives unscaled. The other
    // order would give 202,606.
    g.DrawImageTransformed(&image, MakeScaleTransform(2, 3), 1, 2);
    g.DrawImageTransformed(&image, BrioTransform2D(), src, 1, 2);
    // A plain fill is sent as a transformed one placed by its centre: 100 + 10 + 4/2 = 112 and 200
    // + 20 + 6/2 = 223. The transformed fill below gets no half size added, since its matrix
    // already says where the centre lies.
    g.FillRect(10, 20, 4, 6);
    g.FillRectTransformed(MakeTranslationTransform(1, 1), 3, 3);
    g.DrawRect(1, 2, 3, 4);
    g.DrawLine(1, 2, 3, 4);
    EXPECT_EQ(renderer->DrawLog(), (Log{
                                       "image 101,202 mask 4",
                                       "image 101,202 mask 47",
                                       "image 103,204 mask 47",
                                       "image 105,206 mask 39",
                                       "imageT 101,202 mask 4",
                                       "imageT 101,202 mask 47",
                                       "fillT 112,223 4x6 80112233",
                                       "fillT 101,201 3x3 80112233",
                                       "rect 101,202 3x4 80112233",
                                       "line 101,202 103,204 80112233",
                                   }));
    const auto& d = renderer->draws;
    EXPECT_EQ(d[0].params.mColor, 0x80112233u);
    // Without a target size, the source rectangle's 6x8 becomes the drawn size; the next form
    // passes its own 30x40.
    EXPECT_EQ(d[1].params.mWidth, 6.0f);
    EXPECT_EQ(d[1].params.mHeight, 8.0f);
    EXPECT_EQ(d[1].params.mSource.mX, 2.0f);
    EXPECT_FALSE(d[1].params.mBlend);
    EXPECT_EQ(d[2].params.mWidth, 30.0f);
    EXPECT_EQ(d[2].params.mHeight, 40.0f);
    EXPECT_EQ(d[3].params.mWidth, 7.0f);
    EXPECT_FALSE(d[3].params.mBlend);
    EXPECT_EQ(d[4].matrix.m00, 2.0f);  // the transform first, then the translation
    EXPECT_EQ(d[4].matrix.m11, 3.0f);
    EXPECT_EQ(d[5].params.mWidth, 6.0f);
    EXPECT_EQ(d[4].image, &image);
}

TEST_F(GraphicsTest, TransparentColourSkipsFillsAndOutlinesButNotLines)
{
    Graphics g;
    // Only the alpha is zero while the other channels are full, so a skipped draw can only be due
    // to the alpha.
    g.SetColor(Color(255, 255, 255, 0));
    g.FillRect(0, 0, 10, 10);
    g.FillRectTransformed(BrioTransform2D(), 10, 10);
    g.DrawRect(0, 0, 10, 10);
    g.DrawLine(0, 0, 10, 10);
    EXPECT_EQ(renderer->DrawLog(), Log{"line 0,0 10,10 00ffffff"});
}

TEST_F(GraphicsTest, BatchesGetTheTranslationOnACopy)
{
    Graphics g;
    SpriteItem items[2];
    items[0].mX = 1;
    items[0].mY = 2;
    items[1].mX = 3;
    items[1].mY = 4;
    SpriteItemTransformed itemsT[1];
    itemsT[0].mMatrix = MakeTranslationMatrix3(5, 6);

    // With no translation there is nothing to add, and the items arrive with their own values.
    g.DrawImageBatch(&image, items, 2);  // no translation: passed as it is
    g.SetTranslation(10, 20);
    // The second round shows that the translation went to a copy. Added in place, the first item's
    // x would go from 1 to 11 and then to 21.
    for (int frame = 0; frame < 2; ++frame) {
        g.DrawImageBatch(&image, items, 2);
        g.DrawImageBatchTransformed(&image, itemsT, 1);
    }
    // One batch without translation, then two per round. Indices 1 and 3 are the plain batches,
    // and the one after each is the transformed batch.
    ASSERT_EQ(renderer->draws.size(), 5u);
    EXPECT_EQ(renderer->draws[0].sprites[1].mX, 3.0f);
    for (int i : {1, 3}) {
        EXPECT_EQ(renderer->draws[i].sprites[0].mX, 11.0f);
        EXPECT_EQ(renderer->draws[i].sprites[1].mY, 24.0f);
        EXPECT_EQ(renderer->draws[i + 1].spritesT[0].mMatrix.m20, 15.0f);
        EXPECT_EQ(renderer->draws[i + 1].spritesT[0].mMatrix.m21, 26.0f);
    }
    EXPECT_EQ(items[0].mX, 1.0f);
    EXPECT_EQ(itemsT[0].mMatrix.m20, 5.0f);
}

TEST_F(GraphicsTest, DrawStringJustifiesAndSkipsTextOutsideTheClip)
{
    FakeFont font;
    Graphics g;
    g.DrawString(L"abcd", 0, 0, -1, nullptr);  // no font: nothing
    g.SetFont(&font);
    g.SetColor(Color(0xFF102030));
    g.SetTranslation(100, 100);
    g.SetClipRect(100, 100, 50, 50);
    // "abcd" is 4 wide, so x 10 becomes 8 centred and 6 right-aligned. After the translation the
    // clip covers 0 to 50 in these coordinates. A box that only touches an edge is skipped: x -4
    // ends at 0 and y 60 starts at 50, while x -3.5 leaves half a unit inside. At y 0 the baseline
    // lies on the clip's top, and the text is dropped although the font is 16 high.
    const struct {
        const char* name;
        float x, y;
        int justification;
        bool drawn;
        float drawnX;
    } cases[] = {
        {"centred", 10, 20, 0, true, 8},
        {"right", 10, 20, 1, true, 6},
        {"left", 10, 20, -1, true, 10},
        {"other value is left", 10, 20, 5, true, 10},
        {"left of the clip", -4, 20, -1, false, 0},
        {"just inside the left edge", -3.5f, 20, -1, true, -3.5f},
        {"above the clip (baseline on its top)", 10, 0, -1, false, 0},
        {"below the clip (box top on its bottom)", 10, 60, -1, false, 0},
        {"right of the clip", 50, 20, -1, false, 0},
    };
    for (const auto& c : cases) {
        font.calls.clear();
        g.DrawString(L"abcd", c.x, c.y, c.justification, nullptr);
        ASSERT_EQ(font.calls.size(), c.drawn ? 1u : 0u) << c.name;
        // drawnX has no meaning for a skipped text, and there is no recorded call to read.
        if (!c.drawn) continue;
        EXPECT_EQ(font.calls[0].x, c.drawnX) << c.name;
        EXPECT_EQ(font.calls[0].y, c.y) << c.name;
        EXPECT_EQ(font.calls[0].color, 0xFF102030u) << c.name;
        EXPECT_EQ(font.calls[0].tx, 0.0f) << c.name;  // the identity when no transform is given
    }

    // A transform moves the box it is tested with, and goes to the font.
    font.calls.clear();
    // Moves the box from x 10 to 510, past the clip's right edge, so the font is not called.
    const BrioTransform2D away = MakeTranslationTransform(500, 0);
    g.DrawString(L"abcd", 10, 20, -1, &away);
    EXPECT_TRUE(font.calls.empty());
    // The reverse case: x 110 lies outside the clip and only the transform brings it back to 10.
    const BrioTransform2D back = MakeTranslationTransform(-100, 0);
    g.DrawString(L"abcd", 110, 20, -1, &back);
    ASSERT_EQ(font.calls.size(), 1u);
    EXPECT_EQ(font.calls[0].tx, -100.0f);
}

TEST_F(GraphicsTest, WordWrap)
{
    FakeFont font;
    // The one character wider than 1, used to exceed a line's limit on its own.
    font.widths[L'W'] = 3;
    // A line ends as soon as its width reaches the limit, not only when it passes it. In "abc def"
    // at 5.5 the "e" makes 6, so the break goes back to the space, which belongs to neither line.
    // Without a space the break comes before the character that reached the limit, but a line
    // takes at least one character, or a limit of 0 would never advance. With that limit a space
    // ends an empty line of its own.
    const struct {
        const char* name;
        std::wstring text;
        float width;
        Lines lines;
    } cases[] = {
        {"back to the space", L"abc def", 5.5f, {L"abc", L"def"}},
        {"fits", L"abc def", 10, {L"abc def"}},
        {"several words", L"one two three", 8.5f, {L"one two", L"three"}},
        {"breaks at the space that reaches the width", L"abcde fg", 5.5f, {L"abcde", L"fg"}},
        {"no space: before the character that reaches the width", L"abcdefgh", 3.5f, {L"abc", L"def", L"gh"}},
        {"the width reached exactly breaks", L"abcd", 3, {L"ab", L"cd"}},
        {"newlines", L"ab\ncd", 100, {L"ab", L"cd"}},
        {"empty line kept", L"ab\n\ncd", 100, {L"ab", L"", L"cd"}},
        {"no empty last line", L"ab\n", 100, {L"ab"}},
        {"empty text", L"", 10, {}},
        {"a character wider than the line stands alone", L"aWb", 2.5f, {L"a", L"W", L"b"}},
        {"every character wider than the line", L"abc", 0.5f, {L"a", L"b", L"c"}},
        {"zero width", L"ab c", 0, {L"a", L"b", L"", L"c"}},
    };
    Graphics g;
    // Without a font there are no widths to measure, and the list stays empty.
    Lines none;
    g.SplitIntoLines(L"abc", 2, none);
    EXPECT_TRUE(none.empty());
    g.SetFont(&font);
    for (const auto& c : cases) {
        Lines lines;
        g.SplitIntoLines(c.text, c.width, lines);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// A text of many lines is split with a stop between runs of characters: a program asked to
// end does not wait for the rest of a huge text's layout.
TEST_F(GraphicsTest, WrappingAHugeTextStopsWhenTheProgramIsAskedToEnd)
{
    FakeFont font;
    // The fake font's height of 16 plus this offset gives the spacing.
    font.SetLineSpacingOffset(4);  // line spacing 20
    std::wstring text;
    // At a limit of 4.5 the first letter of the next word makes the width 5, so each "aaa "
    // becomes one line and the whole text has 20000.
    for (int i = 0; i < 20000; ++i)
        text += L"aaa ";
    EXPECT_EQ(GetWordWrappedHeight(&font, text, 4.5f), 20000 * 20.0f);

    // Has to come before the raise: the default action of SIGTERM would end the test process.
    platform::InstallTerminationHandlers();
    // raise returns only after the handler has run, so the request can be checked on the next
    // line.
    std::raise(SIGTERM);
    ASSERT_TRUE(platform::TerminationRequested());
    const float stopped = GetWordWrappedHeight(&font, text, 4.5f);
    // The request stays set until it is cleared, and would cut short the full layout measured at
    // the end.
    platform::ClearTerminationRequest();
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, SIG_DFL);
    // The test does not fix where the layout stops, only that lines are missing from the height.
    EXPECT_LT(stopped, 20000 * 20.0f);
    EXPECT_EQ(GetWordWrappedHeight(&font, text, 4.5f), 20000 * 20.0f);
}

// Each line of a wrapped text is measured to be placed, after the whole split: a program asked
// to end while a huge text's lines are measured does not wait for the rest of them.
TEST_F(GraphicsTest, DrawingAHugeWrappedTextStopsWhenTheProgramIsAskedToEnd)
{
    // Asks the program to end as its first line is measured.
    class EndingFont : public FakeFont {
    public:
        // Raising from inside the first measurement places the request after the split, so the
        // split itself runs to its end and only the measuring can be cut short.
        float StringWidth(const std::wstring& text) const override
        {
            // The count is on the left of the test so that it advances on each call, whether or
            // not the signal is wanted.
            if (measured++ == 0 && endOnFirst)
                std::raise(SIGTERM);
            return FakeFont::StringWidth(text);
        }
        mutable int measured = 0;
        bool endOnFirst = false;
    };
    EndingFont font;
    std::wstring text;
    for (int i = 0; i < 20000; ++i)
        text += L"aaa ";
    Graphics g;
    g.SetFont(&font);
    g.DrawStringWordWrapped(text, 0, 0, 4.5f, -1, nullptr);
    // One measurement for each line, including the many far below the clip. It also shows that the
    // split does not use StringWidth.
    EXPECT_EQ(font.measured, 20000);

    platform::InstallTerminationHandlers();
    // The count must be back at 0, since the font raises the signal only on its first measurement.
    font.measured = 0;
    font.endOnFirst = true;
    g.DrawStringWordWrapped(text, 0, 0, 4.5f, -1, nullptr);
    EXPECT_TRUE(platform::TerminationRequested());
    platform::ClearTerminationRequest();
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, SIG_DFL);
    // The line that raised the signal was measured. How many follow before the stop is left open.
    EXPECT_GE(font.measured, 1);
    EXPECT_LT(font.measured, 20000);
}

TEST_F(GraphicsTest, WrappedHeightAndWrappedDrawing)
{
    FakeFont font;
    font.SetLineSpacingOffset(4);  // line spacing 20
    // Each word is 3 wide and a second one does not fit in 4.5, so there are three lines of 20.
    EXPECT_EQ(GetWordWrappedHeight(&font, L"aaa bbb ccc", 4.5f), 60.0f);
    EXPECT_EQ(GetWordWrappedHeight(nullptr, L"aaa bbb ccc", 4.5f), 0.0f);

    Graphics g;
    g.SetFont(&font);
    // The first line is drawn at the given y and the others 20 apart. Each x is 10 - 3 = 7, which
    // also shows that the space at the break is not measured; with it, x would be 6.
    g.DrawStringWordWrapped(L"aaa bbb ccc", 10, 100, 4.5f, 1, nullptr);
    ASSERT_EQ(font.calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(font.calls[i].y, 100.0f + 20.0f * i);
        EXPECT_EQ(font.calls[i].x, 7.0f);  // right-aligned at 10
    }
    EXPECT_EQ(font.calls[2].text, L"ccc");
}

TEST_F(GraphicsTest, GuiQueueReplaysEveryKindInOrderWithItsState)
{
    FakeFont font;
    Graphics frame;
    frame.SetTranslation(1000, 0);
    GuiGraphics& gui = GetGuiGraphics(frame);
    // Both calls give the same object. The second also loads the state of a default context, so
    // the frame's translation of 1000 is gone before the next lines set a new one.
    EXPECT_EQ(&gui, &GetGuiGraphics(Graphics()));
    // The queue is shared, so entries left from earlier use have to go before the draws are
    // counted.
    gui.ClearQueue();
    gui.SetTranslation(10, 20);
    gui.SetFont(&font);
    gui.SetColor(Color(0xFF0000FF));

    gui.DrawImage(&image, 1, 1);
    gui.DrawImageTransformed(&image, BrioTransform2D(), 1, 1);
    // The state changes between the draws are deliberate: a queued draw must keep the state it was
    // made under, not the one in force at the flush.
    gui.SetBlendMode(1);
    gui.FillRect(0, 0, 4, 4);
    gui.SetClipRect(0, 0, 500, 400);
    gui.DrawRect(0, 0, 4, 4);
    gui.SetLinearFilter(false);
    gui.DrawLine(0, 0, 4, 4);
    SpriteItem item;
    item.mX = 2;
    item.mY = 4;
    item.mWidth = 6;
    item.mHeight = 8;
    item.mColor = 0xFF00FF00;
    gui.DrawImageBatch(&image, &item, 1);
    gui.DrawImageBatch(&image, &item, 0);  // an empty batch is not replayed
    SpriteItemTransformed itemT;
    gui.DrawImageBatchTransformed(&image, &itemT, 1);
    gui.SetTextureAddressMode(kAddressWrap);
    gui.DrawString(L"hi", 5, 6, -1, nullptr);
    gui.DrawString(L"", 5, 6, -1, nullptr);  // nor an empty text
    const BrioTransform2D turn = MakeTranslationTransform(7, 7);
    gui.DrawString(L"yo", 5, 6, -1, &turn);

    // The full log is checked here, so neither a draw nor a state change may have got out before
    // the flush.
    EXPECT_TRUE(renderer->log.empty());
    EXPECT_TRUE(font.calls.empty());

    gui.Flush();
    EXPECT_EQ(renderer->DrawLog(), (Log{
                                       "image 11,21 mask 4",
                                       "imageT 11,21 mask 4",
                                       "fillT 12,22 4x4 ff0000ff",
                                       "rect 10,20 4x4 ff0000ff",
                                       "line 10,20 14,24 ff0000ff",
                                       "batchT 1",
                                       "batchT 1",
                                   }));
    // The queued plain batch became matrices to the sprites' centres, translation included.
    const auto& sprite = renderer->draws[5].spritesT.at(0);
    // The centre is the translation plus the position plus half the size: 10 + 2 + 6/2 = 15 across
    // and 20 + 4 + 8/2 = 28 down.
    EXPECT_EQ(sprite.mMatrix.m20, 15.0f);
    EXPECT_EQ(sprite.mMatrix.m21, 28.0f);
    EXPECT_EQ(sprite.mWidth, 6.0f);
    EXPECT_EQ(sprite.mColor, 0xFF00FF00u);
    // The two texts show up in the font's record and not in the draw log, because the fake font
    // sends nothing to the renderer for them.
    ASSERT_EQ(font.calls.size(), 2u);
    EXPECT_EQ(font.calls[0].text, L"hi");
    EXPECT_EQ(font.calls[1].tx, 7.0f);

    // Each draw is preceded by its own state: blend, clip, filter, addressing.
    const auto stateBefore = [&](const std::string& draw) {
        // Collects the entries that stand between the named draw and the one before it.
        Log state;
        for (std::size_t i = 0; i < renderer->log.size() && renderer->log[i] != draw; ++i) {
            const std::string& e = renderer->log[i];
            // An earlier draw starts the collection again. Lines and batches are not recognised
            // here, which is enough for the two draws asked about, as both come before the first
            // batch.
            if (e.rfind("image", 0) == 0 || e.rfind("fillT", 0) == 0 || e.rfind("rect", 0) == 0) state.clear();
            else state.push_back(e);
        }
        return state;
    };
    // The blend mode was set before this draw and the new clip after it, so the clip is still the
    // full 1024x768.
    EXPECT_EQ(stateBefore("fillT 12,22 4x4 ff0000ff"),
              (Log{"blend 4,1", "clip 0,0 1024x768", "mag 2", "min 2", "addressU 1", "addressV 1"}));
    // By now the clip and filter changes apply, but wrapped addressing was set only after the
    // line, so it is still 1.
    EXPECT_EQ(stateBefore("line 10,20 14,24 ff0000ff"),
              (Log{"blend 4,1", "clip 0,0 500x400", "mag 0", "min 0", "addressU 1", "addressV 1"}));

    // Afterwards: the state from before the flush, an empty queue, queueing again.
    EXPECT_EQ(gui.GetTranslateX(), 10.0f);
    EXPECT_FALSE(gui.IsActive());
    renderer->ClearLog();
    // The first flush emptied the queue, so a second one has no draws to repeat.
    gui.Flush();
    EXPECT_TRUE(renderer->DrawLog().empty());
    gui.DrawRect(0, 0, 1, 1);
    EXPECT_TRUE(renderer->DrawLog().empty());
    // Throws away the queued rectangle without drawing it, which the flush below confirms.
    gui.ClearQueue();
    gui.Flush();
    EXPECT_TRUE(renderer->DrawLog().empty());
}

TEST_F(GraphicsTest, DrawsMadeWhileFlushingGoStraightToTheRenderer)
{
    FakeFont font;
    font.drawRect = true;  // the font draws a rectangle through the context it gets
    GuiGraphics& gui = GetGuiGraphics(Graphics());
    gui.ClearQueue();
    gui.SetFont(&font);
    gui.DrawString(L"x", 3, 4, -1, nullptr);
    gui.DrawRect(0, 0, 9, 9);
    gui.Flush();
    // During the flush the context is active, so the font's rectangle goes out at once, ahead of
    // the one queued after the text. Had it been queued, it would come later or turn up in the
    // second flush.
    EXPECT_EQ(renderer->DrawLog(), (Log{"rect 3,4 1x1 ff000000", "rect 0,0 9x9 ff000000"}));
    renderer->ClearLog();
    gui.Flush();
    EXPECT_TRUE(renderer->DrawLog().empty());
}

TEST_F(GraphicsTest, GuiGraphicsTakesTheGivenState)
{
    Graphics g;
    g.SetTranslation(3, 4);
    g.SetColor(Color::Yellow);
    g.PushState();
    // Overwrites whatever state the shared context still had from earlier use.
    GuiGraphics& gui = GetGuiGraphics(g);
    EXPECT_EQ(gui.GetTranslateX(), 3.0f);
    EXPECT_EQ(gui.GetColor(), Color::Yellow);
    gui.PopState();  // g's saved states are not copied
    EXPECT_EQ(gui.GetColor(), Color::Yellow);
}

} // namespace
