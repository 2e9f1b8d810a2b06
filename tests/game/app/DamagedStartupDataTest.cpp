// The real start-up on a Game.pak with one start-up file damaged: each damage either ends the
// start-up (exit 1) with a message naming the file and what is wrong, or the game goes on with
// its fallback and says which file was damaged and what was used instead. Never silently.
#include "GameProcess.h"

#include "support/PakFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using BrioTest::ChildProcess;
using BrioTest::TempFolder;
using testing::HasSubstr;
using namespace GameProcess;

namespace {

// Changes an entry's bytes; false drops the entry from the archive.
using Damage = std::function<bool(std::string&)>;

// Keeps the first half of the bytes, rounded down: 101 bytes become 50. The entry stays in the
// archive under its name, so the reader meets a file that breaks off instead of one that is
// absent.
Damage Cut()
{
    return [](std::string& bytes) {
        bytes.resize(bytes.size() / 2);
        return true;
    };
}

// Every occurrence: a group renamed is renamed in each of its sections.
Damage Replace(const std::string& from, const std::string& to)
{
    // The texts are captured by value because the lambda runs long after the arguments, often
    // temporaries, are gone.
    return [from, to](std::string& bytes) {
        std::size_t at = bytes.find(from);
        // A text that is not found fails the test but does not stop it: the loop below then does
        // nothing and the entry is written undamaged. Without this check, a change in the game's
        // data would quietly turn the case into a start-up on good data.
        EXPECT_NE(at, std::string::npos) << "the data has changed: no " << from;
        // The search goes on behind the inserted text. Some replacements contain what they
        // replace, such as the path with rows="two" added after it, and searching from the same
        // place again would never end.
        for (; at != std::string::npos; at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
        return true;
    };
}

// Leaves the bytes alone; the false result is what makes PlaceDamagedGame skip the entry.
Damage Drop()
{
    return [](std::string&) { return false; };
}

// Inverts the bytes at 3, 10, 17 and so on, keeping the size and the first three bytes. An ASCII
// character always becomes a byte above 0x7F, as '<' (0x3C) becomes 0xC3, so text files are spoilt
// all the way through. An entry of three bytes or fewer would stay as it is.
Damage FlipBytes()
{
    return [](std::string& bytes) {
        for (std::size_t i = 3; i < bytes.size(); i += 7)
            bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
        return true;
    };
}

// Ends means that the process exits with 1 by itself. GoesOn means that it keeps running after its
// messages and exits with 0 once it is sent SIGTERM.
enum class Outcome { Ends, GoesOn };

// One start-up with one damaged entry. The entry name picks the file in the archive, the change
// does the damage, and the remaining fields say what the process must do and print.
struct Case {
    // Must equal the archive's name exactly, whereas the messages in said write the same path with
    // forward slashes.
    const char* entry;  // in the archive, with backslashes
    // A label for the failure trace alone; the change below decides what really happens to the
    // bytes.
    const char* damage;
    Damage change;
    Outcome outcome;
    std::vector<std::string> said;  // texts standard error must hold: the file, what is wrong, the fallback
};

// The built archive with one entry damaged, beside a copy of the executable.
bool PlaceDamagedGame(const TempFolder& folder, const std::vector<Brio::PakWriterEntry>& built, const Case& c)
{
    std::vector<Brio::PakWriterEntry> entries;
    bool found = false;
    // Each entry is copied, so the damage stays out of the archive in memory, which all the cases
    // share.
    for (Brio::PakWriterEntry entry : built) {
        if (entry.name == c.entry) {
            found = true;
            // The entry still counts as found when it is dropped: found says that the name exists
            // in the archive, not that it was written.
            if (!c.change(entry.data))
                continue;
        }
        entries.push_back(std::move(entry));
    }
    // A misspelt or renamed entry would otherwise leave the archive whole, and a case that expects
    // a fallback would wait for messages that never come.
    EXPECT_TRUE(found) << "the archive has no " << c.entry;
    // The archive is written after the executable is in place, so a failure of either step returns
    // before there is a game folder that looks complete.
    if (!found || PlaceGame(folder).empty())
        return false;
    BrioTest::WritePak(folder, "bin/Game.pak", entries);
    return true;
}

} // namespace

// Reads the built archive once, then gives each case its own folder, archive and process. The
// cases run in groups: a group is started as a whole before its first process is waited for, so
// the start-ups overlap, while the results are still checked in table order.
TEST(DamagedStartupData, EveryDamagedFileIsNamedAndNoneIsUsedSilently)
{
    std::vector<Brio::PakWriterEntry> built;
    // Every case starts from these entries, so the test stops here if the archive beside the built
    // executable cannot be read.
    ASSERT_TRUE(BrioTest::ReadPak((std::filesystem::path(BRIO_GAME_EXE).parent_path() / "Game.pak").string(), built));

    // The pieces of message that several cases share. They are joined with the file names so that
    // one search text covers both the file and its fallback.
    const std::string res = "properties/MiraVost_res.xml";
    const std::string lists = "none of the resource lists " + res;
    // Begins with the full stop that ends the message before it. Joined to a file name it gives
    // one unbroken text, so the fallback must directly follow the error for that very file.
    const std::string ids = ". The texts not read from it show their ids.";
    const std::string points = "The properties table properties/PointsMap.xml";
    const std::string splash = "Splash list 'Splashscreen.xml'";
    // The line numbers in the expected messages are those of the game's data files, so adding a
    // line above such a place means changing the number here. Literals with a NUL pass their
    // length, since the text would end at the NUL otherwise: 9 characters, the NUL and 7 more make
    // 17. A literal is split after \xE9 or \x28 where the next character is a hex digit, which
    // would otherwise be read as part of the escape.
    const Case cases[] = {
        // Resource lists.
        {"properties\\MiraVost_res.xml", "cut", Cut(), Outcome::Ends, {"in File '" + res + "'"}},
        {"properties\\MiraVost_res.xml", "missing group", Replace("\"TitleScreen\"", "\"TitleScren\""), Outcome::Ends,
         {lists, "holds the group \"TitleScreen\""}},
        {"properties\\MiraVost_res.xml", "missing group", Replace("\"CommonGame2\"", "\"CommonGame3\""), Outcome::Ends,
         {lists, "holds the group \"CommonGame2\""}},
        {"properties\\MiraVost_res.xml", "missing group id", Replace("<Resources id=\"CommonGame2\">", "<Resources>"),
         Outcome::Ends,
         {"Resource list '" + res + "', line 38: a Resources section without an id adds to the group \"CommonGame1\"",
          "holds the group \"CommonGame2\""}},
        {"properties\\MiraVost_res.xml", "missing id", Replace("id=\"IMAGE_GUI_MOUSE1\"", ""), Outcome::GoesOn,
         {"Resource list '" + res + "', line 22: Image \"images/gui/Mouse1.png\" has no id; it is named \"Mouse1\""}},
        {"properties\\MiraVost_res.xml", "bad value", Replace("path=\"images/gui/Mouse1.png\"", "path=\"images/gui/Mouse1.png\" rows=\"two\""),
         Outcome::GoesOn, {"Resource list '" + res + "', line 22: Image attribute rows=\"two\" is not a whole number; 0 is used"}},
        {"properties\\MiraVost_res.xml", "missing entry",
         Replace("<Image id=\"IMAGE_GAME_CURSOR\"                          path=\"images/cursors/Game.png\"/>", ""),
         Outcome::GoesOn,
         {"Atlas file 'properties/atlases/Common_atlas_1.xml', line 4: no image of the resource lists has the id "
          "IMAGE_GAME_CURSOR and the path images/cursors/Game.png",
          "The cursor image IMAGE_GAME_CURSOR is in no resource list: the system's cursor stands in for it."}},
        // A NUL would cut the id short; bytes that are not UTF-8 are no file name.
        {"properties\\MiraVost_res.xml", "a NUL byte", Replace("IMAGE_GUI_MOUSE1", std::string("IMAGE_GUI\0_MOUSE1", 17)),
         Outcome::Ends, {"XML syntax error: a NUL byte on Line 22 in File '" + res + "'"}},
        {"properties\\MiraVost_res.xml", "bad UTF-8", Replace("images/gui/Mouse1.png", "images/gui/Mous\xE9" "1.png"),
         Outcome::Ends, {"XML syntax error: bytes that are not UTF-8 text on Line 22 in File '" + res + "'"}},
        {"properties\\MiraVost_res_fonts.xml", "missing group", Replace("CommonGame1", "CommonGame9"), Outcome::Ends,
         {"the font \"FONT_HINT_FONT\" is in none of the groups that start-up loads from the resource lists " + res}},
        {"properties\\MiraVost_res_sounds.xml", "cut", Cut(), Outcome::Ends,
         {"in File 'properties/MiraVost_res_sounds.xml'"}},
        {"properties\\MiraVost_res_mgBackgr.xml", "flipped bytes", FlipBytes(), Outcome::Ends,
         {"properties/MiraVost_res_mgBackgr.xml"}},
        {"properties\\2DGame_res2.xml", "cut", Cut(), Outcome::Ends, {"in File 'properties/2DGame_res2.xml'"}},
        // Particle definitions, each read as its record is defined.
        {"particles\\TimeEnd.xml", "cut", Cut(), Outcome::Ends,
         {"Particle file particles/TimeEnd.xml is not read: unterminated tag", "(Particle file not found)"}},
        {"particles\\MenuSparks.xml", "missing", Drop(), Outcome::Ends,
         {"Particle file particles/MenuSparks.xml is not read: it cannot be opened"}},
        // Atlases.
        {"properties\\atlases\\Common_atlas_1.xml", "huge number", Replace("width=\"256\"", "width=\"999999999\""),
         Outcome::Ends,
         {"Atlas file 'properties/atlases/Common_atlas_1.xml', line 3: the atlas width=\"999999999\" is not a whole "
          "number up to"}},
        {"properties\\atlases\\Common_atlas_2.xml", "cut", Cut(), Outcome::Ends,
         {"Atlas file 'properties/atlases/Common_atlas_2.xml', line"}},
        {"properties\\atlases\\TitleScreen_atlas.xml", "bad value", Replace("X=\"0\" Y=\"32\"", "X=\"0\" Y=\"99999\""),
         Outcome::Ends,
         {"Failed to load image: images/title/LoadBarBorder.png",
          "in the atlas of properties/atlases/TitleScreen_atlas.xml, line 7"}},
        // String tables.
        {"properties\\localized\\TeamNames.xml", "cut", Cut(), Outcome::GoesOn,
         {"in File 'properties/localized/TeamNames.xml'" + ids}},
        {"properties\\localized\\Common.xml", "missing", Drop(), Outcome::GoesOn,
         {"String table not found: properties/localized/Common.xml" + ids, "The window title stays \"Brio Adventure\"."}},
        {"properties\\localized\\Common.xml", "missing entry", Replace("TITLE_OF_THE_GAME", "TITLE_OF_A_GAME"),
         Outcome::GoesOn,
         {"The string table properties/localized/Common.xml has no TITLE_OF_THE_GAME: the window title stays"}},
        {"properties\\localized\\Common.xml", "bad UTF-8", Replace("Trophies", "Troph\xC3\x28" "es"), Outcome::GoesOn,
         {"XML syntax error: bytes that are not UTF-8 text on Line 6 in File 'properties/localized/Common.xml'" + ids}},
        {"properties\\localized\\Trophies.xml", "cut", Cut(), Outcome::GoesOn,
         {"in File 'properties/localized/Trophies.xml'" + ids}},
        {"properties\\localized\\Trophies.xml", "flipped bytes", FlipBytes(), Outcome::GoesOn,
         {"in File 'properties/localized/Trophies.xml'" + ids}},
        // Fonts and their images.
        {"fonts\\Text.txt", "huge number", Replace("WidthList\n(6,", "WidthList\n(2147483647,"), Outcome::Ends,
         {"Failed to load font: fonts/Text.txt (the offset (0, 0) or advance 2147483647 of the glyph U+0020 is larger "
          "than any font image)"}},
        {"fonts\\Text.txt", "cut", Cut(), Outcome::Ends, {"Failed to load font: fonts/Text.txt (line "}},
        {"fonts\\Title.txt", "huge count", Replace("WidthList\n(9,", "WidthList\n(9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,"),
         Outcome::Ends, {"Failed to load font: fonts/Title.txt (line 4: the width list holds more entries than the character list)"}},
        {"fonts\\_Text.png", "cut", Cut(), Outcome::Ends,
         {"Failed to load font: fonts/Text.txt (its image fonts/_Text.png cannot be loaded)"}},
        {"fonts\\_Title.png", "missing", Drop(), Outcome::Ends,
         {"Failed to load font: fonts/Title.txt (its image fonts/_Title.png cannot be loaded)"}},
        // Images of the start-up groups.
        {"images\\title\\LogoScreen.jpg", "cut", Cut(), Outcome::GoesOn,
         {"Image file images/title/LogoScreen.jpg is damaged (Premature end of JPEG file): the part that decodes is "
          "shown"}},
        {"images\\title\\LoadScreen.jpg", "flipped bytes", FlipBytes(), Outcome::Ends,
         {"Image file images/title/LoadScreen.jpg does not decode",
          "Failed to load image: images/title/LoadScreen.jpg (id IMAGE_TITLE_LOAD_SCR_BCKG_WITH_LOGO)"}},
        {"images\\cursors\\Game.png", "flipped bytes", FlipBytes(), Outcome::Ends,
         {"Failed to load image: images/cursors/Game.png (id IMAGE_GAME_CURSOR)"}},
        // The splash list.
        {"Splashscreen.xml", "huge number", Replace("FadeOut=\"0.3\"", "FadeOut=\"99999999999999999999\""),
         Outcome::GoesOn,
         {splash + ", line 3: a splash is left out: FadeOut=\"99999999999999999999\" is not a number of seconds"}},
        {"Splashscreen.xml", "cut", Cut(), Outcome::GoesOn, {splash + ", line 3: XML syntax error"}},
        {"Splashscreen.xml", "missing", Drop(), Outcome::GoesOn, {splash + " cannot be opened: no splash is shown"}},
        {"Splashscreen.xml", "a NUL byte",
         Replace("images/splash/Splash.jpg", std::string("images/splash/Spl\0ash.jpg", 25)), Outcome::GoesOn,
         {splash + ", line 3: XML syntax error: a NUL byte; no splash is shown"}},
        {"Splashscreen.xml", "bad UTF-8", Replace("images/splash/Splash.jpg", "images/splash/Spl\xE9sh.jpg"),
         Outcome::GoesOn, {splash + ", line 3: XML syntax error: bytes that are not UTF-8 text; no splash is shown"}},
        // The splash shows its background; the groups loaded after it do not miss the image.
        {"images\\splash\\Splash.jpg", "missing", Drop(), Outcome::GoesOn,
         {splash + ": the image 'images/splash/Splash.jpg' cannot be loaded: its splash shows its background alone."}},
        // The points table.
        {"properties\\PointsMap.xml", "cut", Cut(), Outcome::GoesOn,
         {points + " cannot be read (line", "It is not used: every value asked of it is 1."}},
        {"properties\\PointsMap.xml", "missing", Drop(), Outcome::GoesOn,
         {points + " is missing: every value asked of it is 1."}},
        {"properties\\PointsMap.xml", "flipped bytes", FlipBytes(), Outcome::GoesOn,
         {points + " cannot be read (line", "It is not used: every value asked of it is 1."}},
        {"properties\\PointsMap.xml", "huge number", Replace("\"100\"", "\"99999999999\""), Outcome::GoesOn,
         {points + " holds JUNIOR_ARCH_TROPHY=\"99999999999\", not a whole number from 0 to 1000000: -66 is used."}},
        {"properties\\PointsMap.xml", "bad value", Replace("\"20\"", "\"-5\""), Outcome::GoesOn,
         {points + " holds TWO_MATCHING_ELEMENTS=\"-5\", not a whole number from 0 to 1000000: -66 is used."}},
        {"properties\\PointsMap.xml", "missing entry", Replace("JUNIOR_ARCH_TROPHY", "JUNIOR_ARCH_TROPHEE"),
         Outcome::GoesOn, {points + " has no JUNIOR_ARCH_TROPHY: -66 is used."}},
    };
    // A few games at a time: each case is its own start-up, most of them short.
    constexpr std::size_t kAtOnce = 4;
    // Counted from the array itself, so a new case needs no other change.
    const std::size_t count = sizeof cases / sizeof cases[0];
    for (std::size_t first = 0; first < count; first += kAtOnce) {
        // The last group may be smaller than the others; without the limit the index would run
        // past the table.
        const std::size_t end = std::min(count, first + kAtOnce);
        // Declared before the processes and therefore destroyed after them, also when an assertion
        // leaves the test early: no folder object goes away before the process that runs from it.
        std::vector<std::unique_ptr<TempFolder>> folders;
        std::vector<std::unique_ptr<ChildProcess>> games;
        for (std::size_t i = first; i < end; ++i) {
            folders.push_back(std::make_unique<TempFolder>());
            // Leaves the whole test on failure, since a game without its files would only add
            // misleading errors.
            ASSERT_TRUE(PlaceDamagedGame(*folders.back(), built, cases[i])) << cases[i].entry;
            // Each game gets a home inside its own folder, so games running side by side do not
            // share one.
            ChildProcess::Options options = GameOptions(folders.back()->Path("home"));
            // Both WaitForStderr and the checks after the exit read what is captured here.
            options.captureStderr = true;
            games.push_back(std::make_unique<ChildProcess>(folders.back()->Path("bin/brio_game"), options));
        }
        // The second pass begins once the whole group is running. A process that ends early simply
        // waits here for its turn to be checked.
        for (std::size_t i = first; i < end; ++i) {
            const Case& c = cases[i];
            // The processes are numbered within the group, the cases across the table: in the
            // group that starts at 4, case 6 is process 2.
            ChildProcess& game = *games[i - first];
            SCOPED_TRACE(std::string(c.entry) + ", " + c.damage);
            if (c.outcome == Outcome::Ends) {
                // Exactly 1 is asked for, because a crash or a process still running at the limit
                // would give a different result, and so would a start-up that takes the damaged
                // file without complaint.
                EXPECT_EQ(game.WaitForExit(kLimit), 1) << "ends by itself, neither hanging nor crashing";
            } else {
                // It says so while it runs; once it has, it ends as a player would end it.
                for (const std::string& text : c.said)
                    EXPECT_TRUE(game.WaitForStderr(text, kLimit)) << text;
                // Sent after all the texts have been waited for. An earlier signal could end the
                // game before it reaches the damaged file, and a missing message would then say
                // nothing about the fallback.
                game.Signal(SIGTERM);
                EXPECT_EQ(game.WaitForExit(kLimit), 0) << "goes on";
            }
            // Taken after the exit, so it also holds what was printed while the game was closing.
            // For the cases that end by themselves this is the first look at the messages; for the
            // others it repeats the check on the complete output.
            const std::string said = game.Stderr();
            for (const std::string& text : c.said)
                EXPECT_THAT(said, HasSubstr(text));
            // These two texts appear in the reports of the compilers' sanitizers. The undefined
            // behaviour sanitizer can report an error and let the program go on to its normal exit
            // code, so the code alone would not show it. In a build without sanitizers both checks
            // simply pass.
            EXPECT_THAT(said, testing::Not(HasSubstr("runtime error")));
            EXPECT_THAT(said, testing::Not(HasSubstr("Sanitizer")));
        }
    }
}
