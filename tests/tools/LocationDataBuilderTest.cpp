// Location descriptions and what the demo-data builder writes from them: statements and their
// ranges, the names made, the refusal of a name nothing defines (with the name), of a name
// defined twice and of statements that do not read, the layout's rectangles, and what joins the
// data folder's lists. The game's own readers read the output back in
// tests/game/locations/PackedLocationDataTest.cpp.

#include "framework/files/XMLParser.h"
#include "tools/datagen/LocationData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

using namespace Brio;
using namespace Brio::DataGen;
using testing::HasSubstr;

namespace {

const std::string kHead = "location S TLocationS\n"
                          "group SGame\n"
                          "strings properties/localized/S.xml\n";

// The description's faults: empty when it reads and every name it uses is defined.
std::string Faults(const std::string& body, LocationDescription* out = nullptr)
{
    // The names are checked only after the text has parsed, so a parse error comes back alone. The
    // caller's description is filled only when both steps pass.
    LocationDescription location;
    std::string error;
    if (!ParseLocationDescription("locations/S.txt", kHead + body, location, error) ||
        !CheckLocationNames(location, error))
        return error;
    if (out)
        *out = location;
    return std::string();
}

// For bodies that are meant to be correct. A fault is reported without ending the test, since a
// function that returns a value cannot use the ASSERT macros, and the caller then goes on with an
// empty description.
LocationDescription Read(const std::string& body)
{
    LocationDescription location;
    const std::string faults = Faults(body, &location);
    EXPECT_EQ(faults, "");
    return location;
}

// Runs the whole way from text to output: Read parses and checks the body, then WriteLocation lays
// it out inside the area. A failure at either step is reported and the possibly incomplete output
// is still returned, so callers check for a file before they use it.
LocationOutput Write(const std::string& body, const LayoutArea& area = LayoutArea())
{
    LocationOutput out;
    std::string error;
    EXPECT_TRUE(WriteLocation(Read(body), out, error, area)) << error;
    return out;
}

// For faults that show only while writing. The body still goes through Read and must be free of
// parse and name faults, otherwise the test fails there. If the write succeeds against
// expectation, that is reported as well.
std::string WriteFault(const std::string& body, const LayoutArea& area = LayoutArea())
{
    LocationOutput out;
    std::string error;
    EXPECT_FALSE(WriteLocation(Read(body), out, error, area));
    return error;
}

// Compares the whole name, so callers must spell it with backslashes as the entries do. The result
// points into the given vector and stays good only while that vector is not changed; it is null
// when no entry matches.
const PakWriterEntry* FindFile(const std::vector<PakWriterEntry>& files, const std::string& name)
{
    for (const PakWriterEntry& file : files)
        if (file.name == name)
            return &file;
    return nullptr;
}

// The x and y of a rectangle are its centre. Comparing twice the distance with the sum of the
// sizes saves the halving: widths 20 and 30 overlap at a distance of 24 (48 < 50) but only touch
// at 25 (50 < 50 is false). Both axes must overlap.
bool Overlap(const PlacedRect& a, const PlacedRect& b)
{
    return std::abs(a.x - b.x) * 2 < a.width + b.width && std::abs(a.y - b.y) * 2 < a.height + b.height;
}

} // namespace

// One description uses nearly every statement a scene can hold, and the checks then follow the
// parsed structures in the order of the scene's lists, not line by line.
TEST(LocationDescription, ReadsScenesWithWhatTheyHoldAndTheNamesMadeForThem)
{
    const LocationDescription location = Read(R"(
# a comment
expect clip _root.Particle* "the particles are made in code"
scene S1 properties/SceneS1.xml nowalksound
starthint S_START "Look around." noauto at 100 200
object Gate at _root.Walls def GateButtDef size 120x80 hint S_GATE "A gate." tip S_GATE_TIP "Gate"
object StoneLocker
object Stal%d 1..3 nohint
slot Eye_Blue shift 2 -4 nosnap
item BlCrys Crystal lies hint S_CRYS "A crystal."
clip _root.Glow%d 1..2 fader
clip _root.Bezier1 path 1,2 3,4
var Warning text S_WARN "Not that."
point Spot 1.5 -2
struct Tune Speed=2 Loop=1
pointer M1 dir 3 on Gate
passage MacroB ArrowL on StoneLocker
hoscene SHO properties/SceneS_HO.xml columns 3 spacing 10
find Coin 3 text S_COIN "Coin"
find Feather
)");
    // The 'scene' and 'hoscene' statements both open an entry in the same list, and the lines
    // after each belong to it until the next one opens.
    ASSERT_EQ(location.scenes.size(), 2u);
    const SceneDef& scene = location.scenes[0];
    EXPECT_EQ(scene.id, "S1");
    // The scene line names no string table, so the scene takes the one from the description's
    // 'strings' line.
    EXPECT_EQ(scene.table, "properties/localized/S.xml");
    EXPECT_TRUE(scene.noWalkSound);
    EXPECT_EQ(scene.startHint, "S_START");
    EXPECT_FALSE(scene.startHintAuto);
    EXPECT_TRUE(scene.highlight);
    // The range 1..3 includes both ends and makes one object for each number, and a slot is kept
    // as an object with a flag. The list is therefore Gate, StoneLocker, Stal1, Stal2, Stal3,
    // Eye_Blue, which gives the indexes 3 and 5 used below.
    ASSERT_EQ(scene.objects.size(), 6u);
    // 'at' followed by a path names the parent clip, and the object's own name is added to it.
    EXPECT_EQ(scene.objects[0].Path(), "_root.Walls.Gate");
    // 'def' replaces the element name that is otherwise made from the object's name plus Def, as
    // for StoneLocker below.
    EXPECT_EQ(scene.objects[0].element, "GateButtDef");
    EXPECT_EQ(scene.objects[0].size.width, 120);
    EXPECT_EQ(scene.objects[0].tip, "S_GATE_TIP");
    EXPECT_EQ(scene.objects[1].element, "StoneLockerDef");
    EXPECT_EQ(scene.objects[1].hint, "S1_STONELOCKER_HINT") << "a hint is made unless given";
    // The image id is made from the scene, the parents and the name; only the leading _root is
    // dropped.
    EXPECT_EQ(ObjectImageId(scene, scene.objects[0]), "IMAGE_S1_WALLS_GATE");
    EXPECT_EQ(scene.objects[3].name, "Stal2");
    // 'nohint' leaves the id empty instead of making one, and it holds for each object of the
    // range.
    EXPECT_EQ(scene.objects[3].hint, "");
    EXPECT_TRUE(scene.objects[5].slot);
    EXPECT_FALSE(scene.objects[5].snap);
    EXPECT_EQ(scene.objects[5].shiftY, -4.0f);
    ASSERT_EQ(scene.items.size(), 1u);
    EXPECT_TRUE(scene.items[0].lies);
    // The range gives Glow1 and Glow2, and Bezier1 is the third. Objects, slots and items are not
    // counted among the clips, although they share the clips' paths.
    EXPECT_EQ(scene.clips.size(), 3u);
    EXPECT_EQ(scene.clips[1].path, "_root.Glow2");
    EXPECT_EQ(scene.clips[2].points.size(), 2u);
    // The var, the point and the struct go into one list, so their names can clash with each
    // other.
    EXPECT_EQ(scene.vars.size(), 3u);
    EXPECT_EQ(scene.pointers[0].direction, 3);
    EXPECT_EQ(scene.passages[0].templateName, "ArrowL");
    const SceneDef& hidden = location.scenes[1];
    EXPECT_TRUE(hidden.hiddenObjects);
    // The 'find' lines after the hoscene land in its own list. A count such as the 3 of Coin is
    // kept as a number at this stage; the single elements are made when the scene is written.
    EXPECT_EQ(hidden.columns, 3);
    ASSERT_EQ(hidden.finds.size(), 2u);
    EXPECT_EQ(hidden.finds[0].count, 3);
    // Feather has no text of its own, so an id is made from the scene and the name. Its wording is
    // checked in the map below.
    EXPECT_EQ(hidden.finds[1].text, "SHO_FIND_FEATHER");

    ASSERT_EQ(location.expects.size(), 1u);
    EXPECT_EQ(location.expects[0].kind, "clip");
    // The star is kept as written; reading the description does not expand or match it.
    EXPECT_EQ(location.expects[0].name, "_root.Particle*");
    EXPECT_EQ(location.expects[0].reason, "the particles are made in code");

    // Collected by id, so the checks do not depend on the order in which given and made texts were
    // added.
    std::map<std::string, std::string> texts;
    for (const TextDef& text : location.texts)
        texts[text.id] = text.text;
    EXPECT_EQ(texts["S1_STONELOCKER_HINT"], "The stone locker.");
    EXPECT_EQ(texts["SHO_FIND_FEATHER"], "Feather");
    EXPECT_EQ(texts["S_WARN"], "Not that.");
}

