/*
 * Exercises the pak layer end to end through small archives and folders that each test builds in
 * its own TempFolder. The usual path is to write the entries, mount them on a PakInterface, open a
 * name, then read, seek or search and compare with the bytes that went in. Names meet the mounted
 * entries as normalized keys, and a name without an entry falls through to the real file system,
 * so relative names depend on the working directory. Most tests use a local PakInterface. Those of
 * the free Pak functions and of ipakstream go through the process-wide interface, whose mounts are
 * shared, so they mount under their own prefixes.
 */
#include "framework/files/LargeRead.h"
#include "framework/files/PakInterface.h"
#include "framework/files/UTFReader.h"

#include "support/PakFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <istream>
#include <set>
#include <thread>
#include <unistd.h>

using namespace Brio;
using BrioTest::TempFolder;
using BrioTest::WritePak;
using BrioTest::WritePakImage;

namespace {

// Reads from the current position, not from the start, so a caller can seek first and collect just
// the rest. The loop ends on the first read that returns 0.
std::string ReadAll(PakInterface& pak, PakFile* file)
{
    std::string out;
    // Seven bytes is deliberately less than nearly all the test data, so one file takes several
    // reads and the position must carry over between them. "<Workbook/>" has 11 bytes and arrives
    // as 7, then 4, then 0.
    char chunk[7];
    while (std::size_t n = pak.FRead(chunk, 1, sizeof chunk, file))
        out.append(chunk, n);
    return out;
}

// Opens a name through the interface and reads it whole; "<null>" when it does not open.
std::string Slurp(PakInterface& pak, const std::string& name)
{
    PakFile* file = pak.FOpen(name.c_str(), "rb");
    if (!file)
        return "<null>";
    std::string out = ReadAll(pak, file);
    pak.FClose(file);
    return out;
}

std::string CurrentFolder()
{
    return std::filesystem::current_path().string();
}

// The two image names differ only in case and so share one key, which makes the last entry the
// duplicate that must win. The PNG bytes contain a NUL, so the string gets its length, 10,
// explicitly; without it the text would stop after 8 bytes.
const std::vector<PakWriterEntry> kGameEntries = {
    {"properties\\localized\\Common.xml", "<Workbook/>"},
    {"images\\Arrow.PNG", std::string("\x89PNG\r\n\x1a\n\0\xff", 10)},
    {"Empty.txt", ""},
    {"lines.txt", "one\r\ntwo\r\n\r\nthree"},
    {"images\\arrow.png", "later"},
};

} // namespace

TEST(NormalizePakPath, ProducesDirectoryKeys)
{
    // Each row pairs a spelling with its key. A leading dot goes away when written with a
    // backslash but stays when written with a slash. A ".." removes the folder before it, is kept
    // when it leads the path, and is dropped when it climbs above a folder already removed:
    // A\..\..\B gives B. Only ASCII letters are raised, so byte 0xe9 stays. The current folder is
    // cut off only at a folder boundary, hence the row with "x" glued to its name, and a part of
    // 600 characters comes through whole.
    const struct {
        std::string in, out;
    } cases[] = {
        {"properties/localized/Common.xml", "PROPERTIES\\LOCALIZED\\COMMON.XML"},
        {"properties\\localized\\common.xml", "PROPERTIES\\LOCALIZED\\COMMON.XML"},
        {".\\PROPERTIES\\LOCALIZED\\COMMON.XML", "PROPERTIES\\LOCALIZED\\COMMON.XML"},
        {"./properties/localized/Common.xml", ".\\PROPERTIES\\LOCALIZED\\COMMON.XML"},
        {"A\\B\\..\\C", "A\\C"},
        {"A//B", "A\\B"},
        {"A\\/\\B", "A\\B"},
        {"..\\X", "..\\X"},
        {"A\\..\\B", "B"},
        {"\\A\\..\\B", "\\B"},
        {"A\\..\\..\\B", "B"},
        {"../Resources/Game.pak", "..\\RESOURCES\\GAME.PAK"},
        {"a.b.c", "A.B.C"},
        {"caf\xe9", "CAF\xe9"},
        {"", ""},
        {CurrentFolder() + "/data/File.txt", "DATA\\FILE.TXT"},
        {CurrentFolder() + "x/File.txt", NormalizePakPath(CurrentFolder() + "x") + "\\FILE.TXT"},
        {"/elsewhere/f", "\\ELSEWHERE\\F"},
        {std::string(600, 'a') + "/b", std::string(600, 'A') + "\\B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePakPath(c.in), c.out) << c.in;
}

// Reads the same entries under several spellings, which all work because the name asked for is
// normalized in the same way as the names mounted.
TEST(PakArchive, MountsAndReadsEntriesUnderAnySpelling)
{
    TempFolder tmp;
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "Game.pak", kGameEntries), ""));

    EXPECT_EQ(Slurp(pak, "properties/localized/Common.xml"), "<Workbook/>");
    EXPECT_EQ(Slurp(pak, "properties\\localized\\common.xml"), "<Workbook/>");
    EXPECT_EQ(Slurp(pak, ".\\PROPERTIES\\LOCALIZED\\COMMON.XML"), "<Workbook/>");
    // The key keeps its ".\" in front and so matches no entry. The name is then tried on disk,
    // where the file does not exist.
    EXPECT_EQ(Slurp(pak, "./properties/localized/Common.xml"), "<null>"); // a real file
    EXPECT_EQ(Slurp(pak, "Empty.txt"), "");
    EXPECT_EQ(Slurp(pak, "IMAGES/ARROW.png"), "later"); // the later duplicate wins
    EXPECT_EQ(Slurp(pak, "missing.txt"), "<null>");
    // The archive file itself is listed, and reads descrambled.
    std::string image;
    BuildPakImage(kGameEntries, image);
    // BuildPakImage gives the plain image of the same entries, so equality shows both that the
    // archive is registered under its own path and that reading it yields plain bytes.
    EXPECT_EQ(Slurp(pak, tmp.Path("Game.pak")), image);
}

