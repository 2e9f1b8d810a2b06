/*
 * Turns parsed location descriptions into game data: scene files, string tables, manifest entries,
 * play lists, and the lists of pictures and sounds to make. Descriptions are read out of the data
 * files, a writer for each one lays out its scenes and fills an output, and the outputs are
 * checked against the data and against each other before they are merged into the caller's lists.
 * Within a writer the scenes go first, because they settle the image sizes that the manifest and
 * picture list read later. A refusal during writing travels as an exception up to WriteLocation;
 * the checks around it gather their faults as text.
 */
#include "tools/datagen/LocationData.h"

#include "framework/files/XMLParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Brio::DataGen {

namespace {

// The manifests the game reads (GameApp), whose groups and resources a description may use.
const char* const kGameManifests[] = {
    "properties\\MiraVost_res.xml",       "properties\\MiraVost_res_fonts.xml", "properties\\MiraVost_res_mgBackgr.xml",
    "properties\\MiraVost_res_sounds.xml", kLocationManifest,
};
// A data file whose name starts with this folder, in either letter case and with either separator,
// has its text ids read, so that a description cannot define one of them again.
constexpr const char* kStringTablesFolder = "properties\\localized\\";
// What the made data draws from the common data.
constexpr const char* kArrowImage = "IMAGE_ARROW";
// A minigame's entry: a picture of its own, unlike a passage's arrow.
constexpr const char* kMinigameEntryImage = "IMAGE_MINIGAME_ENTRY";
// How far above its object's middle a minigame entry's clickable area ends.
constexpr float kEntryClearance = 2.0f;
// No scene file written here names this font. It is kept for the check in AddLocationData, which
// asks for it when a location has text clips, help pages or moments.
constexpr const char* kDefaultFont = "FONT_DEFAULT";
// The HUD's anchors: where the inventory bar and a hidden-object list lie. The bar's twelve
// places of 60 pixels end at x 872; the HUD's buttons (properties\Menu.xml) lie beside them.
constexpr float kInventoryX = 152.0f;
// An item's icon (44 high) stands 24 below it: it lies whole on the light strip of the HUD's
// panel (700 to 764), above the panel's wheels.
constexpr float kInventoryY = 700.0f;
constexpr float kListX = 160.0f;
// The list's top, just under the top of the HUD's panel (696), so its lines lie on the panel.
constexpr float kListY = 700.0f;
// Used for a hidden-object scene that gives no columns of its own; a zero in the description means
// not given. The spacing below works the same way.
constexpr int kListRows = 2;
constexpr int kListSpacing = 24;
// The width does double duty: Clip also writes it as the text's wrapping width, after any
// shrinking by the layout.
constexpr SizeDef kTextClipSize{160, 32};
// The least width or height that ScaledSizes gives a shrinking rectangle. Without it the last
// rounds of LayOut would bring small default sizes down to nothing.
constexpr int kSmallest = 16;

// Carries a refusal out of the nested layout and writing calls to WriteLocation, which puts the
// source's name before its text. Being a type of its own, it lets that catch leave other
// exceptions alone.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The attribute matters to LayOut, whose last statement is this call: it has no value to return
// there.
[[noreturn]] void RefuseWrite(const std::string& reason)
{
    throw WriteError(reason);
}

// Works on its own copy, so callers keep the spelling they passed in. The letter case stays as it
// is; Key is the form for comparing.
std::string PakPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Pak names compare without letter case, with either separator.
std::string Key(const std::string& path)
{
    std::string key = PakPath(path);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold for bytes above 127. So "a/b.txt" and "A\B.txt" both give "A\B.TXT".
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Goes over the text once, a character at a time, so the ampersand that starts an entity it has
// just written is not escaped again. An apostrophe passes unchanged, which is enough because
// attributes are written here in double quotes.
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string LineText(int line)
{
    return line > 0 ? "line " + std::to_string(line) : "the generator";
}

// A colour of its own for each id, light for pictures, dark for backgrounds.
std::uint32_t ColourOf(const std::string& id, bool dark)
{
    // The id's bytes are mixed one after another in unsigned arithmetic, which wraps by
    // definition, so an id gets the same colour on every build. Different ids can still meet on
    // one colour.
    std::uint32_t hash = 2166136261u;
    for (const char c : id)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Base and span bound each channel: light ones run from 0x60 to 0xEF, dark ones from 0x20 to
    // 0x5F. A remainder of 200 gives 96 + 200 % 144 = 152 when light and 32 + 200 % 64 = 40 when
    // dark.
    const int base = dark ? 0x20 : 0x60;
    const int span = dark ? 0x40 : 0x90;
    const std::uint32_t r = static_cast<std::uint32_t>(base + static_cast<int>(hash % 251u) % span);
    const std::uint32_t g = static_cast<std::uint32_t>(base + static_cast<int>((hash >> 8) % 251u) % span);
    const std::uint32_t b = static_cast<std::uint32_t>(base + static_cast<int>((hash >> 16) % 251u) % span);
    return (r << 16) | (g << 8) | b;
}

// The switch names each kind without a default, so a compiler that warns about unhandled
// enumerators points here when a kind is added. The return after it serves a value outside the
// enumeration.
Shape ShapeOf(ShapeKind kind)
{
    switch (kind) {
    case ShapeKind::Box: return Shape::Box;
    case ShapeKind::Disc: return Shape::Disc;
    case ShapeKind::Frame: return Shape::Frame;
    case ShapeKind::Glow: return Shape::Glow;
    case ShapeKind::None: return Shape::None;
    }
    return Shape::Box;
}

// The picture of an image its description gives none: its plain shape in its colour, unlabelled.
std::string PlainPicture(ShapeKind kind, std::uint32_t rgb)
{
    // Room for six hexadecimal digits and the terminator. The mask below cuts anything above 24
    // bits, so the text cannot grow past that.
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    switch (kind) {
    case ShapeKind::Disc: return std::string("disc:#") + colour;
    case ShapeKind::Frame: return std::string("frame:#") + colour;
    case ShapeKind::Glow: return std::string("glow:#") + colour;
    // A kind of None is drawn as a box too, since an image without a picture text still needs
    // something to show.
    case ShapeKind::Box:
    case ShapeKind::None: break;
    }
    return std::string("box:#") + colour;
}

// --- layout -------------------------------------------------------------------------------

struct LayoutRequest {
    // The key under which the packers store the result. Two requests with one path would end up
    // sharing a single rectangle, the later one's.
    std::string path;
    SizeDef size;
    bool shrinks = false;  // a default size, which may shrink to fit
    bool searched = false; // a thing a search's player looks for: a lying item or a find
};

std::vector<SizeDef> ScaledSizes(const std::vector<LayoutRequest>& requests, double scale)
{
    // The result runs parallel to the requests: sizes[i] belongs to requests[i], and the packers
    // rely on that index. Sizes that the description gave itself pass through unscaled.
    std::vector<SizeDef> sizes;
    for (const LayoutRequest& request : requests) {
        SizeDef size = request.size;
        if (request.shrinks) {
            // Even, so that a rectangle's edges lie on whole pixels around its middle.
            size.width = std::max(kSmallest, static_cast<int>(size.width * scale) & ~1);
            // Clearing the lowest bit rounds down to an even number. A default height of 75 at
            // scale 0.9 is 67.5, cut to 67 and then to 66.
            size.height = std::max(kSmallest, static_cast<int>(size.height * scale) & ~1);
        }
        sizes.push_back(size);
    }
    return sizes;
}

// Takes the middle, not a corner, as every PlacedRect in this code does. Rounding the middle down
// puts the edges of an even-sized rectangle on whole pixels; an odd size leaves them on halves.
PlacedRect Centred(float x, float y, const SizeDef& size)
{
    return PlacedRect{std::floor(x), std::floor(y), size.width, size.height};
}

// A fraction in [-0.5, 0.5) made from the text and a salt, the same on every build.
double Scatter(const std::string& text, unsigned salt)
{
    // The salt enters the starting value, so one text yields as many unrelated fractions as there
    // are salts. The callers draw x and y with different ones.
    std::uint32_t hash = 2166136261u ^ salt;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    // A bit of a product depends only on the bits at or below it, so the loop alone leaves the low
    // bits poorly mixed. The shifts bring the high bits down before the remainder is taken.
    hash ^= hash >> 15;
    hash *= 2246822519u;
    hash ^= hash >> 13;
    // The remainder runs from 0 to 9999, so 0 gives -0.5, 2500 gives -0.25 and 9999 gives 0.4999.
    // ScatterSearched adds 0.5 back to get a fraction from 0 up to but not including 1.
    return static_cast<double>(hash % 10000u) / 10000.0 - 0.5;
}

// One rectangle a cell of a grid over the area, in order, each in its cell's middle: spread out
// for a person to see. Scattered: what a search's player looks for stands somewhere in its cell
// instead, so that those things do not stand in rows and columns. False when the largest does not
// fit a cell of any grid.
bool PackGrid(const std::vector<LayoutRequest>& requests, const std::vector<SizeDef>& sizes,
              const LayoutArea& area, bool scattered, std::map<std::string, PlacedRect>& out)
{
    const int count = static_cast<int>(sizes.size());
    // Widest and tallest may come from different rectangles. A cell has to hold both, so one long
    // and one high thing together can rule out a grid that PackRows would do without.
    int widest = 0;
    int tallest = 0;
    for (const SizeDef& size : sizes) {
        widest = std::max(widest, size.width);
        tallest = std::max(tallest, size.height);
    }
    const double areaWidth = area.right - area.left;
    const double areaHeight = area.bottom - area.top;
    int bestColumns = 0;
    double bestSlack = -1.0;
    // Tries each column count and keeps the one whose tighter direction has the most room to
    // spare. Six rectangles of 100 by 100 in an area of 900 by 600 with gap 10: two columns leave
    // min(350, 100) - 10 = 90, three leave min(200, 200) - 10 = 190, four leave min(125, 200) - 10
    // = 115, so three win. On a tie the smaller count stays.
    for (int columns = 1; columns <= count; ++columns) {
        // Division rounded up: seven rectangles in three columns need three rows, the last one
        // partly empty.
        const int rows = (count + columns - 1) / columns;
        const double slack = std::min(areaWidth / columns - widest, areaHeight / rows - tallest) - area.gap;
        if (slack >= 0.0 && slack > bestSlack) {
            bestSlack = slack;
            bestColumns = columns;
        }
    }
    // No column count left room for the gap. Returning before out is cleared leaves the caller's
    // map as it was.
    if (bestColumns == 0)
        return false;
    const int rows = (count + bestColumns - 1) / bestColumns;
    const double cellWidth = areaWidth / bestColumns;
    const double cellHeight = areaHeight / rows;
    out.clear();
    for (int i = 0; i < count; ++i) {
        const std::string& path = requests[static_cast<std::size_t>(i)].path;
        const SizeDef& size = sizes[static_cast<std::size_t>(i)];
        // The remainder is the column, and the whole division two lines down is the row; adding a
        // half moves to the cell's middle. With three columns of 300 by 300 cells, index 4 is
        // column 1, row 1, so its middle lies 450 right of and 450 below the area's corner.
        double x = area.left + cellWidth * (i % bestColumns + 0.5);
        double y = area.top + cellHeight * (i / bestColumns + 0.5);
        // Scatter reaches half the spare room either way. A 100 wide thing in a 300 wide cell with
        // gap 10 has 190 to spare and moves up to 95, which leaves 5 to the cell's edge; its
        // neighbour does the same, so the two keep a gap between them before rounding.
        if (scattered && requests[static_cast<std::size_t>(i)].searched) {
            // The room the cell leaves round the rectangle, the gap kept on every side.
            x += std::max(0.0, cellWidth - size.width - area.gap) * Scatter(path, 1u);
            y += std::max(0.0, cellHeight - size.height - area.gap) * Scatter(path, 2u);
        }
        out[path] = Centred(static_cast<float>(x), static_cast<float>(y), size);
    }
    return true;
}

// What a search's player looks for (the searched requests) at points of the area drawn from the
// salt and its path, the largest first, each clear by the gap of the rectangles already in out
// and of those placed before it: the things lie about their own picture, neither in rows and
// columns nor where another search with the same things put them. The rest keep their places in
// out. False when one finds no free place.
bool ScatterSearched(const std::vector<LayoutRequest>& requests, const std::vector<SizeDef>& sizes,
                     const LayoutArea& area, const std::string& salt, std::map<std::string, PlacedRect>& out)
{
    // Bounds the search for a place: a crowded area gives up after this many points for one thing
    // instead of looping without end. The points come from hashes, so the outcome is the same on
    // each run.
    constexpr unsigned kTries = 400;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests[i].searched) {
            // Collects the searched requests and takes their grid places out of the map first.
            // Left in, those old places would block the new points as if other things stood there.
            order.push_back(i);
            out.erase(requests[i].path);
        }
    // Large things go first, while there is still open room for them. The sort is stable, so
    // things of equal area keep the order of the requests and the result does not depend on the
    // library's sorting.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sizes[a].width * sizes[a].height > sizes[b].width * sizes[b].height;
    });
    // Two rectangles are clear when their middles are far enough apart in at least one direction.
    // With widths 100 and 60 and gap 10, that takes 80 + 10 = 90 between the middles in x, or the
    // matching distance in y.
    const auto clear = [&](const PlacedRect& a, const PlacedRect& b) {
        return std::fabs(a.x - b.x) >= (a.width + b.width) / 2.0f + area.gap ||
               std::fabs(a.y - b.y) >= (a.height + b.height) / 2.0f + area.gap;
    };
    for (const std::size_t i : order) {
        const SizeDef& size = sizes[i];
        // The span in which the middle may move once the rectangle and a gap at both edges are
        // taken off. In an area 800 wide, a thing 100 wide with gap 10 has 680 of room, so its
        // middle runs from 60 to just under 740 from the left. Negative room means that it cannot
        // fit at all.
        const double roomX = area.right - area.left - size.width - 2 * area.gap;
        const double roomY = area.bottom - area.top - size.height - 2 * area.gap;
        if (roomX < 0.0 || roomY < 0.0)
            return false;
        const std::string key = salt + "/" + requests[i].path;
        bool found = false;
        // Each try uses two salts of its own, 1 and 2, then 3 and 4, and so on, so no draw is
        // repeated and x does not follow y.
        for (unsigned k = 0; k < kTries && !found; ++k) {
            const double x = area.left + area.gap + size.width / 2.0 + roomX * (Scatter(key, 2 * k + 1) + 0.5);
            const double y = area.top + area.gap + size.height / 2.0 + roomY * (Scatter(key, 2 * k + 2) + 0.5);
            const PlacedRect rect = Centred(static_cast<float>(x), static_cast<float>(y), size);
            found = std::all_of(out.begin(), out.end(), [&](const auto& other) { return clear(rect, other.second); });
            if (found)
                out[requests[i].path] = rect;
        }
        // By now out has lost its searched entries and may hold new places for some of them. A
        // caller must drop the map on false, which is why LayOut hands in a copy.
        if (!found)
            return false;
    }
    return true;
}