TEST(LocationDescription, MakesIdsAndTextsFromNames)
{
    // Objects of one name under two parents make two images and two hints.
    const LocationDescription location = Read("scene G1 properties/G1.xml\n"
                                              "object 01 at _root.Paintings\nobject 01 at _root.Lianas\n");
    const SceneDef& scene = location.scenes[0];
    // The parent's path goes into both ids. From the name 01 alone, the two objects would get the
    // same image and the same hint text.
    EXPECT_EQ(ObjectImageId(scene, scene.objects[0]), "IMAGE_G1_PAINTINGS_01");
    EXPECT_EQ(ObjectImageId(scene, scene.objects[1]), "IMAGE_G1_LIANAS_01");
    EXPECT_EQ(scene.objects[1].hint, "G1_LIANAS_01_HINT");

    // Letters become capitals, and a space or a dot becomes an underscore, so the result can be
    // used as an identifier.
    const std::pair<const char*, const char*> ids[] = {
        {"Stal 1", "STAL_1"}, {"S1_Gate.Glow", "S1_GATE_GLOW"}, {"abc", "ABC"}};
    for (const auto& [name, id] : ids)
        EXPECT_EQ(MadeId(name), id) << name;
    // A new word starts at a capital, at a digit, after a digit and at an underscore. Only the
    // first word keeps its capital: Eye3Glow is split into Eye, 3 and Glow and reads "Eye 3 glow".
    const std::pair<const char*, const char*> texts[] = {
        {"StoneLocker", "Stone locker"}, {"Snake_1", "Snake 1"}, {"Eye3Glow", "Eye 3 glow"}, {"M1", "M 1"}};
    for (const auto& [name, text] : texts)
        EXPECT_EQ(NameText(name), text) << name;
    // A thing's hint reads as words, never as its name.
    const std::tuple<const char*, const char*, const char*> hints[] = {
        {"L1Toolbox", "_root", "The toolbox."},     {"01", "_root.Paintings", "The paintings."},
        {"Statues2", "_root.Dig", "The statues."}, {"CentralCircle", "_root", "The central circle."},
        {"7", "_root", "Nothing special."},
    };
    // Numbering is dropped from the name, in front as in L1Toolbox or at the end as in Statues2. A
    // name that is only a number takes the parent's word, so 01 under Paintings gives "The
    // paintings." With _root as the parent there is no word left, and the fixed sentence is used.
    for (const auto& [name, parent, text] : hints)
        EXPECT_EQ(ObjectHintText(name, parent), text) << name;
}

TEST(LocationDescription, StatementsThatDoNotReadAreRefusedWithTheirLine)
{
    // The cases cover unknown statements, statements in the wrong kind of scene, and arguments
    // that are malformed or contradict each other. A range needs a %d to fill and must run
    // upwards, a size of 0 is refused, and 'over' excludes both 'at' and 'lies'. Where the fault
    // text ends after the line number, only the place of the error is fixed, not its wording.
    const struct {
        const char* body;
        const char* fault;
    } cases[] = {
        {"frobnicate x", "line 4: unknown statement \"frobnicate\""},
        {"object Gate", "line 4: object belongs to a scene"},
        {"scene S1 properties/S1.xml\nobject Gate size 0x40", "line 5: a size is WxH"},
        {"scene S1 properties/S1.xml\nobject Gate hint S_GATE \"A gate", "line 5: a quote is not closed"},
        {"scene S1 properties/S1.xml\nobject Gate%d 3..1", "line 5: the range 3..1 runs backwards"},
        {"scene S1 properties/S1.xml\nobject Gate 1..3", "line 5: a range with no %d to number"},
        {"scene S1 properties/S1.xml\nobject Gate%d 1..2 size 1..2", "line 5: two ranges on one line"},
        {"scene S1 properties/S1.xml\nobject Gate wobbly", "line 5: \"wobbly\" is not understood here"},
        {"scene S1 properties/S1.xml\nclip Glow fader", "line 5: a clip path begins with _root."},
        {"scene S1 properties/S1.xml\nclip _root.Glow sparkles", "line 5: a clip is empty, image"},
        {"scene S1 properties/S1.xml\nclip _root.Open image over the.chest", "line 5: a clip stands over an object's name"},
        {"scene S1 properties/S1.xml\nclip _root.Open image over Chest at 4 5", "line 5: a clip stands over a thing or at a point, not both"},
        {"scene S1 properties/S1.xml\nitem Key Key lies over Chest",
         "line 5: an item lies in a place of its own or appears over a thing, not both"},
        {"scene S1 properties/S1.xml\nclip _root.Open image at 4 y", "line 5: "},
        {"scene S1 ../SceneS1.xml", "line 4: not a data path"},
        {"scene S1 properties/S1.xml\nfind Coin", "line 5: find belongs to a hidden-object scene"},
        {"hoscene H properties/H.xml\nobject Gate", "line 5: a hidden-object scene holds what is to be found"},
        {"expect var ListColSize", "line 4: expected the reason in double quotes"},
        {"uses colour red", "line 4: uses takes group, image"},
        {"location T TLocationT", "line 4: a second location statement"},
    };
    // The file name, the line and the start of the message are matched as one piece, so a right
    // message on a wrong line fails.
    for (const auto& c : cases)
        EXPECT_THAT(Faults(c.body), HasSubstr(std::string("locations/S.txt ") + c.fault)) << c.body;

    // These two texts are parsed directly, because the head that Faults puts in front would supply
    // the very location line they lack. A text of comments alone has no first statement to
    // complain about and is reported as empty.
    LocationDescription location;
    std::string error;
    EXPECT_FALSE(ParseLocationDescription("locations/S.txt", "group SGame\n", location, error));
    EXPECT_EQ(error, "locations/S.txt line 1: the description begins with: location <Id> <Class>");
    EXPECT_FALSE(ParseLocationDescription("locations/S.txt", "# nothing\n", location, error));
    EXPECT_THAT(error, HasSubstr("empty"));
}

// These descriptions are well formed, but a line in them refers to something that is not there, or
// a scene or a play list does not add up as a whole.
TEST(LocationDescription, ANameNothingDefinesIsRefusedWithTheName)
{
    const struct {
        const char* body;
        const char* fault;
    } cases[] = {
        {"scene S1 properties/S1.xml\nobject Gate\npassage MacroB ArrowL on Door",
         "line 6: the passage MacroB stands on the object Door, which the scene S1 does not define"},
        {"scene S1 properties/S1.xml\npointer M1 on Casket",
         "line 5: the pointer M1 stands on the object Casket, which the scene S1 does not define"},
        {"scene S1 properties/S1.xml\nobject Gate hint S_GATE",
         "line 5: the object Gate names the text S_GATE, which the description does not define"},
        {"scene S1 properties/S1.xml\nobject Gate sound SND_GATE",
         "line 5: the object Gate names the sound SND_GATE"},
        {"scene S1 properties/S1.xml\nitem Key Key pick SND_PICK", "line 5: the item Key names the sound SND_PICK"},
        {"scene S1 properties/S1.xml\nclip _root.Torch image IMAGE_TORCH",
         "line 5: the clip _root.Torch names the image IMAGE_TORCH"},
        {"scene S1 properties/S1.xml\nclip _root.Fire particle PARTICLE_FIRE",
         "line 5: the clip _root.Fire names the particle PARTICLE_FIRE"},
        {"scene S1 properties/S1.xml\nvar Warning text S_WARN", "line 5: the variable Warning names the text S_WARN"},
        {"scene S1 properties/S1.xml\nstarthint S_START", "line 4: the scene S1's start hint names the text S_START"},
        {"scene S1 properties/S1.xml group Other", "line 4: the scene S1 puts its resources into the group Other"},
        {"scene S1 properties/S1.xml\nclip _root.Fire particle PARTICLE_FIRE\nuses group Other\n"
         "image IMAGE_X 10x10 group Other",
         "line 7: the image IMAGE_X puts its resources into the group Other"},
        {"playlist MUSIC_S", "line 4: the play list names the music MUSIC_S"},
        {"playlist suffix _2 MUSIC_S", "line 4: the play list _2 names the music MUSIC_S"},
        {"music MUSIC_S\nplaylist suffix _2 MUSIC_S\nplaylist suffix _2 MUSIC_S", "line 6: a second play list with the suffix _2"},
        {"help properties/QuestionHints/S.xml S_HELP", "line 4: the help scene properties/QuestionHints/S.xml names"},
        {"cutscene CutsceneS text S_CUT", "line 4: the cutscene CutsceneS names the text S_CUT"},
        {"hoscene H properties/H.xml", "line 4: the scene H is a hidden-object scene with nothing to find"},
        {"scene S1 properties/S1.xml\nobject Chest\nclip _root.Open image over Chst",
         "line 6: the clip _root.Open stands over Chst, which the scene S1 does not define"},
        {"scene S1 properties/S1.xml\nclip _root.Open image over _root.Closed",
         "line 5: the clip _root.Open stands over _root.Closed, which the scene S1 does not define"},
        {"scene S1 properties/S1.xml\nobject Chest\nclip _root.Open bool 1 over Chest",
         "line 6: the clip _root.Open shows nothing to stand over Chest"},
        {"scene S1 properties/S1.xml\nobject Chest\nitem Key Key over Chst",
         "line 6: the item Key appears over Chst, which the scene S1 does not define"},
    };
    // In each case the names that are not under test are defined or left out, so the expected
    // fault is the one the line was written for.
    for (const auto& c : cases)
        EXPECT_THAT(Faults(c.body), HasSubstr(std::string("locations/S.txt ") + c.fault)) << c.body;

    // Named with uses, they are the data's business (checked when the data is built).
    EXPECT_EQ(Faults("uses text S_GATE\nuses sound SND_GATE\nuses image IMAGE_TORCH\n"
                     "scene S1 properties/S1.xml\nobject Gate hint S_GATE sound SND_GATE\n"
                     "clip _root.Torch image IMAGE_TORCH"),
              "");
    // Every fault is listed, each with its line.
    const std::string all = Faults("scene S1 properties/S1.xml\nobject Gate hint S_A\nobject Door hint S_B");
    EXPECT_THAT(all, HasSubstr("line 5: the object Gate names the text S_A"));
    EXPECT_THAT(all, HasSubstr("line 6: the object Door names the text S_B"));
}