TEST(PakArchive, PrefixAndLaterMountsOverride)
{
    TempFolder tmp;
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "a.pak", {{"x.txt", "first"}, {"y.txt", "y"}}), ""));
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "b.pak", {{"x.txt", "second"}}), ""));
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "c.pak", {{"x.txt", "prefixed"}}), "Sub\\"));
    tmp.Write("folder/y.txt", "from folder");
    ASSERT_TRUE(pak.MountFolder(tmp.Path("folder"), ""));

    EXPECT_EQ(Slurp(pak, "x.txt"), "second");
    EXPECT_EQ(Slurp(pak, "SUB/X.TXT"), "prefixed");
    EXPECT_EQ(Slurp(pak, "y.txt"), "from folder");
}

// A header that is not this format's refuses the archive; an archive cut short mounts the
// entries whose data lie inside the file.
TEST(PakArchive, DamagedArchivesMountWhatLiesInside)
{
    const std::vector<PakWriterEntry> entries = {{"a.txt", "alpha"}, {"b.txt", "beta"}};
    std::string good;
    ASSERT_TRUE(BuildPakImage(entries, good));
    // Takes the first byte with the flag's value as the end of the directory. This holds only
    // while no earlier byte of the header or the records has that value, so keep it in mind when
    // changing the entries.
    const std::size_t endByte = good.find(static_cast<char>(kPakEndFlag));

    // The cuts follow the image layout. Magic is bytes 0 to 3, version 4 to 7, and the size of
    // a.txt lies at 15 to 18, where the patch writes 0x7fffffff, low byte first. That pushes a.txt
    // past the file's end and b.txt, whose data come after it, along with it. The data are the
    // final nine bytes, "alphabeta": one byte less leaves "bet" and four less leave nothing of
    // b.txt, so in both cases only a.txt is kept.
    const struct {
        const char* what;
        std::string image;
        bool mounts;
        const char* a;
        const char* b;
    } cases[] = {
        {"empty file", "", false, "<null>", "<null>"},
        {"cut magic", good.substr(0, 3), false, "<null>", "<null>"},
        {"wrong magic", "XXXX" + good.substr(4), false, "<null>", "<null>"},
        {"version 1", good.substr(0, 4) + std::string("\x01\0\0\0", 4) + good.substr(8), false,
         "<null>", "<null>"},
        {"cut inside the first record", good.substr(0, 20), true, "<null>", "<null>"},
        {"no end byte, data missing", good.substr(0, endByte), true, "<null>", "<null>"},
        {"cut data", good.substr(0, good.size() - 1), true, "alpha", "<null>"},
        {"cut at the second entry", good.substr(0, good.size() - 4), true, "alpha", "<null>"},
        {"size beyond the file",
         good.substr(0, 15) + std::string("\xff\xff\xff\x7f", 4) + good.substr(19), true, "<null>",
         "<null>"},
        {"trailing bytes", good + "tail", true, "alpha", "beta"},
    };
    // A fresh folder and interface for each case, so no entry of an earlier mount can answer for
    // one that should be absent.
    for (const auto& c : cases) {
        TempFolder tmp;
        PakInterface pak;
        EXPECT_EQ(pak.MountArchive(WritePakImage(tmp, "bad.pak", c.image), ""), c.mounts) << c.what;
        EXPECT_EQ(Slurp(pak, "a.txt"), c.a) << c.what;
        EXPECT_EQ(Slurp(pak, "b.txt"), c.b) << c.what;
    }

    TempFolder tmp;
    PakInterface pak;
    EXPECT_FALSE(pak.MountArchive(tmp.Path("none.pak"), ""));
    EXPECT_FALSE(pak.MountArchive(tmp.Path(), "")); // a folder is no archive
}