// Rows of rectangles, the tallest first: tighter than a grid. The rows spread over the area's
// height and each row's rectangles over its width, so that a scene's things stand about the place
// instead of crowding at its top. False when they do not fit.
bool PackRows(const std::vector<LayoutRequest>& requests, const std::vector<SizeDef>& sizes,
              const LayoutArea& area, std::map<std::string, PlacedRect>& out)
{
    // Sorts indices instead of the requests, so that sizes[i] and requests[i] stay paired.
    std::vector<std::size_t> order(requests.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // With heights falling, neighbours in a row are nearly equally high, and little height is lost
    // beneath the shorter ones. Equal heights keep the requests' order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a].height > sizes[b].height; });
    struct Row {
        std::vector<std::size_t> items;
        int width = 0;
        int height = 0;
    };
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    std::vector<Row> rows;
    for (const std::size_t i : order) {
        const SizeDef& size = sizes[i];
        // A rectangle wider than the area fits no row, so the whole attempt fails here; LayOut may
        // come back with smaller sizes.
        if (size.width > areaWidth)
            return false;
        // The test for no rows has to stand first, because back() on an empty vector is undefined.
        // With an area 300 wide, gap 10 and widths of 100, two make 210, a third would make 320,
        // and so it opens a new row.
        if (rows.empty() || rows.back().width + area.gap + size.width > areaWidth)
            rows.emplace_back();
        Row& row = rows.back();
        row.width += (row.items.empty() ? 0 : area.gap) + size.width;
        row.height = std::max(row.height, size.height);
        row.items.push_back(i);
    }
    // Gaps lie between rows, one fewer than the rows. There is at least one row, since LayOut
    // returns before packing when nothing is requested.
    int used = area.gap * (static_cast<int>(rows.size()) - 1);
    for (const Row& row : rows)
        used += row.height;
    if (used > areaHeight)
        return false;
    out.clear();
    // The spare height is shared by the spaces above, between and below the rows. In a height of
    // 500, rows of 120 and 80 with gap 20 use 220; the 280 left make steps of 93, so the rows
    // start at 93 and 93 + 120 + 20 + 93 = 326, and 94 remain below.
    const int stepY = (areaHeight - used) / (static_cast<int>(rows.size()) + 1);
    int y = area.top + stepY;
    for (const Row& row : rows) {
        const int stepX = (areaWidth - row.width) / (static_cast<int>(row.items.size()) + 1);
        int x = area.left + stepX;
        for (const std::size_t i : row.items) {
            const SizeDef& size = sizes[i];
            // Shorter things stand in the middle of the row's height. The top and left edges
            // worked out here become middles in the next statement, as PlacedRect wants them.
            const int top = y + (row.height - size.height) / 2;
            out[requests[i].path] = PlacedRect{static_cast<float>(x) + size.width / 2.0f,
                                               static_cast<float>(top) + size.height / 2.0f, size.width, size.height};
            x += size.width + area.gap + stepX;
        }
        y += row.height + area.gap + stepY;
    }
    return true;
}

// A grid when one holds them at their sizes, else rows; default sizes shrink until they fit. The
// grid of a search (a scene with a list or things to find) scatters what is looked for.
std::map<std::string, PlacedRect> LayOut(const SceneDef& scene, const std::vector<LayoutRequest>& requests,
                                         const LayoutArea& area)
{
    const bool search = scene.list || !scene.finds.empty();
    std::map<std::string, PlacedRect> placed;
    if (requests.empty())
        return placed;
    // Both packers get a chance at a scale before it falls, so rows at full size win over a grid
    // at 0.9. When no request may shrink, the rounds give the same sizes again and the loop ends
    // in the refusal below.
    for (double scale = 1.0; scale > 0.05; scale *= 0.9) {
        const std::vector<SizeDef> sizes = ScaledSizes(requests, scale);
        if (PackGrid(requests, sizes, area, search, placed) || PackRows(requests, sizes, area, placed)) {
            // A search's other things keep the scene's grid; what its player looks for is
            // scattered among them when it finds room, else it stays in its cell.
            if (search) {
                // A copy, so that a scatter that breaks off halfway leaves the packed places
                // untouched. The scene's id is the salt, which gives two scenes with the same
                // things different arrangements.
                std::map<std::string, PlacedRect> scattered = placed;
                if (ScatterSearched(requests, sizes, area, scene.id, scattered))
                    return scattered;
            }
            return placed;
        }
    }
    RefuseWrite("the scene " + scene.id + " has more to lay out than its play area holds (" +
                std::to_string(requests.size()) + " rectangles)");
}

// --- scene files --------------------------------------------------------------------------

struct Node {
    std::string name;
    std::string element = "clip";
    // Written in the order in which they were set. Set does not look for an earlier value of the
    // same name, so a caller sets each name once for a node.
    std::vector<std::pair<std::string, std::string>> attributes;
    // False for a clip that exists only because a path beneath it was asked for. It is still
    // written, as a plain clip, and a later Define may claim it.
    bool defined = false;
    // When true, x and y are absolute scene coordinates. WriteNode turns them into offsets from
    // the parent; code that places a node must not do that itself.
    bool positioned = false;
    float x = 0.0f;
    float y = 0.0f;
    int line = 0;
    // Points into a node that its own parent keeps on the heap, so it stays valid while the lists
    // of children grow.
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    void Set(const std::string& key, const std::string& value) { attributes.emplace_back(key, value); }
    // An unplaced clip stands at its parent's origin, so the search climbs to the nearest placed
    // ancestor. The root has no parent and answers with its 0, 0.
    std::pair<float, float> Absolute() const
    {
        if (positioned || !parent)
            return {x, y};
        return parent->Absolute();
    }
    bool HoldsBody() const { return element == "clip" || element == "Image" || element == "ImageEx"; }
};

// The clips of "_root" by their paths; parents are made as they are needed.
class SceneTree {
public:
    SceneTree() { mRoot.name = "_root"; }

    // Finds or makes the clip, making missing ancestors first by calling itself on the part before
    // the last dot: "_root.A.B" asks for "_root.A", which asks for "_root". A path has to begin
    // with "_root", because the recursion ends there or at a clip already made.
    Node& At(const std::string& path)
    {
        if (path == "_root")
            return mRoot;
        const auto found = mByPath.find(path);
        if (found != mByPath.end())
            return *found->second;
        const std::size_t dot = path.rfind('.');
        Node& parent = At(path.substr(0, dot));
        auto node = std::make_unique<Node>();
        node->name = path.substr(dot + 1);
        node->parent = &parent;
        Node* made = node.get();
        // Children are kept in the order of their making, and that is the order in which they are
        // written and drawn. A parent first made for the sake of its child takes its place among
        // its siblings at that moment.
        parent.children.push_back(std::move(node));
        mByPath[path] = made;
        return *made;
    }
    // The clip of the path, made by the line; twice is a fault.
    Node& Define(const std::string& path, int line, const std::string& what)
    {
        Node& node = At(path);
        // A clip made only as somebody's parent is not defined yet, so a line for it may come
        // after the lines of its children. Only a second definition is refused, and the message
        // names the line of the first.
        if (node.defined)
            RefuseWrite(what + " makes the clip " + path + ", which " + LineText(node.line) + " makes already");
        node.defined = true;
        node.line = line;
        return node;
    }
    bool Has(const std::string& path) const { return mByPath.count(path) != 0; }
    const Node& Root() const { return mRoot; }

    // A clip whose element takes no body cannot hold others.
    void CheckBodies(const Node& node, const std::string& path) const
    {
        // Has to run once the steps of a scene are over: they set the elements, and a child may be
        // added before or after its parent gets one. A node without children passes whatever its
        // element is.
        for (const auto& child : node.children) {
            const std::string childPath = path + "." + child->name;
            if (!node.HoldsBody())
                RefuseWrite("the clip " + path + " (" + LineText(node.line) + ") holds a " + node.element +
                       ", which cannot hold the clip " + childPath + "; make it an image or an empty clip");
            CheckBodies(*child, childPath);
        }
    }

private:
    // The first level of clips points back at this member, so a tree must stay where it was made
    // and must not be moved once it has clips.
    Node mRoot;
    std::map<std::string, Node*> mByPath;
};

void WriteNode(std::ostringstream& out, const Node& node, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out << indent << "<" << node.element << " name=\"" << Escape(node.name) << "\"";
    if (node.positioned && node.parent) {
        // Turns absolute places into offsets from the nearest placed ancestor. A child at 600, 384
        // under a parent at 512, 384 gets a transx of 88 and no transy, since an offset of zero is
        // left out.
        const auto [px, py] = node.parent->Absolute();
        if (node.x != px)
            out << " transx=\"" << Number(node.x - px) << "\"";
        if (node.y != py)
            out << " transy=\"" << Number(node.y - py) << "\"";
    }
    for (const auto& [key, value] : node.attributes)
        out << " " << key << "=\"" << Escape(value) << "\"";
    if (node.children.empty()) {
        out << "/>\n";
        return;
    }
    out << ">\n";
    for (const auto& child : node.children)
        WriteNode(out, *child, depth + 1);
    out << indent << "</" << node.element << ">\n";
}

// A variable of the scene file: a "var" or, with fields, a "struct".
struct Variable {
    std::string name;
    std::string value;
    std::vector<std::pair<std::string, std::string>> fields;
    bool isStruct = false;
    // The description's line, for messages about a name made twice; 0 stands for the generator's
    // own variables.
    int line = 0;
};

// Gathers a scene's variables, keeps the order in which they were added and refuses a name used
// twice. The check sits in Add, through which both kinds pass, so that a description cannot
// override a setting the writer has already made.
class Variables {
public:
    void Var(const std::string& name, const std::string& value, int line = 0)
    {
        Add(Variable{name, value, {}, false, line});
    }
    void Struct(const std::string& name, std::vector<std::pair<std::string, std::string>> fields, int line = 0)
    {
        Add(Variable{name, std::string(), std::move(fields), true, line});
    }
    void Write(std::ostringstream& out) const
    {
        out << "  <variables>\n";
        for (const Variable& v : mList) {
            if (!v.isStruct) {
                out << "    <var name=\"" << Escape(v.name) << "\" value=\"" << Escape(v.value) << "\"/>\n";
                continue;
            }
            out << "    <struct name=\"" << Escape(v.name) << "\"";
            for (const auto& [key, value] : v.fields)
                out << " " << key << "=\"" << Escape(value) << "\"";
            out << "/>\n";
        }
        out << "  </variables>\n";
    }

private:
    void Add(Variable variable)
    {
        // When the name is taken, emplace leaves the first line in the map, and the message quotes
        // it. A plain variable written twice is refused even with an equal value; only a struct
        // with equal fields is let through.
        const auto [at, added] = mLines.emplace(variable.name, variable.line);
        // Objects that share one description (def) write it once.
        if (!added && variable.isStruct && SameAsWritten(variable))
            return;
        if (!added)
            RefuseWrite("the variable " + variable.name + " of " + LineText(variable.line) + " is made already by " +
                   LineText(at->second));
        mList.push_back(std::move(variable));
    }

    bool SameAsWritten(const Variable& variable) const
    {
        // A name stands in the list at most once, so the first match decides. The fields are
        // compared in order, and the same pairs in another order count as different.
        for (const Variable& written : mList)
            if (written.name == variable.name)
                return written.isStruct && written.fields == variable.fields;
        return false;
    }

    std::vector<Variable> mList;
    std::map<std::string, int> mLines;
};

std::string XmlHead(const LocationDescription& location)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Made from " + location.source + " -->\n";
}