// Names can be given outright or made from another line, and both kinds count when looking for
// doubles.
TEST(LocationDescription, ANameDefinedTwiceIsRefused)
{
    // An object Gate makes the image IMAGE_S1_GATE, which then clashes with an image line of that
    // name; the fault is placed on the object's line and points to the other. Objects, items and
    // clips share one set of paths within a scene, so Gate can be only one of them. A name is
    // either defined here or listed by 'uses', not both.
    const struct {
        const char* body;
        const char* fault;
    } cases[] = {
        {"group SGame", "line 4: the group SGame is defined twice (also on line 2)"},
        {"text S_A \"a\"\ntext S_A \"b\"", "line 5: the text S_A is defined twice with different texts"},
        {"sound SND_A\nsound SND_A 400 100", "line 5: the sound SND_A is defined twice"},
        {"scene S1 properties/S1.xml\nobject Gate\nimage IMAGE_S1_GATE 10x10",
         "line 5: the image IMAGE_S1_GATE is defined twice (also on line 6)"},
        {"scene S1 properties/S1.xml\nobject Gate\nitem Gate Key",
         "line 6: the clip _root.Gate is defined twice in the scene S1 (also on line 5)"},
        {"scene S1 properties/S1.xml\nclip _root.Gate image\nobject Gate",
         "line 6: the clip _root.Gate is defined twice in the scene S1 (also on line 5)"},
        {"scene S1 properties/S1.xml\nscene S1 properties/S2.xml", "line 5: the scene S1 is defined twice"},
        {"scene S1 properties/S1.xml\nscene S2 properties/S1.xml", "line 5: the file properties/S1.xml is written twice"},
        {"image IMAGE_A 4x4\nuses image IMAGE_A", "line 4: the image IMAGE_A is defined here and named by uses"},
    };
    for (const auto& c : cases)
        EXPECT_THAT(Faults(c.body), HasSubstr(std::string("locations/S.txt ") + c.fault)) << c.body;
    // The same text twice is one text.
    EXPECT_EQ(Faults("text S_A \"a\"\ntext S_A \"a\""), "");

    // Clips and variables the writer makes, made twice.
    EXPECT_THAT(WriteFault("scene S1 properties/S1.xml\nclip _root.Menu empty"),
                HasSubstr("the HUD's anchors makes the clip _root.Menu, which line 5 makes already"));
    // The object Gate makes the struct GateDef when the scene is written, so this clash passes the
    // earlier checks and is found only by the writer.
    EXPECT_THAT(WriteFault("scene S1 properties/S1.xml\nobject Gate\nvar GateDef 1"),
                HasSubstr("the variable GateDef of line 6 is made already by line 5"));
    // The generator writes this variable itself, so a description cannot set it even when it has
    // no 'starthint' line.
    EXPECT_THAT(WriteFault("scene S1 properties/S1.xml\nvar LocationStartHint S_X"),
                HasSubstr("the variable LocationStartHint of line 5 is made already by the generator"));
    // A fader is written as a single InfFader element and not as a clip with children, so a path
    // that runs through it has nowhere to go.
    EXPECT_THAT(WriteFault("scene S1 properties/S1.xml\nclip _root.Glow fader\nclip _root.Glow.Spark image"),
                HasSubstr("the clip _root.Glow (line 5) holds a InfFader, which cannot hold the clip _root.Glow.Spark"));
}