// A directory of many entries is read in runs with the large-read stop check between them: a
// program that is ending does not wait for the rest, and is told the mount did not finish.
TEST(PakArchive, AMountStopsBetweenEntriesWhenTheProgramIsEnding)
{
    TempFolder tmp;
    std::vector<PakWriterEntry> entries;
    // The count must be large enough for the directory to be handled in several runs; with few
    // entries the check would not be asked as often as the cases below expect. The last name,
    // e9999.txt, tells whether registration reached the end.
    for (int i = 0; i < 10000; ++i)
        entries.push_back({"e" + std::to_string(i) + ".txt", "x"});
    const std::string path = WritePak(tmp, "Game.pak", entries);

    // Asked twice while the directory is read, then twice while its entries are registered.
    const struct {
        int stopAtAsk;  // 0: never
        bool mounted;
        const char* lastEntry;
    } cases[] = {{0, true, "x"}, {1, false, "<null>"}, {2, false, "<null>"}, {3, false, "<null>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopAtAsk);
        int asked = 0;
        const int owner = 0;
        // The check says stop on one ask only, the one whose number equals stopAtAsk. Counting
        // starts at 1, so 0 never matches. The address of owner is the token that pairs this call
        // with the clearing one. The lambda refers to locals of this round and must be removed
        // before they go out of scope.
        SetLargeReadStopCheck([&] { return ++asked == c.stopAtAsk; }, &owner);
        PakInterface pak;
        EXPECT_EQ(pak.MountArchive(path, ""), c.mounted);
        // Cleared before the lookup, so opening and reading the entry can neither be stopped nor
        // add to the count tested below.
        ClearLargeReadStopCheck(&owner);
        EXPECT_EQ(Slurp(pak, "e9999.txt"), c.lastEntry);
        // After a stop the count must equal the ask that stopped it, which shows that the mount
        // gave up at once and did not ask again. In the full run it must have asked more than
        // once, or the check would not really lie between runs.
        if (c.stopAtAsk)
            EXPECT_EQ(asked, c.stopAtAsk);
        else
            EXPECT_GT(asked, 1);
    }
}

TEST(PakArchive, DirectoryWithoutEndByteKeepsItsEmptyEntries)
{
    std::string image;
    ASSERT_TRUE(BuildPakImage({{"a.txt", ""}, {"b.txt", ""}}, image));
    // With two empty entries there are no data after the directory, so the last byte of the image
    // is the end byte. Without it the file stops right after a complete record, which must count
    // as the end of the directory. Both entries need zero bytes, so they still lie inside the
    // file.
    image.pop_back(); // the end byte
    TempFolder tmp;
    PakInterface pak;
    EXPECT_TRUE(pak.MountArchive(WritePakImage(tmp, "open.pak", image), ""));
    EXPECT_EQ(Slurp(pak, "b.txt"), "");
}

// The same operations give the same results on an archive entry and on a real file.
TEST(PakFile, ArchiveEntriesAndRealFilesBehaveAlike)
{
    // 734 bytes in all: 28 of short lines with both kinds of line end, 700 letters, then
    // "\r\nlast". The offsets used in the transcript depend on these lengths.
    std::string content = "first line\r\nsecond\n\r\nthird\r\n";
    for (int i = 0; i < 700; ++i)
        content += static_cast<char>('a' + i % 26);
    content += "\r\nlast";

    TempFolder tmp;
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "g.pak", {{"arc.txt", content}}), ""));
    tmp.Write("folder/real.txt", content);
    ASSERT_TRUE(pak.MountFolder(tmp.Path("folder"), ""));

    // Runs one fixed script of calls and writes every result into a string, so that two files can
    // be compared in one step. Results join in call order, and each step starts where the one
    // before left the position unless it seeks first.
    auto transcript = [&](const char* name) {
        std::string log;
        PakFile* f = pak.FOpen(name, "rb");
        if (!f)
            return std::string("<null>");
        auto note = [&](const std::string& s) { log += s + "|"; };
        const int seekResult = pak.FSeek(f, 0, SEEK_END);
        note("seek end " + std::to_string(seekResult) + " tell " + std::to_string(pak.FTell(f)));
        pak.FSeek(f, -4, SEEK_END);
        // One more than needed and zero-filled: asking for 8 bytes when 4 remain must return 4,
        // and the zeros after them end the string.
        char tail[8] = {};
        const std::size_t tailRead = pak.FRead(tail, 1, 8, f);
        note("tail " + std::to_string(tailRead) + " " + tail);
        note("eof " + std::to_string(pak.FEof(f) != 0));
        pak.FSeek(f, 0, SEEK_SET);
        char line[64];
        for (int i = 0; i < 4 && pak.FGetS(line, sizeof line, f); ++i)
            note(std::string("line ") + line);
        pak.FSeek(f, 0, SEEK_SET);
        note("short line " + std::string(pak.FGetS(line, 4, f)));
        note("tell " + std::to_string(pak.FTell(f)));
        // Offset 10 is the CR of the first line end, so these two calls record how single
        // characters are read across a CR LF pair.
        pak.FSeek(f, 10, SEEK_SET);
        const int c1 = pak.FGetC(f);
        const int c2 = pak.FGetC(f);
        note("getc " + std::to_string(c1) + " " + std::to_string(c2));
        note("tell " + std::to_string(pak.FTell(f)));
        pak.FSeek(f, 5, SEEK_CUR);
        const int c = pak.FGetC(f);
        note("getc " + std::to_string(c));
        const int pushed = pak.UnGetC(c, f);
        note("unget " + std::to_string(pushed) + " " + std::to_string(pak.FGetC(f)));
        // From 700 there are 34 bytes left. Four words take 16 and leave the position at 716. The
        // next read asks for 16 words but finds 18 bytes, so it counts 4 whole words and uses up
        // the odd 2 bytes as well, ending at 734.
        pak.FSeek(f, 700, SEEK_SET);
        std::uint32_t words[16] = {};
        const std::size_t wordsRead = pak.FRead(words, 4, 4, f);
        note("words " + std::to_string(wordsRead) + " " + std::to_string(words[0]));
        note("tell " + std::to_string(pak.FTell(f)));
        note("rest " + std::to_string(pak.FRead(words, 4, 16, f)));
        note("tell " + std::to_string(pak.FTell(f)));
        note("getc at end " + std::to_string(pak.FGetC(f)));
        note("line at end " + std::string(pak.FGetS(line, sizeof line, f) ? "text" : "null"));
        pak.FClose(f);
        return log;
    };
    const std::string archive = transcript("ARC.TXT");
    EXPECT_EQ(archive, transcript("real.txt"));
    // Equal transcripts alone would also pass if both names failed to open or both were wrong in
    // the same way, so a few results are checked against known values. The lines show that a CR
    // before the LF is dropped.
    EXPECT_NE(archive.find("seek end 0 tell " + std::to_string(content.size())), std::string::npos)
        << archive;
    EXPECT_NE(archive.find("tail 4 last"), std::string::npos);
    EXPECT_NE(archive.find("line first line\n|line second\n|line \n|line third\n|"),
              std::string::npos)
        << archive;
}