// The images' final sizes, by id: laid-out things take their rectangle's.
using ImageSizes = std::map<std::string, SizeDef>;

// Writes one description into one LocationOutput and is used for a single Write. Two members carry
// state between the steps: mImages, the pictures to make, and mSizes, the sizes the scenes gave
// them. It keeps references to the description, the output and the area, so all three have to
// outlive it.
class LocationWriter {
public:
    LocationWriter(const LocationDescription& location, LocationOutput& out, const LayoutArea& area)
        : mLocation(location), mOut(out), mArea(area)
    {
    }

    void Write()
    {
        // The order below matters. ItemSize looks items up in mImages, so the list is filled
        // before the first scene; Resources reads mSizes, which the scenes fill, so it runs after
        // the last one.
        for (const MadeImage& image : LocationImages(mLocation))
            mImages.push_back(image);
        for (const SceneDef& scene : mLocation.scenes)
            Scene(scene);
        for (const LineName& atlas : mLocation.atlases)
            AddFile(atlas.name, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AtlasSet>\n</AtlasSet>\n");
        for (const CutsceneDef& cutscene : mLocation.cutscenes)
            Cutscene(cutscene);
        // The index is passed along because the picture's id is made from it; the same index has
        // to be used wherever that id is asked for.
        for (std::size_t i = 0; i < mLocation.moments.size(); ++i)
            Moments(mLocation.moments[i], i);
        for (const HelpDef& help : mLocation.helps)
            Help(help);
        Texts();
        Resources();
        PlayList();
    }

private:
    void AddFile(const std::string& path, std::string text)
    {
        mOut.files.push_back({PakPath(path), std::move(text), 0});
    }

    SizeDef ItemSize(const std::string& item) const
    {
        // An item's request is fixed in size, so the layout reserves the size of its made picture.
        // The default serves an item for which no picture is made here.
        const std::string id = ItemImageId(mLocation, item);
        for (const MadeImage& image : mImages)
            if (image.id == id)
                return SizeDef{image.width, image.height};
        return kItemSize;
    }

    // The kinds that take up room on the screen, and so need a rectangle and can hold other clips
    // in the layout. Empty clips, paths and plain values get none.
    static bool IsShown(const ClipDef& clip)
    {
        using Kind = ClipDef::Kind;
        return clip.kind == Kind::Image || clip.kind == Kind::Fader || clip.kind == Kind::Particle ||
               clip.kind == Kind::Text || clip.kind == Kind::Rect;
    }

    // A width of 0 means that the description gave no size. The test looks at the width alone, so
    // a size has to be given with both its parts.
    static SizeDef ClipSize(const ClipDef& clip)
    {
        return clip.size.width ? clip.size : clip.kind == ClipDef::Kind::Text ? kTextClipSize : kClipSize;
    }

    // Works in stages that must keep their order: gather what needs a rectangle, lay that out,
    // place what stands on or over something else, queue a step for each clip, run the steps in
    // drawing order, add the HUD's anchors, and write the file. Later stages look places up in the
    // map that the earlier ones filled.
    void Scene(const SceneDef& scene)
    {
        // What is laid out: objects, slots, pointers, lying items, hidden objects, and shown
        // clips that no laid-out clip holds (those sit in the middle of their holder).
        std::vector<LayoutRequest> requests;
        std::set<std::string> holders;
        for (const ObjectDef& object : scene.objects)
            holders.insert(object.Path());
        for (const ItemDef& item : scene.items)
            if (item.lies)
                holders.insert(item.Path());
        for (const ClipDef& clip : scene.clips)
            if (IsShown(clip))
                holders.insert(clip.path);
        const auto heldByLaidOut = [&](const std::string& path) {
            // Walks up the path: for "_root.A.B.C" it tries "_root.A.B", then "_root.A", then
            // "_root". The path itself is not tried, so a shown clip does not count as its own
            // holder.
            for (std::size_t dot = path.rfind('.'); dot != std::string::npos && dot > 0; dot = path.rfind('.', dot - 1))
                if (holders.count(path.substr(0, dot)))
                    return true;
            return false;
        };
        // A size from the description comes first, then the default for a slot or for an ordinary
        // object. The requests below mark a size as able to shrink exactly when the width is 0.
        const auto objectSize = [](const ObjectDef& object) {
            return object.size.width ? object.size : object.slot ? kSlotSize : kObjectSize;
        };
        for (const ObjectDef& object : scene.objects)
            if (!object.atPoint && object.on.empty())
                requests.push_back({object.Path(), objectSize(object), object.size.width == 0});
        // A pointer on an object stands on it; one without has a place of its own.
        for (const PointerDef& pointer : scene.pointers) {
            if (!pointer.object.empty())
                continue;
            // Directions 1 and 3 lie across, 104 by 64; the others stand upright, including a
            // negative one, which means no direction. The pointer steps further down use the same
            // test and heights, so a change belongs in both places.
            const bool across = pointer.direction == 1 || pointer.direction == 3;
            requests.push_back({"_root." + pointer.name, across ? SizeDef{104, 64} : SizeDef{64, 104}, false});
        }
        for (const ItemDef& item : scene.items)
            if (item.lies)
                requests.push_back({item.Path(), ItemSize(item.name), false, true});
        // Numbers run on over all finds: counts of 2 and 3 make Element1 to Element5.
        // SceneVariables counts the finds again in the same order, and the two have to agree for a
        // clip to match its variables.
        int elements = 0;
        for (const FindDef& find : scene.finds)
            for (int i = 0; i < find.count; ++i)
                requests.push_back(
                    {"_root.Element" + std::to_string(++elements), find.size.width ? find.size : kFindSize, false, true});
        // Leaves out clips that get their place another way: inside a holder, over a thing, or at
        // a given point.
        for (const ClipDef& clip : scene.clips)
            if (IsShown(clip) && !heldByLaidOut(clip.path) && clip.over.empty() && !clip.atPoint)
                requests.push_back({clip.path, ClipSize(clip), clip.size.width == 0});
        // A copy, because the scene's own area applies to this scene alone. It replaces the
        // general one only when it has both a width and a height.
        LayoutArea area = mArea;
        if (scene.areaRight > scene.areaLeft && scene.areaBottom > scene.areaTop) {
            area.left = scene.areaLeft;
            area.top = scene.areaTop;
            area.right = scene.areaRight;
            area.bottom = scene.areaBottom;
        }
        const std::map<std::string, PlacedRect> laidOut = LayOut(scene, requests, area);
        // Records what the packers decided and nothing more; things at points, on holders or over
        // others are added to a separate map afterwards.
        mOut.layout[PakPath(scene.file)] = laidOut;
        // A clip over a thing takes its rectangle (its own size, when given, round its middle)
        // and draws after it.
        std::map<std::string, PlacedRect> placed = laidOut;
        std::map<std::string, std::pair<int, int>> drawOrder;
        // A thing on a holder: centred on a point of the holder's rectangle, given in fractions.
        const auto onHolder = [&](const std::string& holder, float fx, float fy, const SizeDef& size, int line,
                                  const std::string& what) {
            // The holder may be an object's name or a clip's path; a name is turned into the
            // object's path before the lookup.
            std::string target = holder;
            for (const ObjectDef& object : scene.objects)
                if (object.name == holder)
                    target = object.Path();
            const auto at = placed.find(target);
            if (at == placed.end())
                RefuseWrite(what + " of " + LineText(line) + " lies on " + holder + ", which has no place of its own");
            const PlacedRect& rect = at->second;
            // The fractions count from the rectangle's top left corner. For a holder with its
            // middle at x 400 and a width of 200, a fraction of 0.25 gives 400 - 100 + 50 = 350,
            // and 0.5 gives the middle again.
            return PlacedRect{std::floor(rect.x - rect.width / 2.0f + fx * static_cast<float>(rect.width)),
                              std::floor(rect.y - rect.height / 2.0f + fy * static_cast<float>(rect.height)),
                              size.width, size.height};
        };
        // Objects at points come before objects on holders, because a holder must have its place
        // when it is looked up. For the same reason an object that stands on another such object
        // has to follow it in the description.
        for (const ObjectDef& object : scene.objects)
            if (object.atPoint)
                placed[object.Path()] = Centred(object.x, object.y, objectSize(object));
        for (const ObjectDef& object : scene.objects)
            if (!object.on.empty())
                placed[object.Path()] =
                    onHolder(object.on, object.x, object.y, objectSize(object), object.line, "the object " + object.name);
        for (const ClipDef& clip : scene.clips) {
            if (clip.atPoint) {
                const SizeDef size = ClipSize(clip);
                // Takes the point as given, without the rounding down that Centred does for
                // objects.
                placed[clip.path] = PlacedRect{clip.x, clip.y, size.width, size.height};
                continue;
            }
            if (clip.onPoint) {
                placed[clip.path] = onHolder(clip.over, clip.x, clip.y, ClipSize(clip), clip.line, "the clip " + clip.path);
                int targetLine = 0;
                for (const ObjectDef& object : scene.objects)
                    if (object.name == clip.over)
                        targetLine = object.line;
                for (const ClipDef& other : scene.clips)
                    if (other.path == clip.over)
                        targetLine = other.line;
                drawOrder[clip.path] = {std::max(clip.line, targetLine), 1};
                continue;
            }
            if (clip.over.empty())
                continue;
            // An object is named by its name but placed under its path, while a clip is named by
            // its path directly. Both loops are there to find the line of the thing below, which
            // decides when this clip is drawn.
            std::string target = clip.over;
            int targetLine = 0;
            for (const ObjectDef& object : scene.objects)
                if (object.name == clip.over) {
                    target = object.Path();
                    targetLine = object.line;
                }
            for (const ClipDef& other : scene.clips)
                if (other.path == clip.over)
                    targetLine = other.line;
            // Over a laid-out thing, or over an object placed at a point or on its holder; never
            // over another clip standing over something.
            const PlacedRect* found = nullptr;
            // The second lookup applies only when the target was changed from a name to an
            // object's path. That is what keeps a clip standing over something from serving as a
            // base itself.
            if (const auto laid = laidOut.find(target); laid != laidOut.end())
                found = &laid->second;
            else if (const auto object = placed.find(target); target != clip.over && object != placed.end())
                found = &object->second;
            if (found == nullptr)
                RefuseWrite("the clip " + clip.path + " of " + LineText(clip.line) + " stands over " + clip.over +
                            ", which has no place of its own");
            // The shift moves the middle. A size of the clip's own then replaces the width and
            // height around that same middle, so the clip stays centred on the shifted point.
            PlacedRect rect = *found;
            rect.x += clip.shiftX;
            rect.y += clip.shiftY;
            if (clip.size.width) {
                rect.width = clip.size.width;
                rect.height = clip.size.height;
            }
            placed[clip.path] = rect;
            drawOrder[clip.path] = {std::max(clip.line, targetLine), 1};
        }
        // An item the game shows over a thing takes that thing's middle.
        for (const ItemDef& item : scene.items) {
            if (item.over.empty())
                continue;
            std::string target = item.over;
            for (const ObjectDef& object : scene.objects)
                if (object.name == item.over)
                    target = object.Path();
            // Over a laid-out thing or over an object placed at a point or on its holder.
            const PlacedRect* found = nullptr;
            if (const auto laid = laidOut.find(target); laid != laidOut.end())
                found = &laid->second;
            else if (const auto object = placed.find(target); target != item.over && object != placed.end())
                found = &object->second;
            if (found == nullptr)
                RefuseWrite("the item " + item.name + " of " + LineText(item.line) + " appears over " + item.over +
                            ", which has no place of its own");
            // Only the middle counts for an item: the step that makes its clip copies the
            // coordinates and not the size.
            PlacedRect rect = *found;
            rect.x += item.shiftX;
            rect.y += item.shiftY;
            placed[item.Path()] = rect;
        }
        const auto place = [&](Node& node, const std::string& path) {
            const auto at = placed.find(path);
            // A clip without a place stays unpositioned, which makes it stand at its parent's
            // origin; that is how a shown clip inside a holder lands on the holder's middle.
            if (at == placed.end())
                return;
            node.positioned = true;
            node.x = at->second.x;
            node.y = at->second.y;
        };

        SceneTree tree;
        // Made before the steps run, so it becomes the first child of the root and the rest is
        // drawn over it.
        Node& background = tree.Define("_root.Background", scene.line, "the scene " + scene.id);
        background.element = "Image";
        background.positioned = true;
        background.x = 512.0f;
        background.y = 384.0f;
        background.Set("Path", BackgroundImageId(scene));
        background.Set("scale", "2");

        // The clips in the order of the description's lines, so that later ones draw over
        // earlier ones.
        std::vector<std::pair<std::pair<int, int>, std::function<void()>>> steps;
        // Nothing is made yet: each step is queued with its place in the drawing order and runs
        // after the sort. The steps refer to the tree and the maps of this function, so they have
        // to run before it returns.
        for (const ClipDef& clip : scene.clips)
            steps.emplace_back(drawOrder.count(clip.path) ? drawOrder[clip.path] : std::make_pair(clip.line, 0), [&, clip] {
                Node& node = tree.Define(clip.path, clip.line, "the clip line");
                place(node, clip.path);
                const auto at = placed.find(clip.path);
                // Prefers the size from the layout, because a default size may have shrunk there.
                // A clip without a place falls back to its given or default size.
                const SizeDef size = at != placed.end() ? SizeDef{at->second.width, at->second.height} : ClipSize(clip);
                Clip(scene, node, clip, size);
            });
        const auto objectOrder = [&](const ObjectDef& object) {
            int line = object.line;
            for (const ObjectDef& holder : scene.objects)
                if (holder.name == object.on)
                    line = std::max(line, holder.line);
            for (const ClipDef& holder : scene.clips)
                if (holder.path == object.on)
                    line = std::max(line, holder.line);
            return std::make_pair(line, object.on.empty() ? 0 : 1);
        };
        for (const ObjectDef& object : scene.objects)
            steps.emplace_back(objectOrder(object), [&, object] {
                const std::string what = std::string(object.slot ? "the slot " : "the object ") + object.name;
                // A slot draws what it holds as its clip's content, under that clip's children:
                // its picture stands beside it, just before it, so that the item shows on it.
                Node* slotPicture = nullptr;
                // The two paths differ by one dot. Without it the picture is a sibling made before
                // the slot's clip; with it, as for an ordinary object, the picture is a child.
                if (object.slot) {
                    slotPicture = &tree.Define(object.Path() + "Picture", object.line, what);
                    place(*slotPicture, object.Path());
                }
                Node& node = tree.Define(object.Path(), object.line, what);
                place(node, object.Path());
                Node& picture =
                    slotPicture != nullptr ? *slotPicture : tree.Define(object.Path() + ".Picture", object.line, what);
                // Only an ImageEx holds a visible flag.
                picture.element = object.hidden ? "ImageEx" : "Image";
                picture.Set("Path", ObjectImageId(scene, object));
                if (object.hidden)
                    picture.Set("visible", "false");
                // Each object has a place by now, from the layout, from its point or from its
                // holder, or the scene would have been refused. The size goes to mSizes, from
                // which both the object's variables and the picture list take it.
                const PlacedRect& rect = placed.at(object.Path());
                mSizes[ObjectImageId(scene, object)] = SizeDef{rect.width, rect.height};
            });
        // Makes a bare clip for the item. One that neither lies in the scene nor appears over a
        // thing has no place, so its clip stands at its parent's origin.
        for (const ItemDef& item : scene.items)
            steps.emplace_back(std::make_pair(item.line, 0), [&, item] {
                Node& node = tree.Define(item.Path(), item.line, "the item " + item.name);
                place(node, item.Path());
            });
        // There is at least one find whenever the count is above zero, so front() has something to
        // return. The elements are drawn together, at the first find's line.
        for (int k = 1; k <= elements; ++k)
            steps.emplace_back(std::make_pair(scene.finds.front().line, 0), [&, k] {
                const std::string path = "_root.Element" + std::to_string(k);
                place(tree.Define(path, scene.line, "the hidden-object scene"), path);
            });
        for (const PointerDef& pointer : scene.pointers)
            steps.emplace_back(std::make_pair(pointer.line, 0), [&, pointer] {
                Node& node = tree.Define("_root." + pointer.name, pointer.line, "the pointer " + pointer.name);
                place(node, "_root." + pointer.name);
                // The entry's own object takes the clicks of its area: it stands on the upper half
                // of its object, its area ending just above the middle, where the object keeps its
                // clicks (items used on it, its hint).
                const bool across = pointer.direction == 1 || pointer.direction == 3;
                // For an object with its middle at y 400, an upright pointer is moved to 400 - 52
                // - 2 = 346, so that its area ends at 398 and clicks below that reach the object.
                const float halfHeight = (across ? 64.0f : 104.0f) / 2.0f;
                for (const ObjectDef& object : scene.objects)
                    if (object.name == pointer.object && placed.count(object.Path())) {
                        place(node, object.Path());
                        node.y -= halfHeight + kEntryClearance;
                    }
                if (pointer.direction >= 0) {
                    Node& dir =
                        tree.Define("_root." + pointer.name + ".Dir", pointer.line, "the pointer " + pointer.name);
                    dir.element = "int";
                    dir.Set("value", std::to_string(pointer.direction));
                }
            });
        // A passage takes no room in the layout: its clip stands on the middle of the object it
        // leads through. When the scene has no object of that name, it stays unplaced.
        for (const PassageDef& passage : scene.passages)
            steps.emplace_back(std::make_pair(passage.line, 0), [&, passage] {
                Node& node = tree.Define("_root." + passage.name, passage.line, "the passage " + passage.name);
                for (const ObjectDef& object : scene.objects) {
                    if (object.name != passage.object)
                        continue;
                    const PlacedRect& rect = placed.at(object.Path());
                    node.positioned = true;
                    node.x = rect.x;
                    node.y = rect.y;
                }
            });
        // Steps with equal keys keep the order in which they were queued: clips, objects, items,
        // hidden elements, pointers, passages. A plain sort could swap them and change what covers
        // what.
        std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& step : steps)
            step.second();

        // The HUD's anchors, drawn over the scene in this order: the HUD's panel under the
        // hidden-object list and the inventory's items, which lie on it.
        const auto anchor = [&](const std::string& name, bool positioned, float x, float y) {
            // Define refuses a clip that the description has already made, so these names are
            // reserved for the HUD. They are added after the steps so that they come last among
            // the root's children, unless a path of the description already made one as a parent.
            Node& node = tree.Define("_root." + name, 0, "the HUD's anchors");
            node.positioned = positioned;
            node.x = x;
            node.y = y;
        };
        // A hidden-object scene has the list and no inventory clip. In other scenes the list is
        // optional, and the names of the item and inventory clips come from the description.
        if (scene.hiddenObjects) {
            anchor("Items", false, 0.0f, 0.0f);
            anchor("Menu", false, 0.0f, 0.0f);
            anchor("List", true, kListX, kListY);
        } else {
            anchor(scene.itemsClip, false, 0.0f, 0.0f);
            anchor("Menu", false, 0.0f, 0.0f);
            if (scene.list)
                anchor("List", true, kListX, kListY);
            anchor(scene.inventoryClip, true, kInventoryX, kInventoryY);
        }
        anchor("Picked", false, 0.0f, 0.0f);
        tree.CheckBodies(tree.Root(), "_root");

        std::ostringstream file;
        file << XmlHead(mLocation) << "<scene>\n";
        // Needs the finished steps, because it reads the objects' sizes from mSizes with at(),
        // which throws when one is absent.
        SceneVariables(scene).Write(file);
        Library(scene, file);
        file << "  <root>\n";
        // The root node is not written by WriteNode, since the file wants an element named root
        // instead of a clip; its children start at depth 2, which is four spaces.
        for (const auto& child : tree.Root().children)
            WriteNode(file, *child, 2);
        file << "  </root>\n</scene>\n";
        AddFile(scene.file, file.str());
    }

