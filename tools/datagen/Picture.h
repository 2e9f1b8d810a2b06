#pragma once

// Pictures: what the demo-data builder draws for an image over its shape. A picture
// is a list of steps drawn one over the other, each in a box of the image:
//
//   <kind>[:<argument>[,<argument>...]][@<left>,<top>,<width>,<height>]
//
// The box is in fractions of the image (the whole image when none is given; from -1 to 2, so that
// a step may run over an edge). Colours are #RRGGBB or #RRGGBBAA. The kinds:
//
//   emoji:<code point hex>[,<option>...]   a picture of the colour emoji font, fitted into the box
//        options: flip, vflip, r<degrees> (turned clockwise), grey, #RRGGBB (the picture in that
//        colour, as a figure of stone or gold), hue<degrees>, dark<percent>, light<percent>,
//        alpha<percent>, fill (stretched to the box), shadow (a shadow under it), spin<degrees>
//        (turned that much more in each cel)
//   scatter:<code point hex>,<count>[,size<percent>][,seed<n>][,<emoji option>...]
//        that many copies at random places of the box, each up to size percent of its height
//   box:<colour>  disc:<colour>  ring:<colour>  frame:<colour>  glow:<colour>
//        flat shapes (a ring is a disc's rim; a frame a box's border), with options alpha<percent>
//   plate:<colour>[,round<percent>]    a raised plate with rounded corners, lit from above
//   slab:<colour>[,grain][,seed<n>][,round<percent>]   a block of textured stone (or wood: grain)
//   grad:<colour>,<colour>[,across]    a gradient from top to bottom (left to right: across)
//   noise:<colour>,<colour>[,s<size in pixels>][,seed<n>]   a mottled surface: earth, rock
//   hills:<colour>[,a<percent>][,seed<n>]  a band of hills whose tops wave in the box's upper part
//   bricks:<colour>,<colour>[,rows<n>][,cols<n>][,seed<n>]  a wall of blocks, the second colour
//        the joints
//   water:<colour>,<colour>[,seed<n>]  water, with ripples of light
//   rays:<colour>                      shafts of light falling from the top
//   vignette:<percent>                 the edges darkened
//   arch:<colour>                      a doorway: a stone arch round a dark opening
//   column:<colour>                    a column with its head and foot
//   pyramid:<colour>[,tiers<n>]        a stepped pyramid with its stair and the shrine on top
//   stal:<colour>[,count<n>][,seed<n>][,up]  stalactites hanging from the box's top (up:
//        stalagmites standing on its bottom)
//   wheel:<colour>[,spokes<n>]         a wheel with its rim, spokes and hub
//   gem:<colour>                       a cut gem
//   pipe:<corner|straight>,<colour>    a pipe piece: a corner joins the left and top edges'
//        middles, a straight piece the top and bottom edges'
//   pointer:<colour>                   the mouse arrow, its tip at the top left
//   arrow:<colour>[,left|right|down]   a broad arrow pointing up (or that way), outlined
//   labwalls:<colour>                  the labyrinth's tileset: stone walls on the quarters its
//        tile table walls up, the rest clear
//   line:<colour>,<width>[,rising]     a line from the box's top left to its bottom right (from its
//        bottom left to its top right: rising), width in pixels
//   cels:<count>                       the steps after it are drawn once in each of that many cels
//        side by side, the box in a cel's fractions; seeds differ from cel to cel
//
// A picture is named by a line of the draw list (DrawList.h) or written as one step where a
// picture is asked for. Header-only: the tests read pictures the same way.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Brio::DataGen {