TEST(PakFile, ArchiveSeeksStayInsideTheEntry)
{
    TempFolder tmp;
    PakInterface pak;
    const std::string path = WritePak(tmp, "g.pak", {{"a", "0123456789abcdef"}, {"b", "XYZ"}});
    ASSERT_TRUE(pak.MountArchive(path, ""));
    PakFile* f = pak.FOpen("a", "rb");
    ASSERT_NE(f, nullptr);
    // The rows run on one open file, and a SEEK_CUR row starts where the row before it ended, so
    // their order matters. From 3, a step of -7 stops at 0, and 40 more stops at 16. LONG_MAX is
    // added from position 8, where a plain sum would overflow. The last row must leave the
    // position at 16 for the check after the loop.
    const struct {
        long offset;
        int origin;
        long expected;
    } cases[] = {
        {0, SEEK_END, 16}, {-10, SEEK_END, 6}, {-5, SEEK_SET, 0}, {21, SEEK_SET, 16},
        {3, SEEK_SET, 3},  {-7, SEEK_CUR, 0},  {40, SEEK_CUR, 16}, {5, SEEK_END, 16},
        // Offsets at the ends of the range clamp without overflowing.
        {LONG_MAX, SEEK_END, 16}, {LONG_MIN, SEEK_END, 0}, {LONG_MAX, SEEK_SET, 16},
        {LONG_MIN, SEEK_SET, 0}, {8, SEEK_SET, 8}, {LONG_MAX, SEEK_CUR, 16},
        {LONG_MIN, SEEK_CUR, 0}, {LONG_MAX - 1, SEEK_CUR, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pak.FSeek(f, c.offset, c.origin), 0);
        EXPECT_EQ(pak.FTell(f), c.expected) << c.offset << " from " << c.origin;
    }
    // An unknown origin is refused and must leave the position alone.
    EXPECT_EQ(pak.FSeek(f, 2, 7), -1);
    EXPECT_EQ(pak.FTell(f), 16);
    // Three bytes left for an element of four: they are consumed but not counted.
    pak.FSeek(f, 13, SEEK_SET);
    char four[4];
    EXPECT_EQ(pak.FRead(four, 4, 1, f), 0u);
    EXPECT_EQ(pak.FTell(f), 16);
    EXPECT_NE(pak.FEof(f), 0);
    // A zero element size must return 0; the count cannot be worked out by dividing by the size.
    EXPECT_EQ(pak.FRead(four, 0, 4, f), 0u);
    // Nothing of the next entry leaks into this one.
    pak.FSeek(f, 12, SEEK_SET);
    // The entry "b" follows in the same archive, so a read bounded by the archive rather than by
    // the entry would go on into "XYZ".
    EXPECT_EQ(ReadAll(pak, f), "cdef");
    EXPECT_EQ(pak.FGetC(f), -1);
    EXPECT_EQ(PakFWrite("x", 1, 1, f), 0u);
    pak.FClose(f);
}

