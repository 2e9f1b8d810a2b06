#pragma once

// The compact description of one location, data/locations/<Name>.txt, from which the demo-data
// builder writes the location's scene files, string tables, atlas sets, cutscene scripts,
// CryticMoments and help scenes, its manifest groups with their images and sounds, and its play
// list (LocationData.h). One statement a line; fields are separated by blanks, a field in double
// quotes may hold blanks; a line whose first field begins with '#' is a comment. A line with a
// range "N..M" among its fields stands for one line per number from N to M, each with "%d" in
// its other fields replaced by the number:
//
//   object Stal%d 1..8 at _root.Cave        objects Stal1 ... Stal8
//
// The first statement names the location; the others follow in any order.
//
//   location <Id> <Class>                   Id prefixes the names made for it ("IMAGE_<Id>_..."),
//                                           Class names its play list
//   group <Name>                            a resource group this location fills; the first is
//                                           where its images and sounds go unless told otherwise
//   atlas <path>                            an atlas set, written empty
//   strings <path>                          a string table; the texts that follow go into it
//   text <ID> "<text>"                      a text of the current table
//   cantuse <ID> ["<text>"]                 every scene's "DefaultCantUse" text (else <Id>_CANT_USE)
//   image <ID> <W>x<H> [box|disc|frame|glow] [group <G>] [picture <P>]   an image the code names
//   sound <ID> [<Hz> <ms>] [group <G>]      a tone
//   music <ID> [<Hz> <ms>]                  a music track (a tone)
//   particle <ID> <file> [group <G>]        a particle id over an existing definition file
//   playlist <music ID>...                  the location's play list, named after its class
//   playlist suffix <S> <music ID>...       another play list, named after the class and <S>
//   cutscene <Name> [group <G>] [time <s>] [text <ID> ["<text>"]]... [picture <P>]
//                                           properties/Cutscenes/<Name>.xml: the picture, one
//                                           frame of <s> seconds for each text
//   moments <path> [time <s>] [text <ID> ["<text>"]] [picture <P>]   a CryticMoments scene
//   help <path> <ID>...                     a help scene: a page of those texts
//   uses <group|image|sound|music|font|particle|text|file> <name>...
//                                           names the data defines elsewhere (data/, another
//                                           description); each must exist
//   expect <clip|library|var|resource|string|file> <name> "<reason>"
//                                           a lookup the scripted runs may miss ('*' in the name
//                                           stands for any characters)
//
// Scenes: each statement below a scene line belongs to that scene, up to the next scene line.
//
//   scene <Id> <file> [group <G>] [strings <path>] [inventory <clip>] [items <clip>] [list]
//         [nowalksound] [area <left> <top> <right> <bottom>] [picture <P>]
//                                           a sub-scene: <Id> names its made names and is the
//                                           notebook place; "list" adds "_root.List"; "area"
//                                           keeps its laid-out things inside that rectangle
//   hoscene <Id> <file> [group <G>] [strings <path>] [columns <n>] [spacing <n>] [cursor <IMAGE>]
//           [picture <P>]                   a hidden-object scene
//   starthint <ID> ["<text>"] [sound <SND>] [noauto] [at <x> <y>]
//   object <Name> [at <parent> | at <x> <y> | on <Thing> <fx> <fy>] [def <Element>] [size <W>x<H>]
//          [hint <ID> ["<text>"] | nohint] [tip <ID> ["<text>"]] [sound <SND>] [glimmer] [hidden]
//          [picture <P>]
//                                           a clickable object: clip <parent>.<Name> (parent
//                                           "_root" unless given) with its picture, and the
//                                           description <Element> (<Name>Def unless given); its
//                                           hint is <Scene>_<PATH>_HINT, "<Name>", unless given;
//                                           hidden: its picture is not drawn (it still takes
//                                           clicks), a hidden clip over it shows it when shown;
//                                           at <x> <y>: centred on that point of the screen, outside
//                                           the layout; on: centred on a point of the thing that
//                                           holds it (an object's name or a laid-out clip's path),
//                                           in fractions of that thing's rectangle (0.5 0.5 its
//                                           middle), drawn over it
//   slot <Name> [at <parent> | at <x> <y> | on <Thing> <fx> <fy>] [def <Element>] [size <W>x<H>]
//        [shift <x> <y>] [nosnap] [hidden]
//        [hint ...] [tip ...] [picture <P>] an item slot, the same way; hidden: a clip under it
//                                           shows the place, so the item put in draws over it
//   item <Name> <Type> [def <Element>] [at <parent>] [lies | over <thing> [shift <x> <y>]]
//        [size <W>x<H>] [hint ...] [tip ...] [pick <SND>] [drop <SND>] [gather <SND>] [noglimmer]
//        [picture <P>]                      an item the code makes from this scene; "lies": it
//                                           lies in the scene at its clip; "over": the game
//                                           shows it on that object or laid-out clip (what a
//                                           search or a puzzle reveals there)
//   find <Type> [<count>] [text <ID> ["<text>"]] [size <W>x<H>] [picture <P>]
//                                           hidden-object scenes: elements of the list to find
//   clip <path> <kind> [...] [size <W>x<H>] [hidden] [moved] [once | fadesout] [fade <seconds>]
//        [over <thing> [shift <x> <y>] | on <thing> <fx> <fy> | at <x> <y>] [picture <P>]
//        kinds: empty | image [<IMAGE>] | fader [<IMAGE>] | particle <PARTICLE> |
//               text <ID> ["<text>"] | rect | path [<x>,<y>...] | int|float|bool|string <value>
//        over: a shown clip that stands for another state of an object (its name) or of a
//        laid-out clip (its path), such as an open chest: it takes that thing's rectangle and
//        draws over it, whatever its line; an empty clip over a thing is a place on it (what it
//        holds and what the game puts there stands in that thing's middle), shift moves it that
//        far from the thing's middle (three signs side by side on one table); on: as over, at its
//        own size, centred on a point of the thing given in fractions of its rectangle; at:
//        centred on that point of the screen, outside the layout (beside the HUD's own pictures,
//        such as its torch); moved: an empty clip the game itself moves to its place at run time
//        (one with none of these stands at the screen's top-left corner); once: a fader that,
//        when the game starts it, fades in and stays (else it pulses); fadesout: a fader shown
//        from the start that fades out for good when the game starts it (lianas that are cut away);
//        hidden too, it flares and fades out each time the game starts it; fade: how long a
//        fader takes to fade in or out (0.5 s unless given)
//   var <Name> <value> | var <Name> text <ID> ["<text>"]
//   point <Name> <x> <y>                    a "struct" variable with x and y
//   struct <Name> <key>=<value>...
//   passage <Name> <Template> on <Object>   the arrow spot "_root.<Name>" over the object, its
//                                           template "_library.<Template>"
//   pointer <Name> [dir <0..3>] [on <Object>]  a minigame pointer's spot "_root.<Name>" on the upper
//                                           half of the object that opens the minigame: the
//                                           entry's clickable area ends just above the object's
//                                           middle, which the object keeps for its own clicks
//
// Objects, slots, pointer spots, lying items, hidden objects and shown clips (image, fader,
// particle, text, rect) are laid out on rectangles of the play area that never overlap, at their
// default sizes (shrunk to fit) or given sizes; a shown clip that a laid-out one holds sits in its
// holder's middle, and one "over" a thing on that thing's rectangle. A picture <P> (a name of the draw list's pictures, or one step written out:
// tools/datagen/Picture.h) is what the image made for the line shows: the scene's background, the
// object, the item and its icon, what is to be found and its icon, the clip; the first line of an
// item gives its picture. An image line with a picture and no shape is the picture alone. An
// image without a picture is its plain shape in a colour of its own. A text id followed by a
// quoted text defines it in the scene's table (its strings option, else the current table).
//
// A name the description uses and does not define (an object of a passage, a text, an image, a
// group...) is refused, each with its line; so is a name defined twice.

