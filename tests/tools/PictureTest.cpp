// Pictures: the steps a draw-list line or a location description writes, how the draw list names
// and combines them, and what the painter draws for them: the emoji of the colour emoji font, and
// the shapes and pieces whose form the game relies on (a pipe's openings, the labyrinth's walls,
// an arrow's way, the cursor's tip).

#include "tools/datagen/DrawList.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/TextPainter.h"
#include "tools/datagen/WordImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Brio::DataGen;
using testing::HasSubstr;

namespace {

// Reads one step that the test expects to be well formed. It uses EXPECT because ASSERT returns
// without a value and cannot stand in a function that returns one, so after a failed parse the
// test goes on with whatever the step then holds.
PictureStep Step(const std::string& text)
{
    PictureStep step;
    std::string error;
    EXPECT_TRUE(ParsePictureStep(text, step, error)) << text << ": " << error;
    return step;
}

// The alpha byte is the top one of the pixel, so the shift alone leaves a value from 0, clear, to
// 255, opaque.
std::uint8_t Alpha(const Canvas& canvas, int x, int y)
{
    return static_cast<std::uint8_t>(canvas.At(x, y) >> 24);
}

// The canvas painted with one picture over a clear start.
Canvas Painted(PicturePainter& painter, const std::string& picture, int width, int height)
{
    Canvas canvas(width, height);
    PictureSteps steps;
    std::string error;
    // The table is empty, so the text must be a step such as "disc:#ffffff"; a picture's name
    // would not resolve here.
    EXPECT_TRUE(ResolvePicture(picture, PictureTable(), steps, error)) << error;
    EXPECT_TRUE(painter.Paint(canvas, steps, error)) << picture << ": " << error;
    return canvas;
}

// One painter serves the tests of this program, made at the first call and kept until the end.
// Tests that need a different font path make a painter of their own.
PicturePainter& Painter()
{
    static PicturePainter painter(BRIO_EMOJI_FONT);
    return painter;
}

} // namespace

TEST(Picture, StepsReadTheirKindArgumentsAndBox)
{
    // The kind ends at the colon, commas part the arguments, and the box follows the '@' as left,
    // top, width and height in fractions of the canvas.
    PictureStep step = Step("emoji:1F511,r45,flip,#a0a0a0@0.1,0.2,0.5,0.25");
    EXPECT_EQ(step.kind, "emoji");
    EXPECT_EQ(step.args, (std::vector<std::string>{"1F511", "r45", "flip", "#a0a0a0"}));
    EXPECT_FLOAT_EQ(step.left, 0.1f);
    EXPECT_FLOAT_EQ(step.top, 0.2f);
    EXPECT_FLOAT_EQ(step.width, 0.5f);
    EXPECT_FLOAT_EQ(step.height, 0.25f);
    step = Step("labwalls:#7a6a48");
    // A step without a box takes the full width.
    EXPECT_FLOAT_EQ(step.width, 1.0f);
    EXPECT_EQ(Step("pipe:corner,#e0e0e0").args[0], "corner");
    EXPECT_EQ(Step("line:#000000,1.5,rising").args.size(), 3u);
    // Colours may have six or eight digits, the last two of eight being the alpha, and are kept as
    // text.
    EXPECT_EQ(Step("grad:#00000080,#ffffff").args[0], "#00000080");
    // The hyphen does not split "seed-3": colour, count, seed and direction make four arguments.
    EXPECT_EQ(Step("stal:#808080,count4,seed-3,up").args.size(), 4u);
    EXPECT_EQ(Step("cels:4").kind, "cels");
}

TEST(Picture, BadStepsAreRefusedWithWhatIsWrong)
{
    // Each text is wrong in one way. 110000 lies one past the last Unicode code point, 10FFFF; "r"
    // lacks its number; and the boxes have three numbers, no width, or a left edge far outside the
    // canvas.
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"sparkle:#ffffff", "unknown picture step 'sparkle'"},
        {"emoji", "the step emoji takes 1 argument(s) first"},
        {"emoji:XYZ", "bad argument 'XYZ' of the step emoji"},
        {"emoji:110000", "bad argument '110000'"},
        {"emoji:1F511,wobble", "bad argument 'wobble'"},
        {"emoji:1F511,r", "bad argument 'r'"},
        {"box:red", "bad argument 'red' of the step box"},
        {"box:#12345", "bad argument '#12345'"},
        {"box:#ffffff,grain", "bad argument 'grain'"},
        {"pipe:bend,#ffffff", "bad argument 'bend' of the step pipe"},
        {"cels:2.5", "bad argument '2.5' of the step cels"},
        {"box:#ffffff@0,0,1", "a step's box is @left,top,width,height"},
        {"box:#ffffff@0,0,0,1", "a step's box is @left,top,width,height"},
        {"box:#ffffff@5,0,1,1", "a step's box is @left,top,width,height"},
    };
    for (const auto& c : cases) {
        // Both are made anew for each case, so a message left by an earlier case cannot satisfy
        // the check.
        PictureStep step;
        std::string error;
        EXPECT_FALSE(ParsePictureStep(c.text, step, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.fault)) << c.text;
    }
}