TEST(PakFile, OpeningRules)
{
    TempFolder tmp;
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "g.pak", {{"w.txt", "archived"}}), ""));
    const std::string folderFile = tmp.Write("folder/gone.txt", "soon gone");
    ASSERT_TRUE(pak.MountFolder(tmp.Path("folder") + "\\", ""));

    // Only the read modes look in the directory.
    EXPECT_EQ(Slurp(pak, "w.txt"), "archived");
    for (const char* mode : {"r", "RB", "rt"}) {
        PakFile* f = pak.FOpen("w.txt", mode);
        ASSERT_NE(f, nullptr) << mode;
        pak.FClose(f);
    }
    const std::string cwd = CurrentFolder();
    // Writing bypasses the mounted entries and creates a real file relative to the working
    // directory, so the test moves into its own folder first and goes back before using the
    // interface again.
    ASSERT_EQ(::chdir(tmp.Path().c_str()), 0);
    PakFile* w = pak.FOpen("w.txt", "wb");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(PakFWrite("real", 1, 4, w), 4u);
    pak.FClose(w);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    // The full path has no entry and reaches the file just written, while the entry w.txt is still
    // the archived one.
    EXPECT_EQ(Slurp(pak, tmp.Path("w.txt")), "real");

    // A folder entry whose file is gone does not open, under any name.
    std::filesystem::remove(folderFile);
    EXPECT_EQ(pak.FOpen("gone.txt", "rb"), nullptr);

    // Names the directory does not know open the real file, backslashes and all.
    tmp.Write("sub/dir/real.txt", "on disk");
    std::string backslashed = tmp.Path("sub\\dir\\real.txt");
    EXPECT_EQ(Slurp(pak, backslashed), "on disk");
    EXPECT_EQ(Slurp(pak, tmp.Path("sub/dir/none.txt")), "<null>");
}

TEST(PakFolder, MountsTheTreeAndSkipsDotFolders)
{
    TempFolder tmp;
    tmp.Write("data/Properties/Local/Strings.XML", "strings");
    tmp.Write("data/Top.txt", "top");
    tmp.Write("data/.svn/entries", "hidden");
    tmp.Write("data/.cache/deep/file.txt", "hidden");
    tmp.Write("empty/.keep/x", "");
    PakInterface pak;
    EXPECT_TRUE(pak.MountFolder(tmp.Path("data"), "Pre\\"));
    EXPECT_EQ(Slurp(pak, "pre/properties/local/strings.xml"), "strings");
    EXPECT_EQ(Slurp(pak, "PRE\\TOP.TXT"), "top");
    EXPECT_EQ(Slurp(pak, "pre/.svn/entries"), "<null>");
    EXPECT_EQ(Slurp(pak, "pre/.cache/deep/file.txt"), "<null>");
    // The only file lies in a dot folder, so nothing is registered, and a mount that registers
    // nothing reports failure just as a missing folder or an empty name does.
    EXPECT_FALSE(pak.MountFolder(tmp.Path("empty"), ""));
    EXPECT_FALSE(pak.MountFolder(tmp.Path("missing"), ""));
    EXPECT_FALSE(pak.MountFolder("", ""));
}

// Links to folders above or beside make no loop: each folder is scanned once.
TEST(PakFolder, LinksMakeNoLoops)
{
    TempFolder tmp;
    tmp.Write("data/Top.txt", "top");
    tmp.Write("data/sub/Deep.txt", "deep");
    // Relative targets are resolved from the folder that holds the link, data/sub. So "up" and
    // "root" both lead to data, and "self" leads back to sub, one link by relative path and one by
    // absolute path for the same folder.
    std::filesystem::create_directory_symlink("..", tmp.Path("data/sub/up"));
    std::filesystem::create_directory_symlink(tmp.Path("data"), tmp.Path("data/sub/root"));
    std::filesystem::create_directory_symlink("../sub", tmp.Path("data/sub/self"));
    PakInterface pak;
    ASSERT_TRUE(pak.MountFolder(tmp.Path("data"), ""));
    EXPECT_EQ(Slurp(pak, "top.txt"), "top");
    EXPECT_EQ(Slurp(pak, "sub/deep.txt"), "deep");
    EXPECT_EQ(Slurp(pak, "sub/up/top.txt"), "<null>");
    // Two files are counted, Top.txt and Deep.txt. A folder reached again through a link would add
    // its files to the count a second time.
    EXPECT_EQ(pak.ScanFolder(tmp.Path("data") + "/", ""), 2);
}

