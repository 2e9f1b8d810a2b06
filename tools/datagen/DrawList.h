#pragma once

// The list of what the demo-data builder draws, read from a text file of data/. One item a
// line, fields separated by blanks; a line whose first field begins with '#' is a comment:
//
//   image <label> <path> <width>x<height> #RRGGBB <shape> [picture <picture> | words "<text>" | panel [edge|corner]]
//                                                            shape: box, disc, frame, glow,
//                                                            labtiles or none
//   picture <name> <step or earlier picture[@box]>...        a picture (Picture.h)
//   font  <path> <typeface> <pixel size> [outline <pixels>]  typeface: sans, sans-bold, serif or serif-bold
//   sound <label> <path> <frequency Hz> <milliseconds>
//
// An image is a flat shape in the colour, never with its label (the resource id) on it; a
// box is opaque, the other shapes have transparent parts. An image with a picture is its shape
// in the colour (none: clear) with the picture drawn over it; the picture is a name
// a picture line gives, before or after, or one step written out. An image with words is a
// button, a sign or a caption: it shows those words (UTF-8) instead, never an id or a file
// name; a panel is a frame or panel for the game's own text and shows no words (an edge or a
// corner: the side or the upper-right corner of a frame drawn from pieces). The path's
// extension picks the format: ".png", or ".jpg" for an opaque box. Labtiles is the
// labyrinth's tileset: 16 frames side by side, each a cell whose quarters are
// walls (in the colour) or clear, in the order of the level's tile table. A font is a
// descriptor script (".txt") and its image, the descriptor's folder + "_" + its name +
// ".png", drawn from the DejaVu typeface at that size, with a dark rim round each glyph when
// an outline is given. A sound is a short tone (".wav").
// Header-only: the tests read the same list.

#include "tools/datagen/Picture.h"

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Brio::DataGen {

enum class Shape { Box, Disc, Frame, Glow, LabTiles, None };

// A frame or panel for the game's own text, or a piece of a frame drawn from pieces.
enum class Panel { None, Whole, Edge, Corner };

struct ImageItem {
    std::string label;
    std::string path;
    int width = 0;
    int height = 0;
    std::uint32_t rgb = 0;
    Shape shape = Shape::Box;
    std::string words;   // what a button, sign or caption says; empty: no words
    Panel panel = Panel::None;  // a frame for the game's own text: no words at all
    std::string picture;  // empty: the plain shape
};

struct FontItem {
    std::string path;
    std::string typeface;  // sans, sans-bold, serif or serif-bold
    int pixelSize = 0;
    int outline = 0;
};

struct SoundItem {
    std::string label;
    std::string path;
    int frequency = 0;
    int milliseconds = 0;
};

struct DrawList {
    std::vector<ImageItem> images;
    std::vector<FontItem> fonts;
    std::vector<SoundItem> sounds;
    PictureTable pictures;
};

inline bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "fonts/Text.txt" -> "Text.png": the image name the descriptor names.
inline std::string FontImageName(const std::string& descriptorPath)
{
    const std::size_t slash = descriptorPath.rfind('/');
    std::string name = descriptorPath.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.substr(0, name.rfind('.')) + ".png";
}

// "fonts/Text.txt" -> "fonts/_Text.png": where the font looks for that image.
inline std::string FontImagePath(const std::string& descriptorPath)
{
    const std::size_t slash = descriptorPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : descriptorPath.substr(0, slash + 1);
    return folder + "_" + FontImageName(descriptorPath);
}

namespace detail {

inline bool ParseInt(const std::string& text, int low, int high, int& out)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return out >= low && out <= high;
}

// A relative path with '/' separators, no empty, "." or ".." step.
inline bool IsPlainPath(const std::string& path)
{
    if (path.empty() || path.size() > 200 || path.find('\\') != std::string::npos)
        return false;
    std::istringstream steps(path);
    std::string step;
    std::size_t count = 0;
    while (std::getline(steps, step, '/')) {
        if (step.empty() || step == "." || step == "..")
            return false;
        ++count;
    }
    return count > 0 && path.back() != '/';
}

} // namespace detail