// Follows one scene and one hidden-object scene into their files. Most checks look for a piece of
// XML anywhere in the file; order is checked only where it decides what is drawn on top.
TEST(LocationDataBuilder, WritesTheScenesVariablesAnchorsAndArrowTemplates)
{
    const LocationOutput out = Write(R"(
cantuse S_CANT "No."
scene S1 properties/SceneS1.xml list
object Gate size 120x80 tip S_TIP "Gate" glimmer
slot Eye shift 0 -10
item Key Key lies
item Machete Machete
pointer M1 dir 1
passage MacroB ArrowL on Gate
clip _root.Gate.Glow fader hidden
clip _root.Gate.Lit fader hidden once
clip _root.Gate.Vines fader fadesout
clip _root.Gate.Flare fader hidden fadesout fade 1.5
clip _root.Label text S_LABEL "Camp"
var Warn text S_WARN "Careful."
hoscene SHO properties/SceneS_HO.xml cursor IMAGE_SHO_FIND_COIN
find Coin 2
)");
    const PakWriterEntry* scene = FindFile(out.files, "properties\\SceneS1.xml");
    // Stops here if the scene was not written, since the next line uses the pointer.
    ASSERT_TRUE(scene);
    const std::string& xml = scene->data;
    // Each piece traces back to a line of the description. The slot without a size gets 72 x 72,
    // and its shift 0 -10 becomes ItemShiftX and ItemShiftY. Key lies in the scene and has a
    // picture, while Machete does not lie there and is an empty clip. The four faders differ only
    // in hidden, once, fadesout and fade, which decide Looping, bFadeInFirst, Paused, visible and
    // the two times.
    for (const char* expected : {
             "<var name=\"DefaultCantUse\" value=\"S_CANT\"/>",
             "<var name=\"mbMajorHintAutoShow\" value=\"1\"/>",
             "<struct name=\"HighlightPos\" x=\"0\" y=\"0\"/>",
             "<struct name=\"GateDef\" Width=\"120\" Height=\"80\" Hint=\"S1_GATE_HINT\" Context=\"S_TIP\" Glimmering=\"1\"/>",
             "<struct name=\"EyeDef\" Width=\"72\" Height=\"72\" Hint=\"S1_EYE_HINT\" SnapItem=\"1\" ItemShiftX=\"0\" "
             "ItemShiftY=\"-10\"/>",
             "<struct name=\"KeyDef\" Lay=\"IMAGE_S_ITEM_KEY\" Icon=\"IMAGE_S_ITEM_KEY_ICON\" Tex=\"IMAGE_S_ITEM_KEY\" "
             "Glimmering=\"1\"/>",
             "<var name=\"Warn\" value=\"S_WARN\"/>",
             "<clip name=\"ArrowL\">", "<clip name=\"Minigame3\">",
             "<ImageEx name=\"OUT\" Path=\"IMAGE_ARROW\"/>", "<clip name=\"OVER\" visible=\"false\">",
             "<ImageEx name=\"Picture\" Path=\"IMAGE_ARROW\" color=\"0xFFFFF080\"/>",
             "<ImageEx name=\"OUT\" Path=\"IMAGE_MINIGAME_ENTRY\"/>",
             "<Image name=\"Background\" transx=\"512\" transy=\"384\" Path=\"IMAGE_S1_BACKGROUND\" scale=\"2\"/>",
             "<Image name=\"Picture\" Path=\"IMAGE_S1_GATE\"/>",
             "<InfFader name=\"Glow\" Path=\"IMAGE_S1_GATE_GLOW\" fFadeInTime=\"0.5\" fFadeOutTime=\"0.5\" visible=\"false\"/>",
             // Started, it fades in and stays.
             "<InfFader name=\"Lit\" Path=\"IMAGE_S1_GATE_LIT\" fFadeInTime=\"0.5\" fFadeOutTime=\"0.5\" "
             "Looping=\"false\" visible=\"false\"/>",
             // Shown until started, then gone.
             "<InfFader name=\"Vines\" Path=\"IMAGE_S1_GATE_VINES\" fFadeInTime=\"0.5\" fFadeOutTime=\"0.5\" "
             "Looping=\"false\" bFadeInFirst=\"false\" Paused=\"true\"/>",
             // Hidden; each start flares it and it fades out over its own time.
             "<InfFader name=\"Flare\" Path=\"IMAGE_S1_GATE_FLARE\" fFadeInTime=\"1.5\" fFadeOutTime=\"1.5\" "
             "Looping=\"false\" bFadeInFirst=\"false\" Paused=\"true\" visible=\"false\"/>",
             "sText=\"L#S_LABEL\"", "<int name=\"Dir\" value=\"1\"/>", "<clip name=\"Machete\"/>",
             "<clip name=\"List\" transx=\"160\" transy=\"700\"/>",
             "<clip name=\"Inventory\" transx=\"152\" transy=\"700\"/>", "<clip name=\"Menu\"/>",
             "<clip name=\"Picked\"/>"})
        EXPECT_THAT(xml, HasSubstr(expected));
    // The anchors come last: the HUD's panel under the list and the inventory's items that lie
    // on it, the held item's over everything.
    EXPECT_LT(xml.find("name=\"Items\""), xml.find("name=\"Menu\""));
    // A name that is missing on the right-hand side would give npos and let the comparison pass.
    // The list above has already made sure that List, Inventory and Picked are present.
    EXPECT_LT(xml.find("name=\"Menu\""), xml.find("name=\"List\""));
    EXPECT_LT(xml.find("name=\"Menu\""), xml.find("name=\"Inventory\""));
    EXPECT_LT(xml.find("name=\"Inventory\""), xml.find("name=\"Picked\""));

    const PakWriterEntry* hidden = FindFile(out.files, "properties\\SceneS_HO.xml");
    ASSERT_TRUE(hidden);
    // 'find Coin 2' becomes two elements that share one text id and one type. The cursor picture
    // named on the scene's line is the one the find makes. For ListColSize only the presence is
    // checked, not the number.
    for (const char* expected :
         {"<var name=\"ElementsCount\" value=\"2\"/>", "<var name=\"Element2Name\" value=\"SHO_FIND_COIN\"/>",
          "<var name=\"Element2Type\" value=\"Coin\"/>", "<struct name=\"Element1Def\" Lay=\"IMAGE_SHO_FIND_COIN\"",
          "<var name=\"UseCustomCursor\" value=\"1\"/>", "<var name=\"CustomCursorImage\" value=\"IMAGE_SHO_FIND_COIN\"/>",
          "<var name=\"ListColSize\"", "<clip name=\"Element2\""})
        EXPECT_THAT(hidden->data, HasSubstr(expected));
    // The things found here are ticked off a list, so this kind of scene gets no inventory anchor.
    EXPECT_THAT(hidden->data, Not(HasSubstr("Inventory")));

    // The texts, each once, in the location's table.
    ASSERT_EQ(out.tables.count("properties\\localized\\S.xml"), 1u);
    // The ids are compared in any order, but each must appear exactly once: the two coins add a
    // single text. The list also shows what gets no made hint, namely the items, the minigame's
    // entry and the passage.
    std::vector<std::string> ids;
    for (const TextDef& text : out.tables.at("properties\\localized\\S.xml"))
        ids.push_back(text.id);
    EXPECT_THAT(ids, testing::UnorderedElementsAre("S_CANT", "S_TIP", "S1_GATE_HINT", "S1_EYE_HINT", "S_LABEL",
                                                   "S_WARN", "SHO_FIND_COIN"));
}

TEST(LocationDataBuilder, LaysOutOnRectanglesThatNeverOverlapAndShrinksDefaultsToFit)
{
    // The body needs 1 + 40 + 6 + 10 + 2 + 30 = 89 rectangles, too many for objects at their
    // default size. The glow belongs to Obj1 and adds none.
    std::string body = "scene S1 properties/S1.xml\n"
                       "object Big size 300x200\n"
                       "object Obj%d 1..40\n"
                       "slot Slot%d 1..6\n"
                       "item Item%d Thing 1..10 lies\n"
                       "pointer M1\npointer M2 dir 1\n"
                       "clip _root.Deco%d 1..30 image\n"
                       "clip _root.Obj1.Glow fader\n";
    // The same area goes to the writer and into the bounds below, so the test holds whatever the
    // default area is.
    const LayoutArea area;
    const LocationOutput out = Write(body, area);
    const std::map<std::string, PlacedRect>& placed = out.layout.at("properties\\S1.xml");
    EXPECT_EQ(placed.size(), 1u + 40 + 6 + 10 + 2 + 30) << "a clip an object holds sits on it";
    // Copied into a vector so that pairs can be taken by index. Starting j after i compares each
    // pair once.
    std::vector<std::pair<std::string, PlacedRect>> rects(placed.begin(), placed.end());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const PlacedRect& r = rects[i].second;
        // Half the size is taken off or added because x and y are the centre of the rectangle.
        EXPECT_GE(r.x - r.width / 2.0f, area.left) << rects[i].first;
        EXPECT_GE(r.y - r.height / 2.0f, area.top) << rects[i].first;
        EXPECT_LE(r.x + r.width / 2.0f, area.right) << rects[i].first;
        EXPECT_LE(r.y + r.height / 2.0f, area.bottom) << rects[i].first;
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(Overlap(r, rects[j].second)) << rects[i].first << " and " << rects[j].first;
    }
    EXPECT_EQ(placed.at("_root.Big").width, 300) << "a given size stays";
    // With 'dir 1' the entry's area lies on its side, so its long edge of 104 is the width.
    EXPECT_EQ(placed.at("_root.M2").width, 104);
    // Items keep their default size even in this crowded scene. It is the objects without a size
    // of their own that give way.
    EXPECT_EQ(placed.at("_root.Item1").width, kItemSize.width);
    EXPECT_LT(placed.at("_root.Obj1").width, kObjectSize.width) << "defaults shrink to fit";
    // An object's picture, and its description, take its rectangle's size.
    const auto image = std::find_if(out.images.begin(), out.images.end(),
                                    [](const ImageItem& i) { return i.label == "IMAGE_S1_OBJ1"; });
    ASSERT_NE(image, out.images.end());
    EXPECT_EQ(image->width, placed.at("_root.Obj1").width);
    // The layout, the picture to be drawn and the description in the scene file must carry the
    // same width. If one of them kept the default, the picture and the clickable area would no
    // longer match.
    EXPECT_THAT(FindFile(out.files, "properties\\S1.xml")->data,
                HasSubstr("<struct name=\"Obj1Def\" Width=\"" + std::to_string(image->width) + "\""));

    // Too much for the area.
    LayoutArea small;
    // The area now ends at (100, 100), and a size given in the description is not shrunk, so the
    // 300 x 200 object cannot be placed and the write is refused with the number of rectangles.
    small.right = 100;
    small.bottom = 100;
    EXPECT_THAT(WriteFault("scene S1 properties/S1.xml\nobject Big size 300x200", small),
                HasSubstr("the scene S1 has more to lay out than its play area holds (1 rectangles)"));
}