// A folder is no file: it never opens for reading, under its own name or as a mounted entry.
TEST(PakFile, FoldersNeverOpenAsFiles)
{
    TempFolder tmp;
    tmp.Write("data/later/x.txt", "x");
    tmp.Write("data/name.txt", "file for now");
    PakInterface pak;
    ASSERT_TRUE(pak.MountFolder(tmp.Path("data"), ""));
    // The entry was registered while name.txt was a file and still points to that path, so the
    // type has to be tested at opening time, not just while scanning. On Linux fopen can open a
    // folder for reading and fail only at the first read, so a successful fopen proves nothing.
    std::filesystem::remove(tmp.Path("data/name.txt"));
    std::filesystem::create_directory(tmp.Path("data/name.txt"));

    EXPECT_EQ(pak.FOpen(tmp.Path("data").c_str(), "rb"), nullptr);
    EXPECT_EQ(pak.FOpen("name.txt", "rb"), nullptr);
    EXPECT_EQ(pak.FOpen(tmp.Path("data/later").c_str(), "r"), nullptr);
    ipakstream stream;
    EXPECT_FALSE(stream.Open(tmp.Path("data")));
    EXPECT_EQ(OpenDataStream(tmp.Path("data")), nullptr);
}

// An end-relative seek is end + offset (as fseek) on an archive entry, a real file and the
// UTF reader's copy alike.
TEST(PakFile, EndRelativeSeeksFollowOneRule)
{
    const std::string bytes = "0123456789";
    TempFolder tmp;
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "g.pak", {{"arc.txt", bytes}}), ""));
    const std::string real = tmp.Write("real.txt", bytes);
    // The first name is found as an archive entry, the second, a full path with no entry, on disk.
    // In both, -3 from the end of 10 bytes gives 7, where the digit is also '7'. Taking the offset
    // away from the end instead would give 13.
    for (const std::string& name : {std::string("arc.txt"), real}) {
        PakFile* f = pak.FOpen(name.c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(pak.FSeek(f, -3, SEEK_END), 0);
        EXPECT_EQ(pak.FTell(f), 7) << name;
        EXPECT_EQ(pak.FGetC(f), '7') << name;
        EXPECT_EQ(pak.FSeek(f, 0, SEEK_END), 0);
        EXPECT_EQ(pak.FTell(f), 10) << name;
        pak.FClose(f);
    }

    MemoryStream stream(bytes);
    UTFReader direct;
    direct.Open(stream, UTF_ENCODING_8BIT);
    EXPECT_EQ(direct.Seek(-3, SEEK_END), 0);
    char c = 0;
    EXPECT_EQ(direct.Read(&c, 1, 1), 1);
    EXPECT_EQ(c, '7');
    UTFReader copy;
    copy.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), UTF_ENCODING_8BIT);
    EXPECT_EQ(copy.Seek(-3, SEEK_END), 0);
    EXPECT_EQ(copy.GetPosition(), 7);
}

TEST(PakSearch, ListsArchiveEntriesThenRealFiles)
{
    TempFolder tmp;
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "g.pak", {{"properties\\b.xml", "bb"},
                                                         {"properties\\A.xml", "a"},
                                                         {"properties\\c.txt", "c"},
                                                         {"other\\d.xml", "d"}}),
                                 ""));
    tmp.Write("properties/real.xml", "12345");
    tmp.Write("properties/real.txt", "1");
    const std::string cwd = CurrentFolder();
    // The search pattern is relative, so its real files are looked up from the working directory,
    // which must be the temp folder for real.xml to be found.
    ASSERT_EQ(::chdir(tmp.Path().c_str()), 0);

    std::vector<std::string> names;
    std::vector<std::uint32_t> sizes;
    PakFindData data;
    PakSearch* search = pak.FindFirstFile("properties\\*.XML", &data);
    ASSERT_NE(search, nullptr);
    // FindFirstFile has already filled data with the first match, so the body runs before the
    // first FindNextFile.
    do {
        names.push_back(data.fileName);
        sizes.push_back(data.fileSizeLow);
        EXPECT_EQ(data.attributes, 0u);
    } while (pak.FindNextFile(search, &data));
    EXPECT_EQ(pak.FindClose(search), 1);
    EXPECT_EQ(pak.FindFirstFile("nothing\\*.xml", &data), nullptr);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);

    // Archive entries come in key order, not in the order written, and A.xml therefore precedes
    // b.xml. They keep their own case and lose the folder part. Real files follow. The .txt files
    // and the entry in the other folder do not match.
    EXPECT_EQ(names, (std::vector<std::string>{"A.xml", "b.xml", "real.xml"}));
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{1, 2, 5}));
}