    void Clip(const SceneDef& scene, Node& node, const ClipDef& clip, const SizeDef& size)
    {
        using Kind = ClipDef::Kind;
        // The id of the picture made for this clip. It is used when the description names no
        // image, and only then is a size noted, because only then is there a picture to make.
        const std::string madeImage = ClipImageId(scene, clip);
        switch (clip.kind) {
        case Kind::Empty: break;
        case Kind::Image:
        case Kind::Fader:
            node.element = clip.kind == Kind::Image ? "ImageEx" : "InfFader";
            node.Set("Path", clip.argument.empty() ? madeImage : clip.argument);
            if (clip.kind == Kind::Fader) {
                std::ostringstream fade;
                fade << clip.fadeSeconds;
                node.Set("fFadeInTime", fade.str());
                node.Set("fFadeOutTime", fade.str());
                // Both variants run once instead of looping; the second also skips the fade in and
                // waits to be started.
                if (clip.once || clip.fadesOut)
                    node.Set("Looping", "false");
                if (clip.fadesOut) {
                    // Held at full strength until started, then one fade out.
                    node.Set("bFadeInFirst", "false");
                    node.Set("Paused", "true");
                }
            }
            if (clip.argument.empty())
                mSizes[madeImage] = size;
            break;
        case Kind::Particle:
            node.element = "particle";
            node.Set("Path", clip.argument);
            break;
        case Kind::Text:
            node.element = "text";
            node.Set("sText", "L#" + clip.argument);
            // The wrapping width is the size from the layout, so a text that was shrunk to fit
            // also wraps sooner.
            node.Set("WordWrap", std::to_string(size.width));
            break;
        case Kind::Rect: {
            node.element = "FilledRect";
            node.Set("width", std::to_string(size.width));
            node.Set("height", std::to_string(size.height));
            char colour[16];
            // The path is hashed into a light colour, so neighbouring rectangles can be told apart
            // and keep their colours from build to build. The FF in front makes it opaque.
            std::snprintf(colour, sizeof colour, "0xFF%06X", static_cast<unsigned>(ColourOf(clip.path, false)));
            node.Set("color", colour);
            break;
        }
        case Kind::Path: {
            node.element = "BezierPath";
            // A path without points gets four of its own that run from left to right, so that the
            // element has a usable curve. The count is taken afterwards and therefore fits either
            // case.
            std::vector<std::pair<float, float>> points = clip.points;
            if (points.empty())
                points = {{100.0f, 500.0f}, {350.0f, 400.0f}, {650.0f, 400.0f}, {900.0f, 500.0f}};
            node.Set("PointsCount", std::to_string(points.size()));
            for (std::size_t i = 0; i < points.size(); ++i) {
                node.Set("PX" + std::to_string(i), Number(points[i].first));
                node.Set("PY" + std::to_string(i), Number(points[i].second));
            }
            break;
        }
        case Kind::Int:
        case Kind::Float:
        case Kind::Bool:
        case Kind::String:
            node.element = clip.kind == Kind::Int     ? "int"
                           : clip.kind == Kind::Float ? "float"
                           : clip.kind == Kind::Bool  ? "bool"
                                                      : "string";
            node.Set("value", clip.argument);
            break;
        }
        // Applies to every kind, and only when asked for; otherwise the attribute is left out.
        if (clip.hidden)
            node.Set("visible", "false");
    }