struct PictureStep {
    std::string kind;
    std::vector<std::string> args;
    float left = 0.0f;
    float top = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

using PictureSteps = std::vector<PictureStep>;

namespace picture_detail {

inline bool IsHex(const std::string& text, std::size_t from = 0)
{
    return from < text.size() && text.find_first_not_of("0123456789abcdefABCDEF", from) == std::string::npos;
}

inline bool IsNumber(const std::string& text, double low, double high, double* out = nullptr)
{
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !(value >= low && value <= high))
        return false;
    if (out)
        *out = value;
    return true;
}

// "word" or "word<number>" against the options the kind takes: a trailing '#' in an allowed
// option stands for a number, "#" alone for a colour.
inline bool IsOption(const std::string& arg, const std::set<std::string>& allowed)
{
    if (arg.size() > 1 && arg[0] == '#')
        return allowed.count("#") && (arg.size() == 7 || arg.size() == 9) && IsHex(arg, 1);
    if (allowed.count(arg))
        return true;
    const std::size_t digits = arg.find_first_of("-0123456789");
    if (digits == std::string::npos || digits == 0)
        return false;
    return allowed.count(arg.substr(0, digits) + "#") && IsNumber(arg.substr(digits), -3600, 100000);
}

inline bool IsColour(const std::string& text)
{
    return (text.size() == 7 || text.size() == 9) && text[0] == '#' && IsHex(text, 1);
}

inline bool IsCodePoint(const std::string& text)
{
    return text.size() >= 2 && text.size() <= 6 && IsHex(text) && std::strtoul(text.c_str(), nullptr, 16) <= 0x10FFFF;
}

// What each kind takes: its leading arguments ('C' a colour, 'P' a code point, 'N' a whole
// number, 'F' a number, 'K' one of the kind's words), then options.
struct KindRule {
    std::string leading;
    std::set<std::string> words;
    std::set<std::string> options;
};

inline const std::map<std::string, KindRule>& Kinds()
{
    static const std::set<std::string> kEmoji = {"flip", "vflip", "r#",     "grey",  "#",      "hue#",
                                                 "dark#", "light#", "alpha#", "fill", "shadow", "spin#"};
    static const std::map<std::string, KindRule> kKinds = [] {
        std::map<std::string, KindRule> kinds = {
            {"emoji", {"P", {}, kEmoji}},
            {"box", {"C", {}, {"alpha#"}}},
            {"disc", {"C", {}, {"alpha#"}}},
            {"ring", {"C", {}, {"alpha#"}}},
            {"frame", {"C", {}, {"alpha#"}}},
            {"glow", {"C", {}, {"alpha#"}}},
            {"plate", {"C", {}, {"round#"}}},
            {"slab", {"C", {}, {"grain", "seed#", "round#"}}},
            {"grad", {"CC", {}, {"across"}}},
            {"noise", {"CC", {}, {"s#", "seed#"}}},
            {"hills", {"C", {}, {"a#", "seed#"}}},
            {"bricks", {"CC", {}, {"rows#", "cols#", "seed#"}}},
            {"water", {"CC", {}, {"seed#"}}},
            {"rays", {"C", {}, {}}},
            {"vignette", {"N", {}, {}}},
            {"arch", {"C", {}, {}}},
            {"column", {"C", {}, {}}},
            {"pyramid", {"C", {}, {"tiers#"}}},
            {"stal", {"C", {}, {"count#", "seed#", "up"}}},
            {"wheel", {"C", {}, {"spokes#"}}},
            {"gem", {"C", {}, {}}},
            {"pipe", {"KC", {"corner", "straight"}, {}}},
            {"pointer", {"C", {}, {}}},
            {"arrow", {"C", {}, {"left", "right", "down"}}},
            {"labwalls", {"C", {}, {}}},
            {"line", {"CF", {}, {"rising"}}},
            {"cels", {"N", {}, {}}},
        };
        KindRule scatter{"PN", {}, kEmoji};
        scatter.options.insert({"size#", "seed#"});
        kinds["scatter"] = scatter;
        return kinds;
    }();
    return kKinds;
}

inline std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace picture_detail

// A picture's name: lower-case letters, digits and '-', beginning with a letter.
inline bool IsPictureName(const std::string& text)
{
    return !text.empty() && text.size() <= 64 && text[0] >= 'a' && text[0] <= 'z' &&
           text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
}

// Reads one step; false with the reason in error.
inline bool ParsePictureStep(const std::string& text, PictureStep& out, std::string& error)
{
    using namespace picture_detail;
    out = PictureStep();
    std::string body = text;
    const std::size_t at = text.find('@');
    if (at != std::string::npos) {
        body = text.substr(0, at);
        const std::vector<std::string> box = Split(text.substr(at + 1), ',');
        double v[4] = {};
        if (box.size() != 4 || !IsNumber(box[0], -1, 2, &v[0]) || !IsNumber(box[1], -1, 2, &v[1]) ||
            !IsNumber(box[2], 0.001, 3, &v[2]) || !IsNumber(box[3], 0.001, 3, &v[3])) {
            error = "a step's box is @left,top,width,height in fractions of the image: " + text;
            return false;
        }
        out.left = static_cast<float>(v[0]);
        out.top = static_cast<float>(v[1]);
        out.width = static_cast<float>(v[2]);
        out.height = static_cast<float>(v[3]);
    }
    const std::size_t colon = body.find(':');
    out.kind = body.substr(0, colon);
    if (colon != std::string::npos)
        out.args = Split(body.substr(colon + 1), ',');
    const auto rule = Kinds().find(out.kind);
    if (rule == Kinds().end()) {
        error = "unknown picture step '" + out.kind + "' in " + text;
        return false;
    }
    const std::string& leading = rule->second.leading;
    if (out.args.size() < leading.size()) {
        error = "the step " + out.kind + " takes " + std::to_string(leading.size()) + " argument(s) first: " + text;
        return false;
    }
    for (std::size_t i = 0; i < out.args.size(); ++i) {
        const std::string& arg = out.args[i];
        bool good = false;
        if (i < leading.size()) {
            switch (leading[i]) {
            case 'C': good = IsColour(arg); break;
            case 'P': good = IsCodePoint(arg); break;
            case 'N': good = IsNumber(arg, 0, 10000) && arg.find_first_not_of("0123456789") == std::string::npos; break;
            case 'F': good = IsNumber(arg, 0, 10000); break;
            case 'K': good = rule->second.words.count(arg) != 0; break;
            default: break;
            }
        } else {
            good = IsOption(arg, rule->second.options);
        }
        if (!good) {
            error = "bad argument '" + arg + "' of the step " + out.kind + " in " + text;
            return false;
        }
    }
    return true;
}

// A picture named by a draw-list line: its steps in order.
using PictureTable = std::map<std::string, PictureSteps>;

// The steps a reference stands for: a named picture of the table, or one step written out.
// False with the reason in error.
inline bool ResolvePicture(const std::string& reference, const PictureTable& table, PictureSteps& out,
                           std::string& error)
{
    out.clear();
    const auto named = table.find(reference);
    if (named != table.end()) {
        out = named->second;
        return true;
    }
    if (IsPictureName(reference) && picture_detail::Kinds().count(reference) == 0) {
        error = "no picture is named " + reference;
        return false;
    }
    PictureStep step;
    if (!ParsePictureStep(reference, step, error))
        return false;
    out.push_back(step);
    return true;
}

// The code points of the emoji a picture draws.
inline std::set<std::uint32_t> PictureCodePoints(const PictureSteps& steps)
{
    std::set<std::uint32_t> points;
    for (const PictureStep& step : steps)
        if ((step.kind == "emoji" || step.kind == "scatter") && !step.args.empty())
            points.insert(static_cast<std::uint32_t>(std::strtoul(step.args[0].c_str(), nullptr, 16)));
    return points;
}

} // namespace Brio::DataGen
