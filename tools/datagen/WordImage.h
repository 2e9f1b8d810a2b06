#pragma once

// The images of the draw list: those that carry words (buttons, signs, captions), the frames
// and panels that carry the game's own text, and the pictures, drawn for the demo data.

#include "tools/datagen/Canvas.h"
#include "tools/datagen/DrawList.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/TextPainter.h"

#include <string>

namespace Brio::DataGen {

// The image's shape in its colour, lit from above, with its words in the middle: in bold
// DejaVu as large as fits with a margin (on two lines when that is larger), light with a dark
// rim on a dark colour, dark on a light one. False with the reason when the typeface lacks a
// character or the words cannot be read at that size.
bool DrawWordImage(Canvas& canvas, const ImageItem& item, TextPainter& painter, std::string& error);

// A frame or panel for the game's own text, without words: a box is a panel lit from above
// with a light rule inside its rim; a frame is the rim alone round a clear middle; an edge is
// a frame's side, a rule across the image's middle between clear halves, which a frame drawn
// from pieces stretches along each side; a corner is the frame's upper-right corner centred
// on the image, its rules leaving to the left and downwards.
void DrawPanelImage(Canvas& canvas, const ImageItem& item);

// The image a draw-list line asks for: its words, its panel, or its shape in its colour with
// its picture over it; with none of them, the plain shape. No image carries its resource id.
// False with the reason when the words or the picture cannot be drawn.
bool DrawListedImage(Canvas& canvas, const ImageItem& item, const PictureTable& pictures,
                     PicturePainter& picturePainter, TextPainter& textPainter, std::string& error);

// The smallest pixel size at which words are still read at 1024 x 768.
constexpr int kSmallestWordSize = 11;

} // namespace Brio::DataGen