#include <string>
#include <utility>
#include <vector>

namespace Brio::DataGen {

// A name defined or named on a line of the description.
struct LineName {
    std::string name;
    int line = 0;
};

struct TextDef {
    std::string id;
    std::string text;
    std::string table;
    int line = 0;
};

struct SizeDef {
    int width = 0;  // 0: the default of its kind
    int height = 0;
};

// Objects and slots.
struct ObjectDef {
    bool slot = false;
    std::string name;
    std::string parent = "_root";
    std::string element;
    SizeDef size;
    std::string hint;  // text id; empty: none
    std::string tip;
    std::string sound;
    bool glimmer = false;
    bool hidden = false;  // its picture is not drawn: a clip over it shows it when the game says
    std::string picture;
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    bool snap = true;
    // Placed outside the layout: centred on (x, y), or on the thing "on" at the fractions
    // (x, y) of its rectangle.
    bool atPoint = false;
    std::string on;
    float x = 0.0f;
    float y = 0.0f;
    int line = 0;

    std::string Path() const { return parent + "." + name; }
};

struct ItemDef {
    std::string name;
    std::string type;
    std::string element;
    std::string parent = "_root";
    bool lies = false;
    SizeDef size;
    std::string hint;
    std::string tip;
    std::string pickSound;
    std::string dropSound;
    std::string gatherSound;
    bool glimmer = true;
    std::string picture;
    std::string over;  // the object or laid-out clip in whose middle the game shows it
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    int line = 0;