    Variables SceneVariables(const SceneDef& scene) const
    {
        DataGen::Variables vars;
        // The sub-scene settings the game reads.
        vars.Var("DefaultCantUse", CantUseTextId(mLocation));
        vars.Var("LocationStartHint", scene.startHint);
        vars.Var("MajorHintSnd", scene.startHintSound);
        vars.Var("mbMajorHintAutoShow", scene.startHintAuto ? "1" : "0");
        vars.Var("MajorHintHighlight", scene.highlight ? "1" : "0");
        vars.Struct("HighlightPos", {{"x", Number(scene.highlightX)}, {"y", Number(scene.highlightY)}});
        vars.Var("mbNoWalkSnd", scene.noWalkSound ? "1" : "0");
        if (scene.hiddenObjects) {
            vars.Var("ListColSize", std::to_string(scene.columns ? scene.columns : kListRows));
            vars.Var("ListColSpace", std::to_string(scene.spacing ? scene.spacing : kListSpacing));
            vars.Var("UseCustomCursor", scene.cursor.empty() ? "0" : "1");
            if (!scene.cursor.empty())
                vars.Var("CustomCursorImage", scene.cursor);
            // The finds are gone through twice: first to get the total, which is written before
            // the elements, then from zero again to number them. The numbers match the element
            // clips that Scene makes.
            int element = 0;
            for (const FindDef& find : scene.finds)
                element += find.count;
            vars.Var("ElementsCount", std::to_string(element));
            element = 0;
            for (const FindDef& find : scene.finds) {
                const std::string image = FindImageId(scene, find);
                for (int i = 0; i < find.count; ++i) {
                    const std::string k = std::to_string(++element);
                    vars.Var("Element" + k + "Name", find.text, find.line);
                    vars.Var("Element" + k + "Type", find.type, find.line);
                    vars.Struct("Element" + k + "Def",
                                {{"Lay", image}, {"Icon", IconImageId(image)}, {"Tex", image}, {"Glimmering", "1"}},
                                find.line);
                }
            }
        }
        // Objects sharing a description element get the first one's: a scene file holds one
        // description of a name.
        std::set<std::string> described;
        // Later objects with the same element are skipped before they reach Variables, even when
        // their hint or size differs. The size written is that of the first object's picture.
        for (const ObjectDef& object : scene.objects) {
            if (!described.insert(object.element).second)
                continue;
            std::vector<std::pair<std::string, std::string>> fields;
            const SizeDef size = mSizes.at(ObjectImageId(scene, object));
            // Width and height are always written; texts and sounds only when the description
            // gives them.
            fields.emplace_back("Width", std::to_string(size.width));
            fields.emplace_back("Height", std::to_string(size.height));
            if (!object.hint.empty())
                fields.emplace_back("Hint", object.hint);
            if (!object.tip.empty())
                fields.emplace_back("Context", object.tip);
            if (!object.sound.empty())
                fields.emplace_back("ClickSound", object.sound);
            if (object.glimmer)
                fields.emplace_back("Glimmering", "1");
            if (object.slot) {
                fields.emplace_back("SnapItem", object.snap ? "1" : "0");
                fields.emplace_back("ItemShiftX", Number(object.shiftX));
                fields.emplace_back("ItemShiftY", Number(object.shiftY));
            }
            vars.Struct(object.element, std::move(fields), object.line);
        }
        // Items are not filtered as objects are: two items that share an element must have the
        // same fields, or Variables refuses the second.
        for (const ItemDef& item : scene.items) {
            const std::string image = ItemImageId(mLocation, item.name);
            std::vector<std::pair<std::string, std::string>> fields = {
                {"Lay", image}, {"Icon", IconImageId(image)}, {"Tex", image}, {"Glimmering", item.glimmer ? "1" : "0"}};
            if (!item.hint.empty())
                fields.emplace_back("Hint", item.hint);
            if (!item.tip.empty())
                fields.emplace_back("Context", item.tip);
            if (!item.pickSound.empty())
                fields.emplace_back("PickSound", item.pickSound);
            if (!item.dropSound.empty())
                fields.emplace_back("DropSound", item.dropSound);
            if (!item.gatherSound.empty())
                fields.emplace_back("GatherSound", item.gatherSound);
            vars.Struct(item.element, std::move(fields), item.line);
        }
        // The description's own variables come last, so one that repeats a name made above is
        // refused and cannot change a setting silently.
        for (const VarDef& var : scene.vars) {
            if (var.isStruct)
                vars.Struct(var.name, var.fields, var.line);
            else
                vars.Var(var.name, var.value, var.line);
        }
        return vars;
    }