TEST(LocationDataBuilder, AClipOverAThingTakesItsPlaceAndDrawsAfterIt)
{
    // Another state of a thing (an open chest, an open door) shows where the thing is, not in a
    // place of its own where a player takes it for something else.
    const LocationOutput out = Write("scene S1 properties/S1.xml\n"
                                     "clip _root.ChestOpen image hidden over Chest\n"
                                     "clip _root.DoorShut image picture door\n"
                                     "clip _root.DoorOpen fader hidden over _root.DoorShut\n"
                                     "clip _root.Spark image size 20x20 over Chest\n"
                                     "clip _root.Inside empty over Chest\n"
                                     "clip _root.Sign image size 10x10 over Chest shift -20 5\n"
                                     "item Coin Coin over Chest shift 0 8\n"
                                     "object Chest\n"
                                     "object Shed\n"
                                     "pointer M1 dir 0 on Chest\n"
                                     "pointer M2\n");
    const std::map<std::string, PlacedRect>& placed = out.layout.at("properties\\S1.xml");
    // What stands over another thing takes its position from that thing and is left out of the
    // layout. The things underneath, such as Chest and DoorShut, do get rectangles, and the
    // positions below are measured from those.
    EXPECT_FALSE(placed.count("_root.ChestOpen")) << "no rectangle of its own";
    EXPECT_FALSE(placed.count("_root.M1")) << "a minigame's entry stands on the object that opens it";
    EXPECT_TRUE(placed.count("_root.M2")) << "an entry of no object has a place of its own";
    EXPECT_FALSE(placed.count("_root.DoorOpen"));
    const std::string& xml = FindFile(out.files, "properties\\S1.xml")->data;
    // The clip's position, as the scene file writes it.
    const auto at = [&](const std::string& name) {
        // The closing quote is part of the search, so looking for Chest does not stop at
        // ChestOpen.
        const std::size_t tag = xml.find("name=\"" + name + "\"");
        EXPECT_NE(tag, std::string::npos) << name;
        // Cut at the end of the line, so that an element without a position does not pick up the
        // numbers of the next one.
        const std::string line = xml.substr(tag, xml.find('\n', tag) - tag);
        const auto number = [&](const char* key) {
            const std::size_t from = line.find(key);
            // A missing attribute counts as 0. The conversion reads from just after the opening
            // quote and stops at the closing one.
            return from == std::string::npos ? 0.0f : std::stof(line.substr(from + std::string(key).size()));
        };
        return std::make_pair(number("transx=\""), number("transy=\""));
    };
    // The positions are compared exactly, so the numbers in the file must read back as the same
    // values as in the layout. For M1 half of 104 is 52 and 2 more are left free: with the chest's
    // middle at y = 300 the entry is centred at 246 and reaches from 194 to 298.
    const PlacedRect& chest = placed.at("_root.Chest");
    EXPECT_EQ(at("ChestOpen"), std::make_pair(chest.x, chest.y));
    EXPECT_EQ(at("Spark"), std::make_pair(chest.x, chest.y));
    // An empty place on a thing, where the game puts what it reveals there.
    EXPECT_EQ(at("Inside"), std::make_pair(chest.x, chest.y));
    // One of several things side by side on it.
    EXPECT_EQ(at("Sign"), std::make_pair(chest.x - 20.0f, chest.y + 5.0f));
    // An item the game reveals there appears on it, not at the screen's corner.
    EXPECT_EQ(at("Coin"), std::make_pair(chest.x, chest.y + 8.0f));
    // A minigame's entry on the thing's upper half: its clickable area (64 x 104) ends just above
    // the middle, which the thing keeps for its own clicks.
    EXPECT_EQ(at("M1"), std::make_pair(chest.x, chest.y - 52.0f - 2.0f));
    // DoorShut is a clip, so DoorOpen names it by its full path, where the chest could be named by
    // its short object name.
    const PlacedRect& door = placed.at("_root.DoorShut");
    EXPECT_EQ(at("DoorOpen"), std::make_pair(door.x, door.y));
    // Drawn after what it stands over, though its line comes first; at that thing's size unless
    // it gives one.
    EXPECT_LT(xml.find("name=\"Chest\""), xml.find("name=\"ChestOpen\""));
    // The order in the file is the drawing order. DoorOpen follows DoorShut directly and does not
    // wait for the end, so it comes before Chest, which stands further down in the description.
    EXPECT_LT(xml.find("name=\"DoorShut\""), xml.find("name=\"DoorOpen\""));
    EXPECT_LT(xml.find("name=\"DoorOpen\""), xml.find("name=\"Chest\"")) << "right after it, not last";
    // Reports a missing picture and then returns 0 by 0 instead of reading through the end
    // iterator.
    const auto image = [&](const std::string& label) {
        const auto found = std::find_if(out.images.begin(), out.images.end(),
                                        [&](const ImageItem& i) { return i.label == label; });
        EXPECT_NE(found, out.images.end()) << label;
        return found == out.images.end() ? std::make_pair(0, 0) : std::make_pair(found->width, found->height);
    };
    // A clip without a size takes the size of the rectangle it covers, so a chest and its open
    // state are drawn equally large. Spark gives 20 x 20 and keeps it.
    EXPECT_EQ(image("IMAGE_S1_CHESTOPEN"), std::make_pair(chest.width, chest.height));
    EXPECT_EQ(image("IMAGE_S1_DOOROPEN"), std::make_pair(door.width, door.height));
    EXPECT_EQ(image("IMAGE_S1_SPARK"), std::make_pair(20, 20));

    // A clip at a point (beside a picture of the HUD) sits there, outside the layout.
    const LocationOutput flame = Write("scene S1 properties/S1.xml\n"
                                       "clip _root.Torch empty\n"
                                       "clip _root.Torch.Flame image hidden size 28x28 at 40 612\n"
                                       "object Chest\n");
    // 'at' with two numbers fixes the position by hand. The clip needs no free space, so the
    // layout neither moves it nor records it.
    EXPECT_FALSE(flame.layout.at("properties\\S1.xml").count("_root.Torch.Flame")) << "no rectangle laid out";
    const std::string& flameXml = FindFile(flame.files, "properties\\S1.xml")->data;
    const std::size_t flameTag = flameXml.find("name=\"Flame\"");
    ASSERT_NE(flameTag, std::string::npos);
    // Only the rest of Flame's own line is searched, for the same reason as in the lambda above.
    const std::string flameLine = flameXml.substr(flameTag, flameXml.find('\n', flameTag) - flameTag);
    EXPECT_THAT(flameLine, HasSubstr("transx=\"40\""));
    EXPECT_THAT(flameLine, HasSubstr("transy=\"612\""));

    // An item over an object placed at a point (a plank on a ledge) appears at that point.
    const LocationOutput ledge = Write("scene S1 properties/S1.xml\n"
                                       "item Plank Plank over Ledge\n"
                                       "object Ledge at 140 400\n"
                                       "object Chest\n");
    // After 'at', an object takes either a parent's path or two numbers, and here it is a point.
    // Plank gets the same 140 and 400, although its line comes before the one that defines Ledge.
    const std::string& ledgeXml = FindFile(ledge.files, "properties\\S1.xml")->data;
    const std::size_t plankTag = ledgeXml.find("name=\"Plank\"");
    ASSERT_NE(plankTag, std::string::npos);
    const std::string plankLine = ledgeXml.substr(plankTag, ledgeXml.find('\n', plankTag) - plankTag);
    EXPECT_THAT(plankLine, HasSubstr("transx=\"140\""));
    EXPECT_THAT(plankLine, HasSubstr("transy=\"400\""));

    // What it stands over must have a place of its own.
    EXPECT_THAT(WriteFault("scene S1 properties/S1.xml\nobject Chest\nclip _root.A image over Chest\n"
                           "clip _root.B image over _root.A\n"),
                HasSubstr("the clip _root.B of line 7 stands over _root.A, which has no place of its own"));

    // A hidden object (a trigger whose look a clip over it gives when the game shows that clip)
    // draws no picture of its own: only an ImageEx keeps a visible flag when the scene loads.
    const LocationOutput rock = Write("scene S1 properties/S1.xml\n"
                                      "clip _root.Rock image hidden over RockTrigg\n"
                                      "object RockTrigg hidden\n"
                                      "object Chest\n");
    const std::string& rockXml = FindFile(rock.files, "properties\\S1.xml")->data;
    const auto pictureLine = [&](const std::string& object) {
        // Each object's picture has the same name, so the search starts at the object and takes
        // the first Picture after it. The closing quote keeps RockTrigg apart from Rock.
        const std::size_t tag = rockXml.find("name=\"Picture\"", rockXml.find("name=\"" + object + "\""));
        EXPECT_NE(tag, std::string::npos) << object;
        // The element's type stands in front of its name, so the cut goes back to the opening
        // bracket; otherwise ImageEx could not be seen.
        const std::size_t open = rockXml.rfind('<', tag);
        return rockXml.substr(open, rockXml.find('\n', tag) - open);
    };
    EXPECT_THAT(pictureLine("RockTrigg"), HasSubstr("<ImageEx"));
    EXPECT_THAT(pictureLine("RockTrigg"), HasSubstr("visible=\"false\""));
    // A shown object carries no visible attribute at all, which makes the hidden one the special
    // case.
    EXPECT_THAT(pictureLine("Chest"), testing::Not(HasSubstr("visible=")));
    EXPECT_TRUE(rock.layout.at("properties\\S1.xml").count("_root.RockTrigg")) << "it still takes clicks in its place";
}