    std::string Path() const { return parent + "." + name; }
};

struct FindDef {
    std::string type;
    int count = 1;
    std::string text;
    SizeDef size;
    std::string picture;
    int line = 0;
};

struct ClipDef {
    enum class Kind { Empty, Image, Fader, Particle, Text, Rect, Path, Int, Float, Bool, String };
    std::string path;
    Kind kind = Kind::Empty;
    std::string argument;  // the image, particle or text id, or the value
    std::vector<std::pair<float, float>> points;
    SizeDef size;
    bool hidden = false;
    std::string over;  // the object or laid-out clip whose place it takes; empty: its own place
    bool onPoint = false;  // on "over" at the fractions (x, y) of its rectangle, at its own size
    bool atPoint = false;  // centred on (x, y) instead
    bool moved = false;    // the game places it at run time
    bool once = false;     // a fader that fades in once when started and stays, instead of pulsing
    bool fadesOut = false; // a fader shown from the start that fades out for good when started
    float fadeSeconds = 0.5f; // a fader's fade in and fade out
    float shiftX = 0.0f;   // over a thing: moved this far from that thing's middle
    float shiftY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    std::string picture;
    int line = 0;
};

struct VarDef {
    std::string name;
    std::string value;
    bool text = false;  // the value is a text id
    std::vector<std::pair<std::string, std::string>> fields;  // a "struct"
    bool isStruct = false;
    int line = 0;
};

struct PassageDef {
    std::string name;
    std::string templateName;
    std::string object;
    int line = 0;
};

struct PointerDef {
    std::string name;
    int direction = -1;  // -1: none given
    std::string object;
    int line = 0;
};

struct SceneDef {
    std::string id;
    std::string file;
    bool hiddenObjects = false;
    std::string group;   // empty: the location's first
    std::string table;   // the table its own texts go into
    std::string inventoryClip = "Inventory";
    std::string itemsClip = "Items";
    bool list = false;
    bool noWalkSound = false;
    // The rectangle its things are laid out in (left, top, right, bottom); all 0: the play area.
    int areaLeft = 0;
    int areaTop = 0;
    int areaRight = 0;
    int areaBottom = 0;
    int columns = 0;     // hidden-object list; 0: the list's default
    int spacing = 0;
    std::string cursor;  // image id of the hidden-object cursor
    std::string picture; // the background's
    std::string startHint;
    std::string startHintSound;
    bool startHintAuto = true;
    bool highlight = false;
    float highlightX = 0.0f;
    float highlightY = 0.0f;
    std::vector<ObjectDef> objects;
    std::vector<ItemDef> items;
    std::vector<FindDef> finds;
    std::vector<ClipDef> clips;
    std::vector<VarDef> vars;
    std::vector<PassageDef> passages;
    std::vector<PointerDef> pointers;
    int line = 0;
};

enum class ShapeKind { Box, Disc, Frame, Glow, None };

struct ImageDef {
    std::string id;
    int width = 0;
    int height = 0;
    ShapeKind shape = ShapeKind::Box;
    std::string group;
    std::string picture;
    int line = 0;
};

struct ToneDef {
    std::string id;
    int frequency = 440;
    int milliseconds = 200;
    std::string group;
    int line = 0;
};

struct ParticleDef {
    std::string id;
    std::string file;
    std::string group;
    int line = 0;
};

struct CutsceneDef {
    std::string name;
    std::string group;
    float time = 3.0f;
    // One frame of `time` seconds for each text, in order, the picture behind each (one frame
    // without a text when there is none).
    std::vector<std::string> texts;
    std::string picture;
    int line = 0;
};

struct MomentsDef {
    std::string path;
    float time = 3.0f;
    std::string text;
    std::string picture;
    int line = 0;
};

struct HelpDef {
    std::string path;
    std::vector<std::string> texts;
    int line = 0;
};

struct UseDef {
    std::string kind;  // group, image, sound, music, font, particle, text, file
    std::string name;
    int line = 0;
};

struct ExpectDef {
    std::string kind;  // clip, library, var, resource, string, file
    std::string name;
    std::string reason;
    int line = 0;
};

struct LocationDescription {
    std::string source;  // "locations/Test.txt"
    std::string id;
    std::string className;
    std::vector<LineName> groups;
    std::vector<LineName> atlases;
    std::vector<LineName> tables;
    std::vector<TextDef> texts;
    std::string cantUse;
    std::vector<ImageDef> images;
    std::vector<ToneDef> sounds;
    std::vector<ToneDef> music;
    std::vector<ParticleDef> particles;
    std::vector<LineName> playlist;
    // The further play lists: the suffix after the class name, and their music.
    std::vector<std::pair<std::string, std::vector<LineName>>> morePlaylists;
    std::vector<CutsceneDef> cutscenes;
    std::vector<MomentsDef> moments;
    std::vector<HelpDef> helps;
    std::vector<UseDef> uses;
    std::vector<ExpectDef> expects;
    std::vector<SceneDef> scenes;
};

// Reads a description; false with "<source> line N: reason" in error for the first statement it
// cannot read. Names are not checked here (CheckLocationNames).
bool ParseLocationDescription(const std::string& source, const std::string& text, LocationDescription& out,
                              std::string& error);

// Every name the description uses is defined in it or named by a "uses" statement, and none
// is defined twice; false with one line per fault ("<source> line N: ...") in error.
bool CheckLocationNames(const LocationDescription& location, std::string& error);

// The names a location makes: an id of letters, digits and '_' in upper case ("Stal 1" ->
// "STAL_1"), and a text from a name ("StoneLocker" -> "Stone locker").
std::string MadeId(const std::string& name);
std::string NameText(const std::string& name);
// What clicking a thing without a hint of its own says, from its name without a leading place
// id or numbers, else from its holder's: "The toolbox." for "L1Toolbox", "The paintings." for
// "01" under "_root.Paintings".
std::string ObjectHintText(const std::string& name, const std::string& parent);

// The images made for a location's things.
std::string BackgroundImageId(const SceneDef& scene);                          // IMAGE_<SCENE>_BACKGROUND
std::string ObjectImageId(const SceneDef& scene, const ObjectDef& object);     // IMAGE_<SCENE>_<PATH>
std::string ClipImageId(const SceneDef& scene, const ClipDef& clip);           // IMAGE_<SCENE>_<PATH>
std::string ItemImageId(const LocationDescription& location, const std::string& item);  // IMAGE_<ID>_ITEM_<NAME>
std::string FindImageId(const SceneDef& scene, const FindDef& find);           // IMAGE_<SCENE>_FIND_<TYPE>
std::string IconImageId(const std::string& imageId);                           // <image>_ICON
std::string CutsceneImageId(const CutsceneDef& cutscene);                      // IMAGE_<NAME>_BACKGROUND
std::string MomentsImageId(const LocationDescription& location, std::size_t index);  // IMAGE_<ID>_MOMENT<n>
// The text every scene shows for an item that nothing takes: the cantuse text, else <ID>_CANT_USE.
std::string CantUseTextId(const LocationDescription& location);
// A clip path's text without "_root." ("_root.Wheel.Ok" -> "Wheel.Ok").
std::string PathBelowRoot(const std::string& path);

// An image the location makes, and the line that makes it.
struct MadeImage {
    std::string id;
    int width = 0;
    int height = 0;
    ShapeKind shape = ShapeKind::Box;
    std::string group;
    bool jpeg = false;
    std::string picture;  // empty: none given
    int line = 0;
};
// The default sizes of what is laid out.
constexpr SizeDef kObjectSize{96, 72};
constexpr SizeDef kSlotSize{72, 72};
constexpr SizeDef kItemSize{56, 56};
constexpr SizeDef kFindSize{48, 48};
constexpr SizeDef kClipSize{48, 48};
constexpr SizeDef kIconSize{44, 44};
// Every image of the location: those its image lines define and those made for its scenes,
// items, cutscenes and moments, each once (an item's images come from its first scene). Sizes
// of laid-out things are their defaults or given sizes; the layout may shrink defaults, and
// the images follow it (LocationData.h).
std::vector<MadeImage> LocationImages(const LocationDescription& location);

} // namespace Brio::DataGen