    // The arrow templates of the scene's passages, and the minigame pointers' entry picture,
    // one template per direction; the entry is not an arrow, so it is never turned.
    void Library(const SceneDef& scene, std::ostringstream& out) const
    {
        std::vector<std::pair<std::string, const char*>> templates;
        // A template is written once however many passages use it. The set also covers the
        // minigame templates, so a passage's template with one of those names takes precedence.
        std::set<std::string> seen;
        for (const PassageDef& passage : scene.passages)
            if (seen.insert(passage.templateName).second)
                templates.emplace_back(passage.templateName, kArrowImage);
        // One pointer is enough to bring in the templates of all four directions, Minigame0 to
        // Minigame3, whichever of them the scene uses.
        if (!scene.pointers.empty())
            for (int direction = 0; direction < 4; ++direction)
                if (seen.insert("Minigame" + std::to_string(direction)).second)
                    templates.emplace_back("Minigame" + std::to_string(direction), kMinigameEntryImage);
        if (templates.empty())
            return;
        out << "  <library>\n";
        for (const auto& [name, image] : templates) {
            // The plain picture, and the highlighted one shown while the pointer is over its object.
            // The hover shows and hides the clips, so the highlighted picture's clip, not the
            // picture, starts hidden.
            out << "    <clip name=\"" << Escape(name) << "\">\n      <ImageEx name=\"OUT\" Path=\"" << image << "\"/>\n"
                << "      <clip name=\"OVER\" visible=\"false\">\n        <ImageEx name=\"Picture\" Path=\"" << image
                << "\" color=\"0xFFFFF080\"/>\n      </clip>\n"
                << "    </clip>\n";
        }
        out << "  </library>\n";
    }

    void Cutscene(const CutsceneDef& cutscene)
    {
        // The fade is at most half a second and at most a quarter of the frame, so the two fades
        // and the time between always add up to the frame. Four seconds give 0.5, 3 and 0.5; one
        // second gives 0.25, 0.5 and 0.25.
        const float fade = std::min(0.5f, cutscene.time / 4.0f);
        const std::string shown = Number(cutscene.time - 2.0f * fade);
        std::ostringstream out;
        out << XmlHead(mLocation) << "<cutscene>\n";
        // Without texts a single empty one stands in, so that the picture still gets its frame.
        // With several, the same picture is shown once for each text.
        const std::vector<std::string> texts = cutscene.texts.empty() ? std::vector<std::string>{std::string()}
                                                                      : cutscene.texts;
        for (const std::string& text : texts) {
            out << "  <frame time=\"" << Number(cutscene.time) << "\">\n"
                << "    <image Path=\"" << CutsceneImageId(cutscene) << "\" fadeInTime=\"" << Number(fade)
                << "\" time=\"" << shown << "\" fadeOutTime=\"" << Number(fade) << "\"/>\n";
            if (!text.empty())
                out << "    <text sText=\"L#" << Escape(text)
                    << "\" positionX=\"512\" positionY=\"660\" wordWrap=\"760\" darkBackground=\"true\" fadingTime=\""
                    << Number(fade) << "\" time=\"" << shown << "\"/>\n";
            out << "  </frame>\n";
        }
        out << "</cutscene>\n";
        AddFile("properties/Cutscenes/" + cutscene.name + ".xml", out.str());
    }

    void Moments(const MomentsDef& moments, std::size_t index)
    {
        std::ostringstream out;
        out << XmlHead(mLocation) << "<scene>\n  <variables>\n    <var name=\"DisplayTime\" value=\""
            << Number(moments.time) << "\"/>\n  </variables>\n  <root>\n"
            << "    <Image name=\"Picture\" Path=\"" << MomentsImageId(mLocation, index)
            << "\" transx=\"512\" transy=\"330\"/>\n";
        // The words lie on a dark band of their own under the picture, not on the busy scene
        // that the moment is shown over.
        if (!moments.text.empty())
            out << "    <FilledRect name=\"Band\" transx=\"512\" transy=\"540\" width=\"640\" height=\"96\" "
                   "color=\"0xE0181008\"/>\n"
                << "    <text name=\"Text\" sText=\"L#" << Escape(moments.text)
                << "\" transx=\"512\" transy=\"540\" WordWrap=\"600\" valign=\"center\"/>\n";
        out << "  </root>\n</scene>\n";
        AddFile(moments.path, out.str());
    }

    // A help page is laid out on the screen: the HUD's help dialog centres it on its origin and
    // grows it out of the question button.
    void Help(const HelpDef& help)
    {
        std::ostringstream out;
        out << XmlHead(mLocation) << "<scene>\n  <root>\n    <clip name=\"Page\" transx=\"512\" transy=\"384\">\n";
        // Each text has room for two wrapped lines, centred in its row.
        const int count = static_cast<int>(help.texts.size());
        // The panel grows by 70 for each text, with 60 for its margins: three texts give a height
        // of 270.
        out << "      <FilledRect name=\"Panel\" width=\"520\" height=\"" << 70 * count + 60
            << "\" color=\"0xF0302418\"/>\n";
        // The rows lie evenly around the page's middle. Three texts stand at -70, 0 and 70, two at
        // -35 and 35.
        for (int i = 0; i < count; ++i)
            out << "      <text name=\"Line" << i + 1 << "\" sText=\"L#" << Escape(help.texts[static_cast<std::size_t>(i)])
                << "\" transy=\"" << 70 * i - 35 * (count - 1) << "\" valign=\"center\" WordWrap=\"460\"/>\n";
        out << "    </clip>\n  </root>\n</scene>\n";
        AddFile(help.path, out.str());
    }

    void Texts()
    {
        // Keeps the first text of an id in a table. The table's name enters as a key, so two
        // spellings of one file count as the same table.
        std::set<std::pair<std::string, std::string>> written;
        for (const TextDef& text : mLocation.texts)
            if (written.insert({Key(text.table), text.id}).second)
                mOut.tables[PakPath(text.table)].push_back(text);
        // Supplies the text behind the DefaultCantUse variable when the description names none. It
        // goes into the first table, which WriteLocation has made sure exists, and an id already
        // written there is kept.
        if (mLocation.cantUse.empty()) {
            const std::string id = CantUseTextId(mLocation);
            const std::string& table = mLocation.tables.front().name;
            if (written.insert({Key(table), id}).second)
                mOut.tables[PakPath(table)].push_back({id, "That does not work here.", table, 0});
        }
        // The lookup alone creates the entry, so a table that is declared but has no texts still
        // becomes a file.
        for (const LineName& table : mLocation.tables)
            mOut.tables[PakPath(table.name)];
    }