TEST(Picture, TheDrawListNamesPicturesAndImagesShowThem)
{
    DrawList list;
    std::string error;
    // IMAGE_KEY uses the picture key two lines before it is defined, so an image's picture may be
    // named later in the list. Picture lines are stricter and may use only names from earlier
    // lines.
    ASSERT_TRUE(ParseDrawList("image IMAGE_KEY k.png 8x8 #000000 none picture key\n"
                              "picture base box:#202020 disc:#ffffff@0.25,0.25,0.5,0.5\n"
                              "picture key base emoji:1F511@0.1,0.1,0.8,0.8\n"
                              "picture two base@0,0,0.5,1 base@0.5,0.5,0.5,0.5\n"
                              "image IMAGE_GEM g.png 8x8 #102030 box picture gem:#ff0000\n"
                              "image IMAGE_OLD o.png 8x8 #102030 disc\n",
                              list, error))
        << error;
    ASSERT_EQ(list.images.size(), 3u);
    EXPECT_EQ(list.images[0].shape, Shape::None);
    EXPECT_EQ(list.images[0].picture, "key");
    // A picture given as a step on the image line is kept as its text and needs no name.
    EXPECT_EQ(list.images[1].picture, "gem:#ff0000");
    EXPECT_EQ(list.images[2].picture, "");

    // An earlier picture stands for its steps; with a box, laid into that box.
    ASSERT_EQ(list.pictures["key"].size(), 3u);
    // The two steps of base come first and the emoji last, in the order written, so the emoji is
    // painted on top.
    EXPECT_EQ(list.pictures["key"][2].kind, "emoji");
    const PictureSteps& two = list.pictures["two"];
    // Two uses of base, each of two steps, make four; the odd indices are its disc.
    ASSERT_EQ(two.size(), 4u);
    // The disc's own box is 0.25,0.25,0.5,0.5. Laid into 0,0,0.5,1, its left is 0 + 0.25 * 0.5 =
    // 0.125 and its width 0.5 * 0.5 = 0.25. In the second box, which starts at 0.5, left and top
    // are both 0.5 + 0.25 * 0.5 = 0.625.
    EXPECT_FLOAT_EQ(two[1].left, 0.125f);
    EXPECT_FLOAT_EQ(two[1].width, 0.25f);
    EXPECT_FLOAT_EQ(two[3].left, 0.625f);
    EXPECT_FLOAT_EQ(two[3].top, 0.625f);

    PictureSteps steps;
    EXPECT_TRUE(ResolvePicture("key", list.pictures, steps, error));
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_TRUE(ResolvePicture("disc:#ffffff", list.pictures, steps, error));
    // The vector held three steps before this call, so resolving replaces its contents and does
    // not append.
    EXPECT_EQ(steps.size(), 1u);
    // Without a colon the text is looked up as a name, and the error names it.
    EXPECT_FALSE(ResolvePicture("lock", list.pictures, steps, error));
    EXPECT_EQ(error, "no picture is named lock");
    // Only the emoji adds a code point; the box and the disc of base add none.
    EXPECT_EQ(PictureCodePoints(list.pictures["key"]), (std::set<std::uint32_t>{0x1F511}));
}