// Whether a text shown to a player would be a name from inside the game instead: a resource
// or string id (capitals, digits and underscores, with an underscore) or a file name.
inline bool LooksLikeIdOrFileName(const std::string& text)
{
    const bool idLetters = !text.empty() && text.find('_') != std::string::npos &&
                           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
    const bool fileName = text.find('/') != std::string::npos || text.find('\\') != std::string::npos ||
                          EndsWith(text, ".png") || EndsWith(text, ".jpg") || EndsWith(text, ".xml") ||
                          EndsWith(text, ".txt") || EndsWith(text, ".wav");
    return idLetters || fileName;
}

// Reads the list; false with "line N: reason" in error for the first bad line.
inline bool ParseDrawList(const std::string& text, DrawList& out, std::string& error)
{
    out = DrawList();
    std::set<std::string> paths;
    std::vector<std::pair<std::size_t, int>> pictureLines;  // image index, line
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        std::istringstream fieldStream(line);
        std::vector<std::string> f;
        for (std::string field; fieldStream >> field;)
            f.push_back(field);
        if (f.empty() || f[0][0] == '#')
            continue;
        const auto claim = [&](const std::string& path) {
            if (!detail::IsPlainPath(path))
                return fail("bad path '" + path + "'");
            if (!paths.insert(path).second)
                return fail("path drawn twice: " + path);
            return true;
        };
        if (f[0] == "image") {
            if (f.size() < 6)
                return fail("image <label> <path> <width>x<height> #RRGGBB <shape> [picture <picture> | words \"<text>\" | panel [edge|corner]]");
            ImageItem item;
            item.label = f[1];
            item.path = f[2];
            const std::size_t x = f[3].find('x');
            if (x == std::string::npos || !detail::ParseInt(f[3].substr(0, x), 1, 4096, item.width) ||
                !detail::ParseInt(f[3].substr(x + 1), 1, 4096, item.height))
                return fail("bad size '" + f[3] + "'");
            if (f[4].size() != 7 || f[4][0] != '#' ||
                f[4].find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                return fail("bad colour '" + f[4] + "'");
            item.rgb = static_cast<std::uint32_t>(std::stoul(f[4].substr(1), nullptr, 16));
            if (f[5] == "box")
                item.shape = Shape::Box;
            else if (f[5] == "disc")
                item.shape = Shape::Disc;
            else if (f[5] == "frame")
                item.shape = Shape::Frame;
            else if (f[5] == "glow")
                item.shape = Shape::Glow;
            else if (f[5] == "labtiles")
                item.shape = Shape::LabTiles;
            else if (f[5] == "none")
                item.shape = Shape::None;
            else
                return fail("unknown shape '" + f[5] + "'");
            if (f.size() == 8 && f[6] == "picture") {
                item.picture = f[7];
                pictureLines.emplace_back(out.images.size(), number);
            } else if (item.shape == Shape::None) {
                return fail("an image of no shape needs a picture: " + item.path);
            }
            const bool jpeg = EndsWith(item.path, ".jpg");
            if (!jpeg && !EndsWith(item.path, ".png"))
                return fail("an image is a .png or .jpg file: " + item.path);
            if (jpeg && item.shape != Shape::Box)
                return fail("a JPEG has no alpha, so it can only be a box: " + item.path);
            if (f.size() >= 7 && f.size() <= 8 && f[6] == "panel") {
                item.panel = f.size() == 7 ? Panel::Whole : f[7] == "edge" ? Panel::Edge : f[7] == "corner" ? Panel::Corner : Panel::None;
                if (item.panel == Panel::None)
                    return fail("a panel is whole, an edge or a corner, not '" + f[7] + "'");
            } else if (f.size() > 6 && item.picture.empty()) {
                // The words: everything between the first and the last double quote after "words".
                const std::size_t keyword = line.find(" words ");
                const std::size_t open = line.find('"', keyword == std::string::npos ? line.size() : keyword);
                const std::size_t close = line.rfind('"');
                if (f[6] != "words" || open == std::string::npos || close <= open ||
                    line.find_first_not_of(" \t\r", close + 1) != std::string::npos)
                    return fail("after the shape: picture <picture>, words \"<text>\" or panel [edge|corner]");
                item.words = line.substr(open + 1, close - open - 1);
                if (item.words.empty() || item.words.find('"') != std::string::npos)
                    return fail("words are a text in double quotes: " + item.path);
                if (LooksLikeIdOrFileName(item.words))
                    return fail("the words of " + item.path + " are an id or a file name: " + item.words);
            }
            if (!claim(item.path))
                return false;
            out.images.push_back(item);
        } else if (f[0] == "picture") {
            if (f.size() < 3)
                return fail("picture <name> <step>...");
            if (!IsPictureName(f[1]) || picture_detail::Kinds().count(f[1]))
                return fail("a picture's name is lower-case letters, digits and '-', and no step's kind: " + f[1]);
            PictureSteps steps;
            for (std::size_t i = 2; i < f.size(); ++i) {
                // A name of an earlier picture stands for its steps, laid into the box given after
                // an '@' (the whole image without one).
                const std::string name = f[i].substr(0, f[i].find('@'));
                if (IsPictureName(name) && !picture_detail::Kinds().count(name)) {
                    const auto earlier = out.pictures.find(name);
                    if (earlier == out.pictures.end())
                        return fail("the picture " + f[1] + " uses " + name + ", which no earlier picture line names");
                    PictureStep box;
                    std::string why;
                    if (name.size() < f[i].size() && !ParsePictureStep("box:#000000" + f[i].substr(name.size()), box, why))
                        return fail(why);
                    for (PictureStep step : earlier->second) {
                        step.left = box.left + step.left * box.width;
                        step.top = box.top + step.top * box.height;
                        step.width *= box.width;
                        step.height *= box.height;
                        steps.push_back(step);
                    }
                    continue;
                }
                PictureStep step;
                std::string why;
                if (!ParsePictureStep(f[i], step, why))
                    return fail(why);
                steps.push_back(step);
            }
            if (!out.pictures.emplace(f[1], steps).second)
                return fail("picture named twice: " + f[1]);
        } else if (f[0] == "font") {
            FontItem item;
            const bool outlined = f.size() == 6 && f[4] == "outline" && detail::ParseInt(f[5], 1, 4, item.outline);
            if ((f.size() != 4 && !outlined) || !detail::ParseInt(f[3], 6, 96, item.pixelSize))
                return fail("font <path> <typeface> <pixel size 6-96> [outline <pixels 1-4>]");
            if (f[2] != "sans" && f[2] != "sans-bold" && f[2] != "serif" && f[2] != "serif-bold")
                return fail("a typeface is sans, sans-bold, serif or serif-bold, not '" + f[2] + "'");
            item.typeface = f[2];
            item.path = f[1];
            if (!EndsWith(item.path, ".txt"))
                return fail("a font descriptor is a .txt file: " + item.path);
            if (!claim(item.path) || !claim(FontImagePath(item.path)))
                return false;
            out.fonts.push_back(item);
        } else if (f[0] == "sound") {
            SoundItem item;
            if (f.size() != 5 || !detail::ParseInt(f[3], 20, 20000, item.frequency) ||
                !detail::ParseInt(f[4], 1, 10000, item.milliseconds))
                return fail("sound <label> <path> <frequency 20-20000> <milliseconds 1-10000>");
            item.label = f[1];
            item.path = f[2];
            if (!EndsWith(item.path, ".wav"))
                return fail("a sound is a .wav file: " + item.path);
            if (!claim(item.path))
                return false;
            out.sounds.push_back(item);
        } else {
            return fail("unknown item '" + f[0] + "'");
        }
    }
    for (const ImageItem& image : out.images)
        for (const ImageItem& other : out.images)
            if (!image.words.empty() && image.words == other.label) {
                error = image.path + " shows the id " + other.label;
                return false;
            }
    // Pictures may be named after the images that use them.
    for (const auto& [index, number] : pictureLines) {
        PictureSteps steps;
        std::string why;
        if (!ResolvePicture(out.images[index].picture, out.pictures, steps, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace Brio::DataGen