// What a search's player looks for (a scene with a list, or with things to find) lies scattered,
// not in rows and columns, also among objects that keep the scene's grid; other scenes keep the
// grid.
TEST(LocationDataBuilder, TheThingsOfASearchStandScatteredInsteadOfOnAGrid)
{
    // 'searched' is the number of things to be found, without any objects around them. The last
    // case lays out the same twelve bats as the first but without 'list', so it shows that the
    // flag makes the difference and not the items.
    const struct {
        const char* name;
        const char* scene;
        std::size_t searched;
        bool scattered;
    } cases[] = {
        {"list", "scene S1 properties/S1.xml list\nitem Bat%d 1..12 Bat lies\n", 12, true},
        {"list with objects", "scene S1 properties/S1.xml list\nobject Rock%d 1..6\nitem Bat%d 1..8 Bat lies\n", 8,
         true},
        {"finds", "hoscene S1 properties/S1.xml\nfind Coin 12\n", 12, true},
        {"plain", "scene S1 properties/S1.xml\nitem Bat%d 1..12 Bat lies\n", 12, false},
    };
    const LayoutArea area;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LocationOutput out = Write(c.scene, area);
        const std::map<std::string, PlacedRect>& placed = out.layout.at("properties\\S1.xml");
        // Distinct x and y values tell the two layouts apart: on a grid many things share a column
        // or a row, while scattered things hardly ever do.
        std::set<float> columns;
        std::set<float> rows;
        std::vector<std::pair<std::string, PlacedRect>> rects(placed.begin(), placed.end());
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const PlacedRect& r = rects[i].second;
            // True for paths that do not begin with _root.Rock. The rocks stay on the grid, and
            // counting them would blur the numbers, but the bounds and overlap checks below still
            // include them.
            if (rects[i].first.rfind("_root.Rock", 0) != 0) {
                columns.insert(r.x);
                rows.insert(r.y);
            }
            EXPECT_GE(r.x - r.width / 2.0f, area.left) << rects[i].first;
            EXPECT_GE(r.y - r.height / 2.0f, area.top) << rects[i].first;
            EXPECT_LE(r.x + r.width / 2.0f, area.right) << rects[i].first;
            EXPECT_LE(r.y + r.height / 2.0f, area.bottom) << rects[i].first;
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(r, rects[j].second)) << rects[i].first << " and " << rects[j].first;
        }
        if (c.scattered) {
            // Two chance matches are allowed: of 12 things at least 10 must have an x of their
            // own, and the same goes for y. The subtraction is unsigned, so a case with fewer than
            // 2 searched things would wrap to a huge number.
            EXPECT_GE(columns.size(), c.searched - 2);
            EXPECT_GE(rows.size(), c.searched - 2);
        } else {
            // A grid for 12 things, say 4 columns by 3 rows, gives 12, and up to 24 leaves room
            // for unfilled places. Twelve scattered things would give close to 12 x 12 = 144.
            EXPECT_LE(columns.size() * rows.size(), c.searched * 2) << "a grid's columns and rows";
        }
    }
}

// Both scenes hold the same things in the same numbers and the same area, so a scatter that
// depended on those alone would repeat itself.
TEST(LocationDataBuilder, TwoSearchesForTheSameThingsHideThemInPlacesOfTheirOwn)
{
    const LocationOutput out = Write("hoscene S1 properties/S1.xml\nfind Coin 3\nfind Bead 4\n"
                                     "hoscene S2 properties/S2.xml\nfind Coin 3\nfind Bead 4\n");
    const std::map<std::string, PlacedRect>& first = out.layout.at("properties\\S1.xml");
    const std::map<std::string, PlacedRect>& second = out.layout.at("properties\\S2.xml");
    // 3 coins and 4 beads make 7 rectangles in each scene. The count is checked first because the
    // loop below would pass without comparing anything if a layout were empty.
    ASSERT_EQ(first.size(), 7u);
    ASSERT_EQ(second.size(), 7u);
    // Each thing of the first scene is compared with each of the second, 49 pairs in all. The
    // distance is the sum of the x and y differences and must be over 8, so a shift of a few
    // pixels is not enough.
    for (const auto& [path, rect] : first)
        for (const auto& [otherPath, otherRect] : second)
            EXPECT_GT(std::fabs(rect.x - otherRect.x) + std::fabs(rect.y - otherRect.y), 8.0f)
                << path << " of S1 lies where " << otherPath << " of S2 lies";
}

// The area is given as left, top, right and bottom, here 340 wide and 514 high. It has to hold 17
// holes, the gate and 7 glows.
TEST(LocationDataBuilder, AnAreaKeepsTheLayoutInsideAndObjectsMayShareOneDescription)
{
    const LocationOutput out = Write("scene S1 properties/S1.xml area 676 150 1016 664\n"
                                     "object Hole%d 0..16 def Hole size 20x20 nohint\n"
                                     "object Gate size 120x60\n"
                                     "clip _root.Glow%d 1..7 fader\n");
    const std::map<std::string, PlacedRect>& placed = out.layout.at("properties\\S1.xml");
    for (const auto& [path, r] : placed) {
        EXPECT_GE(r.x - r.width / 2.0f, 676.0f) << path;
        EXPECT_GE(r.y - r.height / 2.0f, 150.0f) << path;
        EXPECT_LE(r.x + r.width / 2.0f, 1016.0f) << path;
        EXPECT_LE(r.y + r.height / 2.0f, 664.0f) << path;
    }
    const std::string& xml = FindFile(out.files, "properties\\S1.xml")->data;
    // The struct has no Hint because of 'nohint', and it bears the name given by 'def', not that
    // of a single hole.
    const std::string shared = "<struct name=\"Hole\" Width=\"20\" Height=\"20\"/>";
    EXPECT_THAT(xml, HasSubstr(shared));
    // The first and the last match are the same place, so the 17 holes led to one struct.
    EXPECT_EQ(xml.find(shared), xml.rfind(shared)) << "written once";

    // Of two objects that share a description, the first one's is written; an empty area is refused.
    const LocationOutput shared2 =
        Write("scene S1 properties/S1.xml\nobject A def Same size 20x20\nobject B def Same size 30x30\n");
    // A supplies the size and the hint, and B's 30 x 30 does not reach the struct. Objects that
    // share a description should therefore agree in size.
    const std::string& xml2 = FindFile(shared2.files, "properties\\S1.xml")->data;
    EXPECT_THAT(xml2, HasSubstr("<struct name=\"Same\" Width=\"20\" Height=\"20\" Hint=\"S1_A_HINT\"/>"));
    EXPECT_EQ(xml2.find("name=\"Same\""), xml2.rfind("name=\"Same\""));
    EXPECT_THAT(Faults("scene S1 properties/S1.xml area 500 150 400 664\n"), HasSubstr("the area's right"));
}