TEST(Picture, AnImageWithNeitherPictureNorWordsIsItsPlainShapeWithoutItsId)
{
    // Lines as the builder reads them, drawn as it draws them: large enough for any label, so
    // a written id would change pixels the plain shape leaves alone.
    DrawList list;
    std::string error;
    ASSERT_TRUE(ParseDrawList("image IMAGE_TROP_LIST_BACKGROUND l.jpg 320x96 #d8c8a0 box\n"
                              "image IMAGE_CREDITS_RIBBON r.png 512x48 #a03040 box\n"
                              "image IMAGE_DARK_DISC d.png 200x120 #202830 disc\n"
                              "image IMAGE_SOME_FRAME f.png 240x80 #6a4a2a frame\n"
                              "image IMAGE_SOME_GLOW g.png 160x160 #fff0a0 glow\n"
                              "image IMAGE_BLACK_PIXEL p.png 1x1 #000000 box\n",
                              list, error))
        << error;
    TextPainter text;
    ASSERT_TRUE(text.Open(error)) << error;
    for (const ImageItem& item : list.images) {
        SCOPED_TRACE(item.label);
        // The same shape is drawn twice, once as the builder does it and once with DrawShape
        // alone, and whole canvases are compared, so one stray pixel is enough to fail.
        Canvas drawn(item.width, item.height), plain(item.width, item.height);
        ASSERT_TRUE(DrawListedImage(drawn, item, list.pictures, Painter(), text, error)) << error;
        DrawShape(plain, item.shape, item.rgb);
        EXPECT_EQ(drawn.pixels, plain.pixels);
    }
    // A box is its colour and its rim's, nothing written on it; the black pixel stays black.
    for (const std::size_t i : {0u, 5u}) {
        const ImageItem& item = list.images[i];
        Canvas drawn(item.width, item.height);
        ASSERT_TRUE(DrawListedImage(drawn, item, list.pictures, Painter(), text, error)) << error;
        const std::set<std::uint32_t> colours(drawn.pixels.begin(), drawn.pixels.end());
        // Fill and rim make two colours, and lettering in another colour would add a third. The
        // single pixel has no room for a rim and shows one, hence "at most".
        EXPECT_LE(colours.size(), 2u) << item.label;
        EXPECT_TRUE(colours.count(0xFF000000u | item.rgb)) << item.label;
    }
}