    void Resources()
    {
        const std::string folder = mLocation.id + "/";
        std::map<std::string, std::string> sections;
        for (const LineName& group : mLocation.groups)
            sections[group.name];
        for (const MadeImage& made : mImages) {
            ImageItem image;
            image.label = made.id;
            const auto size = mSizes.find(made.id);
            // The size from the scenes wins over the one the image was listed with, because the
            // layout may have shrunk it. Images that no scene noted, such as cutscene pictures,
            // keep the listed size.
            image.width = size != mSizes.end() ? size->second.width : made.width;
            image.height = size != mSizes.end() ? size->second.height : made.height;
            // JPEG images get the dark range of colours, the others the light one.
            image.rgb = ColourOf(made.id, made.jpeg);
            if (made.picture.empty()) {
                // The plain shape is put into the picture text itself, so the shape field is set
                // to None.
                image.shape = Shape::None;
                image.picture = PlainPicture(made.shape, image.rgb);
            } else {
                image.shape = ShapeOf(made.shape);
                image.picture = made.picture;
            }
            image.path = "images/locations/" + folder + made.id + (made.jpeg ? ".jpg" : ".png");
            mOut.images.push_back(image);
            sections[made.group] += "    <Image id=\"" + made.id + "\" path=\"" + image.path + "\"/>\n";
        }
        const std::string firstGroup = mLocation.groups.front().name;
        for (const ToneDef& tone : mLocation.sounds) {
            // The manifest path of a sound has no extension, though the file made for it ends in
            // .wav. The music below keeps the extension in both places.
            const std::string path = "sounds/locations/" + folder + tone.id;
            mOut.sounds.push_back({tone.id, path + ".wav", tone.frequency, tone.milliseconds});
            sections[tone.group.empty() ? firstGroup : tone.group] +=
                "    <Sound id=\"" + tone.id + "\" path=\"" + path + "\"/>\n";
        }
        for (const ToneDef& tone : mLocation.music) {
            const std::string path = "music/locations/" + folder + tone.id + ".wav";
            mOut.sounds.push_back({tone.id, path, tone.frequency, tone.milliseconds});
            sections[firstGroup] += "    <Music id=\"" + tone.id + "\" path=\"" + path + "\"/>\n";
        }
        // Particles are listed but not made: the file has to come from elsewhere, and
        // AddLocationData checks that it does.
        for (const ParticleDef& particle : mLocation.particles) {
            std::string path = particle.file;
            std::replace(path.begin(), path.end(), '\\', '/');
            sections[particle.group.empty() ? firstGroup : particle.group] +=
                "    <Particle id=\"" + particle.id + "\" path=\"" + path + "\"/>\n";
        }
        mOut.manifest = "  <!-- " + mLocation.source + " -->\n";
        // Sections are written for the description's own groups, in its order. An entry filed
        // under any other group name would not reach the manifest.
        for (const LineName& group : mLocation.groups)
            mOut.manifest += "  <Resources id=\"" + group.name + "\">\n" + sections[group.name] + "  </Resources>\n";
    }

    void PlayList()
    {
        // An empty list adds nothing, not even its clip. A location without music thus leaves the
        // text empty, and AddLocationData then does not touch the play list file.
        const auto add = [this](const std::string& name, const std::vector<LineName>& music) {
            if (music.empty())
                return;
            mOut.playList += "    <clip name=\"" + name + "\">\n";
            for (const LineName& track : music)
                mOut.playList += "      <clip name=\"" + track.name + "\"/>\n";
            mOut.playList += "    </clip>\n";
        };
        add(mLocation.className, mLocation.playlist);
        for (const auto& more : mLocation.morePlaylists)
            add(mLocation.className + more.first, more.second);
    }

    const LocationDescription& mLocation;
    LocationOutput& mOut;
    const LayoutArea& mArea;
    std::vector<MadeImage> mImages;
    // Filled by the scene steps and by Clip, keyed by image id. When several clips or objects
    // share an id, the last one run sets the size.
    ImageSizes mSizes;
};

// --- what the data defines ----------------------------------------------------------------

struct KnownNames {
    std::map<std::string, std::map<std::string, std::string>> names;  // kind -> name -> where
    // Holds names in the form that Key makes, so each lookup has to pass through Key as well. The
    // names above are compared letter for letter.
    std::set<std::string> files;                                      // keys

    void Add(const std::string& kind, const std::string& name, const std::string& where)
    {
        // The first place that defines a name is kept, and messages point there.
        names[kind].emplace(name, where);
    }
    // Returns null for an unknown name, so it also serves as a yes or no test. The pointer leads
    // into a map whose entries do not move when others are added.
    const std::string* Where(const std::string& kind, const std::string& name) const
    {
        const auto byKind = names.find(kind);
        if (byKind == names.end())
            return nullptr;
        const auto found = byKind->second.find(name);
        return found == byKind->second.end() ? nullptr : &found->second;
    }
};

std::string SourceName(const std::string& pakName)
{
    std::string name = pakName;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The groups and resources of a manifest.
void ReadManifestNames(const PakWriterEntry& file, KnownNames& known)
{
    XMLParser parser;
    // A manifest that cannot be opened as XML adds no names and raises no fault here.
    if (!parser.OpenMemory(file.name, file.data.data(), file.data.size()))
        return;
    // Maps the manifest's element names to the words for kinds that the checks in AddLocationData
    // use. Elements that are not listed, apart from the groups, are passed over.
    static const std::map<std::string, std::string> kKinds = {
        {"Image", "image"}, {"Sound", "sound"}, {"Font", "font"}, {"Music", "music"}, {"Particle", "particle"}};
    XMLElement element(false);
    const std::string where = SourceName(file.name);
    while (parser.NextElement(element)) {
        if (element.GetType() != XMLElement::ELEMENT_START)
            continue;
        std::string id;
        if (!element.GetAttribute("id", id) || id.empty())
            continue;
        if (std::string(element.GetName()) == "Resources") {
            known.Add("group", id, where);
            continue;
        }
        const auto kind = kKinds.find(element.GetName());
        if (kind != kKinds.end())
            known.Add(kind->second, id, where);
    }
}

// The ids of a string table: the first cell of each row.
void ReadTableIds(const PakWriterEntry& file, KnownNames& known)
{
    XMLParser parser;
    if (!parser.OpenMemory(file.name, file.data.data(), file.data.size()))
        return;
    XMLElement element(false);
    // Counts the cells of the current row. A row sets it to 0 and each cell adds one, so the text
    // of a row's second cell meets a count of 2 and is not taken for an id.
    int cell = 0;
    bool inData = false;
    const std::string where = SourceName(file.name);
    while (parser.NextElement(element)) {
        const std::string name = element.GetName() ? element.GetName() : "";
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            if (name == "Row")
                cell = 0;
            else if (name == "Cell")
                ++cell;
            else if (name == "Data")
                inData = cell == 1;
            break;
        case XMLElement::ELEMENT_END:
            if (name == "Data")
                inData = false;
            break;
        case XMLElement::ELEMENT_TEXT:
            if (inData) {
                std::wstring text;
                element.GetValue(text);
                // Each wide character is narrowed by itself, so an id compares as expected only
                // when it is plain ASCII. Clearing the flag afterwards takes just the first piece
                // of text of the cell.
                known.Add("text", std::string(text.begin(), text.end()), where);
                inData = false;
            }
            break;
        default: break;
        }
    }
}

bool StartsWithKey(const std::string& name, const std::string& prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the name is
    // not scanned.
    return Key(name).rfind(Key(prefix), 0) == 0;
}

std::string TableText(const std::vector<TextDef>& rows)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Workbook>\n <Worksheet>\n  <Table>\n";
    // The id goes into the first cell and the text into the second, the same arrangement that
    // ReadTableIds expects.
    for (const TextDef& row : rows)
        out += "   <Row><Cell><Data>" + Escape(row.id) + "</Data></Cell><Cell><Data>" + Escape(row.text) +
               "</Data></Cell></Row>\n";
    return out + "  </Table>\n </Worksheet>\n</Workbook>\n";
}

// Inserts text before the last occurrence of the closing tag; false when there is none.
bool InsertBefore(std::string& file, const std::string& closing, const std::string& text)
{
    const std::size_t at = file.rfind(closing);
    if (at == std::string::npos)
        return false;
    // When the closing tag stands alone on its line, the text goes in at the line's start and the
    // tag keeps its indent. When something precedes it there, the text goes directly before the
    // tag, with a line break first. The text should bring its own line break at the end.
    std::size_t lineStart = file.rfind('\n', at);
    lineStart = lineStart == std::string::npos ? at : lineStart + 1;
    const bool ownLine = file.find_first_not_of(" \t", lineStart) == at;
    file.insert(ownLine ? lineStart : at, ownLine ? text : "\n" + text);
    return true;
}

// The pointer leads into the vector, so it holds only until entries are added or removed.
PakWriterEntry* FindEntry(std::vector<PakWriterEntry>& entries, const std::string& name)
{
    for (PakWriterEntry& entry : entries)
        if (Key(entry.name) == Key(name))
            return &entry;
    return nullptr;
}

} // namespace

bool WriteLocation(const LocationDescription& location, LocationOutput& out, std::string& error,
                   const LayoutArea& area)
{
    out = LocationOutput();
    // The writer takes the first group and the first table as defaults without looking, so both
    // have to exist before it starts.
    if (location.groups.empty() || location.tables.empty()) {
        error = location.source + ": a location needs a group and a string table";
        return false;
    }
    try {
        // The output fills up as the writer goes, so after a refusal it may hold part of a
        // location; the caller should not use it then.
        LocationWriter(location, out, area).Write();
    } catch (const WriteError& e) {
        error = location.source + ": " + e.what();
        return false;
    }
    return true;
}

bool ReadLocationDescriptions(const std::vector<PakWriterEntry>& dataFiles, std::vector<LocationDescription>& out,
                              std::string& error)
{
    out.clear();
    // Faults are collected, one to a line, so that a single run reports every bad description. The
    // good ones still land in out even when the result is false.
    std::string faults;
    for (const PakWriterEntry& file : dataFiles) {
        if (!StartsWithKey(file.name, kLocationsFolder))
            continue;
        const std::string source = SourceName(file.name);
        // The length is tested first, because subtracting 4 from a shorter size would wrap around.
        // The key is in capitals, so any spelling of the ending passes.
        if (Key(source).size() < 4 || Key(source).compare(Key(source).size() - 4, 4, ".TXT") != 0) {
            faults += (faults.empty() ? "" : "\n") + source + ": a location description is a .txt file";
            continue;
        }
        LocationDescription location;
        std::string why;
        // The names are checked only after a successful parse, and whichever of the two fails
        // leaves its reason in why.
        if (!ParseLocationDescription(source, file.data, location, why) || !CheckLocationNames(location, why)) {
            faults += (faults.empty() ? "" : "\n") + why;
            continue;
        }
        out.push_back(std::move(location));
    }
    if (faults.empty())
        return true;
    error = faults;
    return false;
}