// Covers the statements outside a scene: what they add to the resource manifest, to the play list
// and to the files.
TEST(LocationDataBuilder, ImagesSoundsGroupsAndPlayList)
{
    const LocationOutput out = Write(R"(
group SCutscene
image IMAGE_S_SPIDER 64x32 disc group SCutscene
sound SND_S_DRIP 880 120
music MUSIC_S 330 500
music MUSIC_S_2 220 500
playlist MUSIC_S
playlist suffix _2 MUSIC_S_2 MUSIC_S
particle PARTICLE_S particles/Spark.xml
atlas properties/atlases/Location_S_atlas.xml
cutscene CutsceneS group SCutscene time 4 text S_CUT "Night." text S_CUT_DAWN "Dawn."
moments properties/CryticMoments/S.xml time 2
help properties/QuestionHints/S.xml S_CUT
scene S1 properties/S1.xml
)");
    const auto image = std::find_if(out.images.begin(), out.images.end(),
                                    [](const ImageItem& i) { return i.label == "IMAGE_S_SPIDER"; });
    ASSERT_NE(image, out.images.end());
    // The path is made from the location's id and the image's own id. The background in the
    // manifest below ends in .jpg instead of .png.
    EXPECT_EQ(image->path, "images/locations/S/IMAGE_S_SPIDER.png");
    EXPECT_EQ(image->width, 64);
    // Without a picture of its own: its plain shape, unlabelled.
    EXPECT_EQ(image->shape, Shape::None);
    // Only the shape at the front is fixed; the colour after the # is left open.
    EXPECT_EQ(image->picture.rfind("disc:#", 0), 0u) << image->picture;
    // Sounds and music share one list, in the order of their lines. Their files end in .wav, but
    // the manifest below leaves the ending off for a sound and keeps it for music.
    ASSERT_EQ(out.sounds.size(), 3u);
    EXPECT_EQ(out.sounds[0].path, "sounds/locations/S/SND_S_DRIP.wav");
    EXPECT_EQ(out.sounds[0].frequency, 880);
    EXPECT_EQ(out.sounds[1].path, "music/locations/S/MUSIC_S.wav");
    for (const char* expected :
         {"<Resources id=\"SGame\">", "<Image id=\"IMAGE_S1_BACKGROUND\" path=\"images/locations/S/IMAGE_S1_BACKGROUND.jpg\"/>",
          "<Sound id=\"SND_S_DRIP\" path=\"sounds/locations/S/SND_S_DRIP\"/>",
          "<Music id=\"MUSIC_S\" path=\"music/locations/S/MUSIC_S.wav\"/>",
          "<Particle id=\"PARTICLE_S\" path=\"particles/Spark.xml\"/>", "<Resources id=\"SCutscene\">"})
        EXPECT_THAT(out.manifest, HasSubstr(expected));
    // An image goes into the group its own line or its cutscene's line names, so both must come
    // after the opening of SCutscene.
    EXPECT_LT(out.manifest.find("SCutscene"), out.manifest.find("IMAGE_S_SPIDER"));
    EXPECT_LT(out.manifest.find("SCutscene"), out.manifest.find("IMAGE_CUTSCENES_BACKGROUND"));
    // An entry is named after the location's class plus the suffix, and its tracks keep the order
    // of the line. The text is compared exactly, spaces included, because it is pasted into an
    // existing list.
    EXPECT_EQ(out.playList, "    <clip name=\"TLocationS\">\n      <clip name=\"MUSIC_S\"/>\n    </clip>\n"
                            "    <clip name=\"TLocationS_2\">\n      <clip name=\"MUSIC_S_2\"/>\n"
                            "      <clip name=\"MUSIC_S\"/>\n    </clip>\n");
    ASSERT_TRUE(FindFile(out.files, "properties\\atlases\\Location_S_atlas.xml"));
    // A cutscene is given by name and its path is made from that, while the moments and the help
    // scene give their paths themselves.
    const PakWriterEntry* cutscene = FindFile(out.files, "properties\\Cutscenes\\CutsceneS.xml");
    ASSERT_TRUE(cutscene);
    // A frame of 4 s for each text, in their order, the picture behind both.
    const std::string& script = cutscene->data;
    // If no frame is found, first + 1 wraps round to 0, the second search fails as well, and the
    // assertion below stops the test.
    const std::size_t first = script.find("<frame time=\"4\">");
    const std::size_t second = script.find("<frame time=\"4\">", first + 1);
    ASSERT_NE(second, std::string::npos) << script;
    // No third frame: the two texts make two frames and nothing is added after them.
    EXPECT_EQ(script.find("<frame", second + 1), std::string::npos) << script;
    EXPECT_LT(script.find("sText=\"L#S_CUT\""), second);
    EXPECT_GT(script.find("sText=\"L#S_CUT_DAWN\""), second);
    // The picture is written again inside the second frame, so it does not vanish when the text
    // changes.
    EXPECT_NE(script.find("<image Path=", second), std::string::npos);
    EXPECT_THAT(FindFile(out.files, "properties\\CryticMoments\\S.xml")->data,
                HasSubstr("<var name=\"DisplayTime\" value=\"2\"/>"));
    EXPECT_THAT(FindFile(out.files, "properties\\QuestionHints\\S.xml")->data, HasSubstr("sText=\"L#S_CUT\""));
}

// Each kind of line that makes an image can name the picture for it. The checks look at what
// reaches the list of images to be drawn.
TEST(LocationDataBuilder, LinesGiveTheirImagesPictures)
{
    const LocationOutput out = Write(R"(
image IMAGE_S_GEM 30x30 picture gem:#ff0000
image IMAGE_S_BOARD 300x300 box picture board
image IMAGE_S_PLAIN 20x20 glow
cutscene CutsceneS picture night
moments properties/CryticMoments/S.xml picture shed
scene S1 properties/S1.xml picture camp
object Tent picture tent
slot Socket picture emoji:1F573
object Stal%d 1..2 picture stal-%d
clip _root.Bird image picture bird
clip _root.Glow fader
item Key Key lies picture key
hoscene SHO properties/SHO.xml picture dig
find Coin 2 picture coin
)");
    // The pointers refer to the images inside 'out', which stays unchanged for the rest of the
    // test.
    std::map<std::string, const ImageItem*> images;
    for (const ImageItem& image : out.images)
        images[image.label] = &image;
    // Backgrounds, the cutscene, the moment and the line that says 'box' have the box shape, the
    // other things have none. The number of a range is filled into the picture name too, so
    // stal-%d becomes stal-1 and stal-2. An item or a thing to be found uses one picture for
    // itself and for its icon.
    const struct {
        const char* id;
        const char* picture;
        Shape shape;
    } cases[] = {
        {"IMAGE_S_GEM", "gem:#ff0000", Shape::None},
        {"IMAGE_S_BOARD", "board", Shape::Box},
        {"IMAGE_CUTSCENES_BACKGROUND", "night", Shape::Box},
        {"IMAGE_S_MOMENT1", "shed", Shape::Box},
        {"IMAGE_S1_BACKGROUND", "camp", Shape::Box},
        {"IMAGE_S1_TENT", "tent", Shape::None},
        {"IMAGE_S1_SOCKET", "emoji:1F573", Shape::None},
        {"IMAGE_S1_STAL1", "stal-1", Shape::None},
        {"IMAGE_S1_STAL2", "stal-2", Shape::None},
        {"IMAGE_S1_BIRD", "bird", Shape::None},
        {"IMAGE_S_ITEM_KEY", "key", Shape::None},
        {"IMAGE_S_ITEM_KEY_ICON", "key", Shape::None},
        {"IMAGE_SHO_BACKGROUND", "dig", Shape::Box},
        {"IMAGE_SHO_FIND_COIN", "coin", Shape::None},
        {"IMAGE_SHO_FIND_COIN_ICON", "coin", Shape::None},
    };
    for (const auto& c : cases) {
        // Needed before the two lookups, since the index operator would add a null pointer for an
        // unknown id.
        ASSERT_TRUE(images.count(c.id)) << c.id;
        EXPECT_EQ(images[c.id]->picture, c.picture) << c.id;
        EXPECT_EQ(images[c.id]->shape, c.shape) << c.id;
    }
    // Without a picture: the plain shape of its kind, no label.
    ASSERT_TRUE(images.count("IMAGE_S_PLAIN"));
    // The line says 'glow', and the plain shape follows that word. The fader below says nothing
    // and gets a glow as well.
    EXPECT_EQ(images["IMAGE_S_PLAIN"]->picture.rfind("glow:#", 0), 0u);
    EXPECT_EQ(images["IMAGE_S1_GLOW"]->picture.rfind("glow:#", 0), 0u);
    EXPECT_EQ(images["IMAGE_S_PLAIN"]->shape, Shape::None);

    // The steps of a picture are checked while the description is read, so a colour that is not
    // hexadecimal is reported with its line and not later when drawing.
    EXPECT_THAT(Faults("scene S1 properties/S1.xml\nobject Tent picture box:#zz0000"),
                HasSubstr("locations/S.txt line 5: bad argument '#zz0000' of the step box"));
    // A rectangle has no image that a picture could be drawn into.
    EXPECT_THAT(Faults("scene S1 properties/S1.xml\nclip _root.Sky rect picture sky"),
                HasSubstr("line 5: \"picture\" is not understood here"));
    // The clip uses an image that exists elsewhere, so there is nothing new to draw and 'picture'
    // is not accepted.
    EXPECT_THAT(Faults("scene S1 properties/S1.xml\nclip _root.Sky image IMAGE_ARROW picture sky"),
                HasSubstr("line 5: \"picture\" is not understood here"));
}

namespace {

// A data folder with the lists the locations' data joins.
std::vector<PakWriterEntry> DataFolder(std::vector<PakWriterEntry> more = {})
{
    // The tests below rely on these names: the group CommonGame1, the image IMAGE_ARROW, the font
    // FONT_DEFAULT, the text COMMON_OK and the file SceneA_Rotate.xml. The second manifest and the
    // play list start out empty because they are the ones that get added to.
    std::vector<PakWriterEntry> files = {
        {"properties\\MiraVost_res.xml",
         "<?xml version=\"1.0\"?>\n<ResourceManifest>\n  <Resources id=\"CommonGame1\">\n"
         "    <Image id=\"IMAGE_ARROW\" path=\"images/Arrow.png\"/>\n  </Resources>\n</ResourceManifest>\n",
         0},
        {"properties\\MiraVost_res_fonts.xml",
         "<ResourceManifest><Resources id=\"CommonGame1\"><Font id=\"FONT_DEFAULT\" path=\"fonts/T.txt\"/>"
         "</Resources></ResourceManifest>",
         0},
        {"properties\\2DGame_res2.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest>\n</ResourceManifest>\n", 0},
        {"properties\\SetList.xml", "<scene>\n  <root/>\n</scene>\n", 0},
        {"properties\\localized\\Common.xml",
         "<Workbook><Worksheet><Table><Row><Cell><Data>COMMON_OK</Data></Cell><Cell><Data>Ok</Data></Cell></Row>"
         "</Table></Worksheet></Workbook>",
         0},
        {"properties\\SceneA_Rotate.xml", "<scene/>", 0},
    };
    // The extra files are taken by value, so they can be moved. They come after the basic ones.
    for (PakWriterEntry& entry : more)
        files.push_back(std::move(entry));
    return files;
}

std::string Description(const std::string& id, const std::string& body)
{
    return "location " + id + " TLocation" + id + "\ngroup " + id + "Game\nstrings properties/localized/" + id +
           ".xml\n" + body;
}

} // namespace