TEST(Picture, TheDrawListRefusesPicturesItCannotRead)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"image A a.png 4x4 #000000 none", "line 1: an image of no shape needs a picture: a.png"},
        {"image A a.png 4x4 #000000 box picture", "line 1: after the shape: picture <picture>, words"},
        {"image A a.png 4x4 #000000 box picture lock", "line 1: no picture is named lock"},
        {"image A a.png 4x4 #000000 box picture box:#zzzzzz", "line 1: bad argument '#zzzzzz' of the step box"},
        {"picture lock", "line 1: picture <name> <step>..."},
        {"picture Lock box:#000000", "line 1: a picture's name is lower-case letters"},
        {"picture box box:#000000", "line 1: a picture's name is lower-case letters, digits and '-', and no step's kind"},
        {"picture a box:#000000\npicture a disc:#000000", "line 2: picture named twice: a"},
        {"picture a b\npicture b box:#000000", "line 1: the picture a uses b, which no earlier picture line names"},
        {"picture a box:#000000\npicture b a@0,0,2", "line 2: a step's box is @left,top,width,height"},
    };
    for (const auto& c : cases) {
        DrawList list;
        std::string error;
        EXPECT_FALSE(ParseDrawList(c.text, list, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
    }
}

TEST(PicturePainter, AnEmojiFillsItsBoxAndNothingElse)
{
    // The box is the right half of the canvas, a square of 32 by 32 pixels starting at column 32.
    const Canvas canvas = Painted(Painter(), "emoji:1F511@0.5,0,0.5,1", 64, 32);
    // The bounds start inside out, so the first drawn pixel sets all four. If nothing is drawn,
    // the width comes to -1 - 64 + 1 = -64 and the size check below fails.
    int left = 64, right = -1, top = 32, bottom = -1;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (Alpha(canvas, x, y) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Kept in its box, scaled to fill it one way, in colour.
    EXPECT_GE(left, 32);
    // An emoji need not be square, so only one direction has to fill the box; 30 of 32 leaves two
    // pixels for clear margins.
    EXPECT_TRUE(right - left + 1 >= 30 || bottom - top + 1 >= 30) << left << " " << right << " " << top << " " << bottom;
    // Red and blue would be equal in a grey drawing, so a difference at the centre shows that
    // colour came through.
    const std::uint32_t middle = canvas.At((left + right) / 2, (top + bottom) / 2);
    EXPECT_NE((middle >> 16) & 0xFF, middle & 0xFF) << "an emoji keeps its colours";

    // Tinted: the picture in that colour's hue, as a figure of stone or gold.
    const Canvas gold = Painted(Painter(), "emoji:1F5FF,#d0a030", 32, 32);
    // The tint has red 0xD0 against blue 0x30, and the centre pixel must lean the same way.
    const std::uint32_t p = gold.At(16, 16);
    EXPECT_GT((p >> 16) & 0xFF, p & 0xFF) << "gold has more red than blue";
}

TEST(PicturePainter, WhatItCannotDrawIsAnErrorWithTheReason)
{
    Canvas canvas(16, 16);
    std::string error;
    // The font holds no colour picture for a plain letter.
    EXPECT_FALSE(Painter().Paint(canvas, {Step("emoji:41")}, error));
    EXPECT_THAT(error, HasSubstr("holds no colour picture for U+0041"));
    // One code point without a picture fails the whole preload, even beside one that the font
    // holds, and the message names the one at fault.
    EXPECT_FALSE(Painter().Preload({0x1F511, 0x41}, error));
    EXPECT_THAT(error, HasSubstr("U+0041"));

    // Making a painter with a bad path reports nothing; the error comes when an emoji is painted.
    // The same painter then still draws a disc, so the failure does not spoil it for steps that
    // need no font.
    PicturePainter missing("/nonexistent/NoEmoji.ttf");
    EXPECT_FALSE(missing.Paint(canvas, {Step("emoji:1F511")}, error));
    EXPECT_THAT(error, HasSubstr("cannot read the colour emoji font /nonexistent/NoEmoji.ttf"));
    // The message also names the package that supplies the font.
    EXPECT_THAT(error, HasSubstr("fonts-noto-color-emoji"));
    // Shapes need no font.
    EXPECT_TRUE(missing.Paint(canvas, {Step("disc:#ff0000")}, error)) << error;
}

TEST(PicturePainter, PipesOpenWhereTheirPieceEnds)
{
    // The corner joins the left and top edges' middles; the straight piece the top and bottom.
    const Canvas corner = Painted(Painter(), "pipe:corner,#e0e0e0", 64, 64);
    // Open ends must be fully opaque at the very edge, since a soft end would show as a seam where
    // two pieces meet.
    EXPECT_EQ(Alpha(corner, 0, 32), 255);
    EXPECT_EQ(Alpha(corner, 32, 0), 255);
    EXPECT_EQ(Alpha(corner, 63, 32), 0);
    EXPECT_EQ(Alpha(corner, 32, 63), 0);
    EXPECT_EQ(Alpha(corner, 0, 0), 0) << "the bend leaves its inner corner clear";
    // The canvas is narrower than it is high, yet the pipe still leaves the outermost columns, 0
    // and 23, clear.
    const Canvas straight = Painted(Painter(), "pipe:straight,#e0e0e0", 24, 64);
    EXPECT_EQ(Alpha(straight, 12, 0), 255);
    EXPECT_EQ(Alpha(straight, 12, 63), 255);
    EXPECT_EQ(Alpha(straight, 12, 32), 255);
    EXPECT_EQ(Alpha(straight, 0, 32), 0);
    EXPECT_EQ(Alpha(straight, 23, 32), 0);
}

TEST(PicturePainter, TheLabyrinthsWallsStandOnTheQuartersOfItsTileTable)
{
    // Sixteen frames of 80 pixels side by side make the width of 1280.
    const Canvas tiles = Painted(Painter(), "labwalls:#7a6a48", 1280, 80);
    for (int frame = 0; frame < 16; ++frame)
        for (int quarter = 0; quarter < 4; ++quarter) {
            // The centre of a quarter, away from its borders. Frame 5, quarter 2 gives x = 400 + 0
            // + 20 = 420 and y = 40 + 20 = 60; the table has a wall there, so the pixel must be
            // opaque.
            const int x = frame * 80 + (quarter % 2) * 40 + 20;
            const int y = (quarter / 2) * 40 + 20;
            EXPECT_EQ(Alpha(tiles, x, y), LabTileWall(frame, quarter) ? 255 : 0) << frame << " " << quarter;
        }
}

TEST(PicturePainter, ArrowsPointTheirWayAndTheCursorsTipIsItsTopLeft)
{
    // The points lie on the arrow's axis, 3 pixels from either end of a 32 pixel canvas. With no
    // way given the arrow points up.
    const struct {
        const char* picture;
        int tipX, tipY, tailX, tailY;
    } cases[] = {
        {"arrow:#f0c040", 16, 3, 16, 29},
        {"arrow:#f0c040,down", 16, 29, 16, 3},
        {"arrow:#f0c040,left", 3, 16, 29, 16},
        {"arrow:#f0c040,right", 29, 16, 3, 16},
    };
    for (const auto& c : cases) {
        const Canvas arrow = Painted(Painter(), c.picture, 32, 32);
        // Above half is enough, as the drawn edges may be softened.
        EXPECT_GT(Alpha(arrow, c.tipX, c.tipY), 128) << c.picture;
        EXPECT_GT(Alpha(arrow, c.tailX, c.tailY), 128) << c.picture;
        // The head is wide where the tail is narrow: beside the tail lies nothing.
        const bool across = c.tipY == 16;
        // Steps 12 pixels off the axis at the tail's end: from (16, 29) to (28, 29) for the
        // upright arrow, from (29, 16) to (29, 28) for the one pointing left.
        const int sideX = across ? c.tailX : c.tailX + 12;
        const int sideY = across ? c.tailY + 12 : c.tailY;
        EXPECT_EQ(Alpha(arrow, sideX, sideY), 0) << c.picture;
    }
    const Canvas pointer = Painted(Painter(), "pointer:#ffffff", 32, 32);
    // The pixel next to the top left corner must be drawn, while the top right stays clear.
    EXPECT_GT(Alpha(pointer, 1, 1), 128);
    EXPECT_EQ(Alpha(pointer, 30, 2), 0);
}

TEST(PicturePainter, ShapesCelsAndFullScreenPictures)
{
    const Canvas box = Painted(Painter(), "box:#336699@0.25,0.25,0.5,0.5", 16, 16);
    // The box covers pixels 4 to 11 each way, so (8, 8) is inside and (1, 1) outside; six digits
    // of colour mean full opacity.
    EXPECT_EQ(box.At(8, 8), 0xFF336699u);
    EXPECT_EQ(box.At(1, 1), 0u);
    const Canvas half = Painted(Painter(), "box:#33669980", 4, 4);
    // The last two of eight digits are the alpha, and it arrives unchanged on a clear canvas.
    EXPECT_EQ(Alpha(half, 2, 2), 0x80);
    const Canvas disc = Painted(Painter(), "disc:#ffffff", 32, 32);
    EXPECT_EQ(Alpha(disc, 16, 16), 255);
    EXPECT_EQ(Alpha(disc, 0, 0), 0);
    const Canvas ring = Painted(Painter(), "ring:#ffffff", 32, 32);
    // The ring is hollow at its centre and solid near the rim.
    EXPECT_EQ(Alpha(ring, 16, 16), 0);
    EXPECT_EQ(Alpha(ring, 16, 1), 255);

    // Each cel gets the steps after "cels".
    DrawList list;
    std::string error;
    // Four cels of a 64 pixel strip are 16 wide. The disc's box then spans columns 4 to 11 and
    // rows 16 to 31 of each cel, so its centre is at (8, 24) and column 1 stays clear.
    ASSERT_TRUE(ParseDrawList("picture strip box:#000000@0,0,1,0.5 cels:4 disc:#ffffff@0.25,0.5,0.5,0.5\n", list, error));
    Canvas strip(64, 32);
    ASSERT_TRUE(Painter().Paint(strip, list.pictures["strip"], error)) << error;
    for (int cel = 0; cel < 4; ++cel) {
        EXPECT_EQ(Alpha(strip, cel * 16 + 8, 24), 255) << cel;
        EXPECT_EQ(Alpha(strip, cel * 16 + 1, 24), 0) << cel;
    }
    EXPECT_EQ(Alpha(strip, 40, 4), 255) << "the steps before cels cover the whole image";

    // A full-screen picture is painted at half its size: still covering every pixel, edges too.
    Canvas screen(1024, 768, 0xFF000000u);
    ASSERT_TRUE(Painter().Paint(screen, {Step("grad:#ff0000,#0000ff")}, error)) << error;
    EXPECT_TRUE(screen.IsOpaque());
    // The canvas began black, so strong red in the first corner and strong blue in the last show
    // that both were painted. The limit of 0xF0 allows a little of the other colour to mix in.
    EXPECT_GT((screen.At(0, 0) >> 16) & 0xFF, 0xF0u);
    EXPECT_GT(screen.At(1023, 767) & 0xFF, 0xF0u);
}