TEST(PakArchive, ThreadsReadOneArchiveAtOnce)
{
    // Each entry is filled with its own letter and has its own length, from 100000 to 105439
    // bytes, so bytes or sizes taken from another entry show up in the comparison.
    std::vector<PakWriterEntry> entries;
    for (int i = 0; i < 8; ++i) {
        const std::size_t size = 100000 + static_cast<std::size_t>(i) * 777;
        entries.push_back({"e" + std::to_string(i), std::string(size, static_cast<char>('A' + i))});
    }
    TempFolder tmp;
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(WritePak(tmp, "g.pak", entries), ""));

    // Threads only count mismatches here; the one assertion on the total is made after they have
    // all been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Threads start one entry apart and move on by one each round, so they read
                // different entries side by side and come back to entries that others have read.
                // The interface is shared, but each thread has its own PakFile.
                const PakWriterEntry& e = entries[(t + round) % entries.size()];
                PakFile* f = pak.FOpen(e.name.c_str(), "rb");
                std::string got;
                char buf[333];
                while (std::size_t n = pak.FRead(buf, 1, sizeof buf, f))
                    got.append(buf, n);
                pak.FSeek(f, 17, SEEK_SET);
                const int c = pak.FGetC(f);
                pak.FClose(f);
                if (got != e.data || c != e.data[17])
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(PakApi, ForwardsToTheInstalledInterface)
{
    ASSERT_NE(GetPakInterface(), nullptr);
    TempFolder tmp;
    ASSERT_TRUE(GetPakInterface()->MountArchive(
        WritePak(tmp, "g.pak", {{"data.bin", "0123456789"}, {"text.txt", "a\r\nb"}}), "ApiTest\\"));

    PakFile* f = PakFOpen("apitest/data.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PakFSeek(f, -3, SEEK_END), 0);
    char buf[4] = {};
    EXPECT_EQ(PakFRead(buf, 1, 3, f), 3u);
    EXPECT_STREQ(buf, "789");
    // Reading exactly up to the end is enough to set this for an archive entry. C's feof, by
    // contrast, turns true only after a read has tried to go further.
    EXPECT_NE(PakFEof(f), 0);
    EXPECT_EQ(PakFClose(f), 0);

    f = PakFOpen("APITEST\\TEXT.TXT", "r");
    char line[8];
    ASSERT_NE(PakFGetS(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "a\n");
    EXPECT_EQ(PakFGetC(f), 'b');
    EXPECT_EQ(PakUnGetC('b', f), 'b');
    // The line took "a\r\n", so 'b' is at offset 3. Reading it moves to 4 and pushing it back
    // returns to 3.
    EXPECT_EQ(PakFTell(f), 3);
    PakFClose(f);

    PakFindData data;
    PakSearch* search = PakFindFirstFile("ApiTest\\*", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.fileName, "data.bin");
    EXPECT_TRUE(PakFindNextFile(search, &data));
    EXPECT_EQ(data.fileName, "text.txt");
    EXPECT_EQ(PakFindClose(search), 1);
}

TEST(PakStream, HoldsTheWholeFile)
{
    ASSERT_NE(GetPakInterface(), nullptr);
    TempFolder tmp;
    ASSERT_TRUE(GetPakInterface()->MountArchive(
        WritePak(tmp, "g.pak", {{"ps.xml", "<thePSinfo a=\"1\"/>\nline two"}}), "StreamTest\\"));

    ipakstream buffer;
    EXPECT_FALSE(buffer.Open("StreamTest/missing.xml"));
    ASSERT_TRUE(buffer.Open("streamtest/ps.xml"));
    std::istream in(&buffer);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "<thePSinfo a=\"1\"/>");
    EXPECT_EQ(second, "line two");
    EXPECT_TRUE(in.eof());
    // The second getline ran into the end and set eofbit. Clearing the state first makes sure that
    // the failure below comes from the seek itself.
    in.clear();
    EXPECT_FALSE(in.seekg(0)); // seeking is not supported

    PakFile* f = PakFOpen("streamtest/ps.xml", "rb");
    // The position is moved on purpose: the buffer built from an open file must still hold it from
    // the first byte, so the first word is "<thePSinfo" and not its tail. The caller keeps the
    // handle and closes it.
    PakFSeek(f, 5, SEEK_SET);
    ipakstream fromFile(f);
    std::istream in2(&fromFile);
    std::string word;
    in2 >> word;
    EXPECT_EQ(word, "<thePSinfo");
    PakFClose(f);
}

TEST(PakApi, WorksOnRealFilesWithoutAnInterface)
{
    TempFolder tmp;
    tmp.Write("dir/a.txt", "x\r\ny");
    tmp.Write("dir/b.dat", "12");
    PakInterfaceBase* const installed = gPakInterface;
    // With no interface installed the free functions must work on real files by themselves, with
    // the same handling of backslashes and line ends as before. The pointer is put back further
    // down so that other tests find the interface again.
    gPakInterface = nullptr;

    PakFile* f = PakFOpen((tmp.Path() + "\\dir\\a.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char line[8];
    ASSERT_NE(PakFGetS(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "x\n");
    EXPECT_EQ(PakFGetC(f), 'y');
    EXPECT_EQ(PakFGetC(f), -1);
    EXPECT_NE(PakFEof(f), 0);
    // The file is x, CR, LF, y, so one before the end is offset 3. The seek also has to make the
    // file readable again after the end was reached.
    EXPECT_EQ(PakFSeek(f, -1, SEEK_END), 0);
    EXPECT_EQ(PakFTell(f), 3);
    char c = 0;
    EXPECT_EQ(PakFRead(&c, 1, 1, f), 1u);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(PakFClose(f), 0);

    // A set, because the order in which a real folder lists its files is not fixed. Each item is
    // the name, a slash for folders, and the size; the folders "." and ".." are listed too, with
    // size 0.
    std::set<std::string> names;
    PakFindData data;
    PakSearch* search = PakFindFirstFile((tmp.Path("dir") + "/*.*").c_str(), &data);
    ASSERT_NE(search, nullptr);
    do {
        names.insert(data.fileName + (data.attributes & kPakFindFolder ? "/" : "") + ":" +
                     std::to_string(data.fileSizeLow));
    } while (PakFindNextFile(search, &data));
    EXPECT_EQ(PakFindClose(search), 1);
    gPakInterface = installed;

    EXPECT_EQ(names, (std::set<std::string>{"./:0", "../:0", "a.txt:4", "b.dat:2"}));
}

TEST(PakWriter, PacksAFolderTheWayMountingListsIt)
{
    TempFolder tmp;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Top.xml", "<top/>"},
        {"properties/localized/Common.xml", "<Workbook/>"},
        {"images/Arrow.png", std::string("\x89PNG\0\xff\r\n", 8)},
        {"images/empty.bin", ""},
    };
    for (const auto& [name, bytes] : files)
        tmp.Write("data/" + name, bytes);
    tmp.Write("data/.git/HEAD", "hidden");
    tmp.Write("data/images/.thumbs", "hidden");

    std::vector<PakWriterEntry> entries;
    std::string error;
    ASSERT_TRUE(CollectPakFolder(tmp.Path("data"), entries, &error)) << error;
    std::vector<std::string> names;
    for (const PakWriterEntry& e : entries) {
        names.push_back(e.name);
        // The bound is the start of 1970 counted in steps of 100 nanoseconds from 1601, the scale
        // of Windows file times. A time left at zero or stored as Unix seconds would fall below
        // it.
        EXPECT_GT(e.fileTime, 116444736000000000ull) << e.name; // after 1970
    }
    // Names are relative to the folder and use backslashes. The order matches plain byte order,
    // with 'T' (84) before 'i' (105), and both the dot folder and the dot file are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Top.xml", "images\\Arrow.png", "images\\empty.bin",
                                               "properties\\localized\\Common.xml"}));
    ASSERT_TRUE(WritePakArchive(tmp.Path("Game.pak"), entries, &error)) << error;

    PakInterface fromArchive;
    PakInterface fromFolder;
    ASSERT_TRUE(fromArchive.MountArchive(tmp.Path("Game.pak"), ""));
    ASSERT_TRUE(fromFolder.MountFolder(tmp.Path("data"), ""));
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(Slurp(fromArchive, name), bytes) << name;
        EXPECT_EQ(Slurp(fromFolder, name), bytes) << name;
    }
    EXPECT_EQ(Slurp(fromArchive, ".git/HEAD"), "<null>");

    EXPECT_FALSE(CollectPakFolder(tmp.Path("missing"), entries, &error));
    std::string image;
    // A name may have at most 255 bytes, the largest length that fits in one byte; 256 must be
    // refused, not cut.
    EXPECT_FALSE(BuildPakImage({{std::string(256, 'n'), "x"}}, image, &error));
    EXPECT_TRUE(BuildPakImage({{std::string(255, 'n'), "x"}}, image, &error));
}