// Two descriptions are built together, and one of them leans on the other: T names an image that S
// makes for its object Gate.
TEST(LocationDataBuilder, JoinsTheDataFoldersListsAndTakesTheDescriptionsOut)
{
    std::vector<PakWriterEntry> data = DataFolder({
        {"locations\\S.txt",
         Description("S", "uses file properties/SceneA_Rotate.xml\nuses text COMMON_OK\nmusic MUSIC_S\n"
                          "playlist MUSIC_S\nscene S1 properties/S1.xml\nobject Gate hint COMMON_OK\n"
                          "passage P ArrowL on Gate\n"),
         0},
        {"locations\\T.txt", Description("T", "uses image IMAGE_S1_GATE\nscene T1 properties/T1.xml\n"
                                               "clip _root.Gate image IMAGE_S1_GATE\n"),
         0},
    });
    // New files are collected in 'built', while the manifest and the play list are changed in
    // place inside 'data'. The pictures and sounds still to be made go into 'items'.
    std::vector<PakWriterEntry> built;
    DrawList items;
    std::string error;
    ASSERT_TRUE(AddLocationData(data, built, items, error)) << error;
    EXPECT_FALSE(FindFile(data, "locations\\S.txt")) << "descriptions are build inputs";
    EXPECT_TRUE(FindFile(built, "properties\\S1.xml"));
    EXPECT_TRUE(FindFile(built, "properties\\T1.xml"));
    EXPECT_TRUE(FindFile(built, "properties\\localized\\S.xml"));
    const std::string& manifest = FindFile(data, "properties\\2DGame_res2.xml")->data;
    EXPECT_THAT(manifest, HasSubstr("  <!-- locations/S.txt -->\n  <Resources id=\"SGame\">"));
    EXPECT_THAT(manifest, HasSubstr("<Resources id=\"TGame\">"));
    // The new groups must land inside the root element, that is before its closing tag, or the
    // manifest would no longer be one document.
    EXPECT_LT(manifest.find("TGame"), manifest.rfind("</ResourceManifest>"));
    // The play list began with the self-closing <root/>, which has to be opened into a start and
    // an end tag before it can hold an entry.
    EXPECT_THAT(FindFile(data, "properties\\SetList.xml")->data,
                HasSubstr("<root>\n    <clip name=\"TLocationS\">\n      <clip name=\"MUSIC_S\"/>\n    </clip>\n  </root>"));
    EXPECT_TRUE(std::any_of(items.images.begin(), items.images.end(),
                            [](const ImageItem& i) { return i.path == "images/locations/S/IMAGE_S1_GATE.png"; }));
    // The only sound is the music line of S; T has none.
    EXPECT_EQ(items.sounds.size(), 1u);

    // Each list reads as the game reads it.
    XMLParser parser;
    ASSERT_TRUE(parser.OpenMemory("manifest", manifest.data(), manifest.size()));
    XMLElement element(false);
    int images = 0;
    // Counts the start tags of Image elements. The comparison is true or false and adds 1 or 0.
    while (parser.NextElement(element))
        images += element.GetType() == XMLElement::ELEMENT_START && std::string(element.GetName()) == "Image";
    // Asked after the loop, so that a manifest which breaks off in the middle is not taken for one
    // that was read to its end.
    EXPECT_FALSE(parser.HasFailed());
    // Each image to be drawn has its entry in the manifest. The one T borrows from S is not
    // entered a second time, or the two counts would differ.
    EXPECT_EQ(images, static_cast<int>(items.images.size()));
}

TEST(LocationDataBuilder, RefusesANameTheDataDoesNotDefineOrDefinesAlready)
{
    // The first cases name something that neither the data folder nor a description has. The later
    // ones define a name, or write a file, that the data folder holds already. Having a file
    // called SceneA_Rotate.xml does not make a group called RotateGame.
    const struct {
        const char* id;
        const char* body;
        const char* fault;
    } cases[] = {
        {"S", "uses file properties/Gone.xml",
         "locations/S.txt line 4: uses names the file properties/Gone.xml, which neither the data nor a description"},
        {"S", "uses group RotateGame", "uses names the group RotateGame, which neither"},
        {"S", "uses text COMMON_GONE", "uses names the text COMMON_GONE"},
        {"S", "uses font FONT_GONE", "uses names the font FONT_GONE"},
        {"S", "particle PARTICLE_S particles/Gone.xml", "the particle PARTICLE_S names the file particles/Gone.xml"},
        {"S", "text COMMON_OK \"Fine\"", "the text COMMON_OK is defined in properties/localized/Common.xml already"},
        {"S", "image IMAGE_ARROW 4x4", "the image IMAGE_ARROW is defined in properties/MiraVost_res.xml already"},
        {"S", "group CommonGame1", "the group CommonGame1 is defined in properties/MiraVost_res.xml already"},
        {"S", "strings properties/localized/Common.xml\ntext S_X \"x\"",
         "the string table properties/localized/Common.xml is a file of the data folder"},
        {"S", "atlas properties/SceneA_Rotate.xml", "writes properties/SceneA_Rotate.xml, which is written already"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, because AddLocationData changes the list it is given.
        std::vector<PakWriterEntry> data = DataFolder({{std::string("locations\\") + c.id + ".txt",
                                                        Description(c.id, c.body), 0}});
        std::vector<PakWriterEntry> built;
        DrawList items;
        std::string error;
        EXPECT_FALSE(AddLocationData(data, built, items, error)) << c.body;
        EXPECT_THAT(error, HasSubstr(c.fault)) << c.body;
    }

    // A picture the draw list does not name.
    {
        std::vector<PakWriterEntry> data =
            DataFolder({{"locations\\S.txt", Description("S", "scene S1 properties/S1.xml\nobject Gate picture lock\n"), 0}});
        std::vector<PakWriterEntry> built;
        DrawList items;
        std::string error;
        // The draw list knows the picture 'key' but not 'lock'. The description itself reads well,
        // so the fault appears only when its images are matched with the draw list.
        ASSERT_TRUE(ParseDrawList("picture key emoji:1F511\n", items, error)) << error;
        EXPECT_FALSE(AddLocationData(data, built, items, error));
        EXPECT_THAT(error, HasSubstr("locations/S.txt: the image IMAGE_S1_GATE: no picture is named lock"));
    }

    // Two descriptions defining one name.
    std::vector<PakWriterEntry> data = DataFolder({
        {"locations\\S.txt", Description("S", "image IMAGE_SPIDER 8x8\ntext SHARED \"one\""), 0},
        {"locations\\T.txt", Description("T", "image IMAGE_SPIDER 8x8\ntext SHARED \"two\""), 0},
    });
    std::vector<PakWriterEntry> built;
    DrawList items;
    std::string error;
    EXPECT_FALSE(AddLocationData(data, built, items, error));
    // The second description is the one refused, and the message points to the first. The images
    // clash although both are 8x8, whereas the texts are refused because their wording differs.
    EXPECT_THAT(error, HasSubstr("locations/T.txt: the image IMAGE_SPIDER is defined by locations/S.txt already"));
    // Both clashes stand in the same message, so the first one did not end the check.
    EXPECT_THAT(error, HasSubstr("locations/T.txt: the text SHARED differs from the one locations/S.txt defines"));

    // A description that does not read names its file and line.
    data = DataFolder({{"locations\\S.txt", "location S TLocationS\nbogus\n", 0}});
    EXPECT_FALSE(AddLocationData(data, built, items, error));
    EXPECT_THAT(error, HasSubstr("locations/S.txt line 2: unknown statement \"bogus\""));
}

TEST(LocationDataBuilder, NothingChangesWithoutDescriptions)
{
    std::vector<PakWriterEntry> data = DataFolder();
    // A copy taken before the call, since the builder works on 'data' itself.
    const std::vector<PakWriterEntry> before = data;
    std::vector<PakWriterEntry> built;
    DrawList items;
    std::string error;
    ASSERT_TRUE(AddLocationData(data, built, items, error)) << error;
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(data.size(), before.size());
    // The contents are compared place by place. With no description to join, the manifest and the
    // play list must stay the same to the byte, including the self-closing root.
    for (std::size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(data[i].data, before[i].data) << data[i].name;
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(items.images.empty());
}