// Runs in stages: read the descriptions, list what the data defines, write every location in
// memory, check the names, then merge. Built and items stay untouched until the checks have
// passed, but the descriptions leave dataFiles early. A missing closing tag is found during the
// merge, so after false the lists should be thrown away.
bool AddLocationData(std::vector<PakWriterEntry>& dataFiles, std::vector<PakWriterEntry>& built, DrawList& items,
                     std::string& error)
{
    std::vector<LocationDescription> locations;
    if (!ReadLocationDescriptions(dataFiles, locations, error))
        return false;
    // Once parsed, the descriptions are taken out, so they do not stay among the data that the
    // caller gets back and do not count as files below.
    dataFiles.erase(std::remove_if(dataFiles.begin(), dataFiles.end(),
                                   [](const PakWriterEntry& e) { return StartsWithKey(e.name, kLocationsFolder); }),
                    dataFiles.end());
    if (locations.empty())
        return true;

    // What the data defines.
    KnownNames data;
    for (const PakWriterEntry& file : dataFiles) {
        data.files.insert(Key(file.name));
        // Only the manifests the game reads count: a name defined in some other file would not be
        // there at run time.
        for (const char* manifest : kGameManifests)
            if (Key(file.name) == Key(manifest))
                ReadManifestNames(file, data);
        if (StartsWithKey(file.name, kStringTablesFolder))
            ReadTableIds(file, data);
    }
    for (const PakWriterEntry& file : built)
        data.files.insert(Key(file.name));
    for (const ImageItem& image : items.images)
        data.files.insert(Key(image.path));
    // A font item stands for two files, the font and its picture, and both names are taken.
    for (const FontItem& font : items.fonts) {
        data.files.insert(Key(font.path));
        data.files.insert(Key(FontImagePath(font.path)));
    }
    for (const SoundItem& sound : items.sounds)
        data.files.insert(Key(sound.path));

    // What the descriptions write, each name once over all of them and the data.
    std::vector<LocationOutput> outputs(locations.size());
    KnownNames made;
    std::map<std::string, std::vector<TextDef>> tables;
    // The row pointers lead into the outputs' tables. They stay valid because the vector was given
    // its full length at the start and the rows are not changed or moved while the pointers are in
    // use.
    std::map<std::string, std::pair<const TextDef*, std::string>> texts;  // id -> (row, source)
    std::string faults;
    const auto fault = [&](const std::string& text) { faults += (faults.empty() ? "" : "\n") + text; };
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const LocationDescription& location = locations[i];
        std::string why;
        if (!WriteLocation(location, outputs[i], why)) {
            // A description that fails here claims no names, so others that use what it would have
            // defined are reported as well.
            fault(why);
            continue;
        }
        // Looks in the data first and then among the descriptions handled so far, since the advice
        // differs: a name from the data can be used, while two descriptions have to settle on one
        // owner. The name is recorded only when it is free.
        const auto claim = [&](const std::string& kind, const std::string& name) {
            if (const std::string* where = data.Where(kind, name))
                fault(location.source + ": the " + kind + " " + name + " is defined in " + *where +
                      " already; name it with uses");
            else if (const std::string* other = made.Where(kind, name))
                fault(location.source + ": the " + kind + " " + name + " is defined by " + *other + " already");
            else
                made.Add(kind, name, location.source);
        };
        for (const LineName& group : location.groups)
            claim("group", group.name);
        for (const ImageItem& image : outputs[i].images) {
            claim("image", image.label);
            // The steps are not used here; the picture text is resolved just to report a bad one
            // along with its source and image.
            PictureSteps steps;
            std::string why;
            if (!ResolvePicture(image.picture, items.pictures, steps, why))
                fault(location.source + ": the image " + image.label + ": " + why);
        }
        for (const ToneDef& sound : location.sounds)
            claim("sound", sound.id);
        for (const ToneDef& music : location.music)
            claim("music", music.id);
        for (const ParticleDef& particle : location.particles)
            claim("particle", particle.id);
        for (const PakWriterEntry& file : outputs[i].files) {
            if (data.files.count(Key(file.name)) || made.files.count(Key(file.name)))
                fault(location.source + ": writes " + SourceName(file.name) + ", which is written already");
            made.files.insert(Key(file.name));
        }
        for (const ImageItem& image : outputs[i].images)
            made.files.insert(Key(image.path));
        for (const SoundItem& sound : outputs[i].sounds)
            made.files.insert(Key(sound.path));
        for (const auto& [table, rows] : outputs[i].tables) {
            // A table from the data folder is not extended, because the description would write a
            // second file of the same name. Descriptions, however, may share a table, and their
            // rows are merged.
            if (data.files.count(Key(table))) {
                fault(location.source + ": the string table " + SourceName(table) +
                      " is a file of the data folder; its texts are named with uses text");
                continue;
            }
            made.files.insert(Key(table));
            std::vector<TextDef>& merged = tables[PakPath(table)];
            for (const TextDef& row : rows) {
                if (const std::string* where = data.Where("text", row.id)) {
                    fault(location.source + ": the text " + row.id + " is defined in " + *where +
                          " already; name it with uses text");
                    continue;
                }
                // Keeps the first row of an id. The same id with the same text may come from
                // several descriptions; a different text is a fault, whichever table it stands in.
                const auto [at, added] = texts.emplace(row.id, std::make_pair(&row, location.source));
                if (!added && at->second.first->text != row.text) {
                    fault(location.source + ": the text " + row.id + " differs from the one " + at->second.second +
                          " defines");
                    continue;
                }
                made.Add("text", row.id, location.source);
                // Checked for each table, so an id that descriptions put into two tables appears
                // in both, once each.
                if (std::none_of(merged.begin(), merged.end(), [&](const TextDef& t) { return t.id == row.id; }))
                    merged.push_back(row);
            }
        }
    }

    // What the descriptions name from elsewhere.
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const LocationDescription& location = locations[i];
        // This pass comes after all locations have been written, so a description may name what a
        // later one defines. File names are compared through Key, other names exactly.
        const auto need = [&](const std::string& kind, const std::string& name, int line, const std::string& what) {
            const bool found = kind == "file" ? data.files.count(Key(name)) || made.files.count(Key(name))
                                              : data.Where(kind, name) || made.Where(kind, name);
            if (!found)
                fault(location.source + (line ? " line " + std::to_string(line) : std::string()) + ": " + what +
                      " names the " + kind + " " + name + ", which neither the data nor a description defines");
        };
        for (const UseDef& use : location.uses)
            need(use.kind, use.name, use.line, "uses");
        for (const ParticleDef& particle : location.particles)
            need("file", particle.file, particle.line, "the particle " + particle.id);
        for (const SceneDef& scene : location.scenes) {
            // These names come from the writer and not from the description: Library puts the
            // pictures into the scene file by itself, so nobody would have listed them under uses.
            if (!scene.passages.empty())
                need("image", kArrowImage, scene.line, "the arrow templates of the scene " + scene.id);
            if (!scene.pointers.empty())
                need("image", kMinigameEntryImage, scene.line, "the minigame entries of the scene " + scene.id);
            if (std::any_of(scene.clips.begin(), scene.clips.end(),
                            [](const ClipDef& clip) { return clip.kind == ClipDef::Kind::Text; }))
                need("font", kDefaultFont, scene.line, "the texts of the scene " + scene.id);
        }
        if (!location.helps.empty() || !location.moments.empty())
            need("font", kDefaultFont, 0, "the help and moments scenes");
    }
    // The last point at which the merge can be called off with built and items unchanged.
    if (!faults.empty()) {
        error = faults;
        return false;
    }

    // Written into the data.
    std::string manifest;
    std::string playLists;
    // The outputs are emptied into the caller's lists here and must not be read for files, images
    // or sounds afterwards. The merged tables are copies of their own.
    for (LocationOutput& output : outputs) {
        for (PakWriterEntry& file : output.files)
            built.push_back(std::move(file));
        for (ImageItem& image : output.images)
            items.images.push_back(std::move(image));
        for (SoundItem& sound : output.sounds)
            items.sounds.push_back(std::move(sound));
        manifest += output.manifest;
        playLists += output.playList;
    }
    for (const auto& [table, rows] : tables)
        built.push_back({table, TableText(rows), 0});

    // An existing manifest gets the groups added before its closing tag; without one a new file is
    // made. Adding a second file of the same name instead would clash with the first.
    if (PakWriterEntry* late = FindEntry(dataFiles, kLocationManifest)) {
        if (!InsertBefore(late->data, "</ResourceManifest>", manifest)) {
            error = SourceName(kLocationManifest) + " has no </ResourceManifest> to add the locations' groups before";
            return false;
        }
    } else {
        built.push_back({kLocationManifest,
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ResourceManifest>\n" + manifest +
                             "</ResourceManifest>\n",
                         0});
    }
    if (!playLists.empty()) {
        if (PakWriterEntry* setList = FindEntry(dataFiles, kPlayListFile)) {
            // A root that is closed in itself has no closing tag to insert before, so its seven
            // characters are replaced by an opened root with the lists inside. Otherwise the lists
            // go before the closing tag, after those already there.
            const std::size_t empty = setList->data.find("<root/>");
            if (empty != std::string::npos)
                setList->data.replace(empty, 7, "<root>\n" + playLists + "  </root>");
            else if (!InsertBefore(setList->data, "</root>", playLists)) {
                error = SourceName(kPlayListFile) + " has no root to add the locations' play lists to";
                return false;
            }
        } else {
            built.push_back({kPlayListFile,
                             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<scene>\n  <root>\n" + playLists +
                                 "  </root>\n</scene>\n",
                             0});
        }
    }
    return true;
}

} // namespace Brio::DataGen