// Damaged copies of an archive either mount or not; what mounts reads inside the file.
TEST(PakArchive, SurvivesDamagedArchives)
{
    std::string image;
    ASSERT_TRUE(BuildPakImage({{"a.txt", "alpha"}, {"dir\\b.bin", std::string(300, 'b')},
                               {"c", ""}, {"d.xml", "<d/>"}},
                              image));
    TempFolder tmp;
    unsigned seed = 11;
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    // Unsigned arithmetic wraps by definition, and the shift drops the low bits, which repeat
    // quickly in this kind of generator.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 300; ++round) {
        // Cuts 0 to 39 bytes from the end, then overwrites one to three bytes at offsets 8 to 67.
        // Magic and version stay intact, so that damage goes into the entry records. The image has
        // more than 300 bytes, so these offsets exist even after the longest cut.
        std::string damaged = image.substr(0, image.size() - next() % 40);
        for (int flips = 1 + next() % 3; flips > 0; --flips)
            damaged[8 + next() % 60] = static_cast<char>(next());
        PakInterface pak;
        if (!pak.MountArchive(WritePakImage(tmp, "d.pak", damaged), ""))
            continue;
        PakFindData data;
        PakSearch* search = pak.FindFirstFile("*", &data);
        std::size_t listed = 0;
        // The cap of 100 keeps the test from running forever should a damaged directory make the
        // search go on without end.
        while (search && listed < 100 && pak.FindNextFile(search, &data))
            ++listed;
        pak.FindClose(search);
        for (const char* name : {"a.txt", "dir\\b.bin", "c", "d.xml"}) {
            if (PakFile* f = pak.FOpen(name, "rb")) {
                // Damaged names may no longer open, which is fine. An entry that does open must
                // not yield more bytes than the whole file has, whatever its damaged size says.
                EXPECT_LE(ReadAll(pak, f).size(), damaged.size());
                pak.FClose(f);
            }
        }
    }
}
