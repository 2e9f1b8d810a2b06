/*
 * These tests fix the results of the path helpers, mostly through tables of an input and its
 * expected text, with SCOPED_TRACE naming the row that failed. Both '/' and '\\' count as
 * separators, and the tables record which of them each helper writes. Most helpers work on text
 * alone and need no such file on disk. The last tests do use the real system: a fixture moves the
 * process into a very deep folder, and another test looks up the running program.
 */
#include "framework/core/StringUtils.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace Brio {
namespace {

TEST(GetFileName, TakesTheTextAfterTheRightmostSeparator)
{
    struct Case { const char* path; bool withoutExtension; const char* name; };
    // The rightmost separator of either kind ends the folder part, so "a/b\\c.d.png" gives
    // "c.d.png". Dropping the extension cuts at the last dot only, leaving "c.d". For ".hidden"
    // that dot is the first character, so nothing remains.
    const Case cases[] = {
        {"a/b\\c.d.png", true, "c.d"},
        {"a/b\\c.d.png", false, "c.d.png"},
        {"a\\b/c.png", false, "c.png"},
        {"file.txt", true, "file"},
        {"noext", true, "noext"},
        {"dir.x/file", true, "file"},   // a '.' left of the separator is no extension
        {"dir/", false, ""},
        {".hidden", true, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileName(c.path, c.withoutExtension), c.name);
    }
}

TEST(GetFileDir, TakesTheTextBeforeTheRightmostSeparator)
{
    struct Case { const char* path; const char* dir; const char* dirWithSeparator; };
    // The separator that is kept is the one found in the path, not a fixed kind. "/x" has an empty
    // folder part, and only the form with the separator still shows that it was at the root.
    const Case cases[] = {
        {"a/b\\c.png", "a/b", "a/b\\"},
        {"a\\b/c.png", "a\\b", "a\\b/"},
        {"/x", "", "/"},
        {"c.png", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileDir(c.path, false), c.dir);
        EXPECT_EQ(GetFileDir(c.path, true), c.dirWithSeparator);
    }
}

TEST(Extensions, AreTakenFromTheLastDot)
{
    struct Case { const char* path; const char* extension; const char* removed; };
    // These two helpers look for the last dot without regard to separators, unlike GetFileName. So
    // "dir.x/file" has the extension "x/file" and is cut to "dir". With no dot at all, the whole
    // text comes back from both.
    const Case cases[] = {
        {"a/b.png", "png", "a/b"},
        {"a.tar.gz", "gz", "a.tar"},
        {"readme", "readme", "readme"},
        {"a.", "", "a"},
        {".png", "png", ".png"},      // a leading dot stays
        {"a..png", "png", "a..png"},  // a dot after a dot stays
        {"../x", "/x", "../x"},
        {"dir.x/file", "x/file", "dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
        EXPECT_EQ(RemoveExtension(c.path), c.removed);
    }
}

TEST(TrailingSlash, IsAddedOrRemovedOnce)
{
    struct Case { const char* path; const char* removed; const char* addedSlash; const char* addedBackslash; };
    // Either separator at the end counts as present, so nothing is added to "a/b/" even when a
    // backslash is asked for. Removal takes one character, turning "a//" into "a/". Empty text
    // stays empty, since adding a slash would turn it into the root.
    const Case cases[] = {
        {"a/b", "a/b", "a/b/", "a/b\\"},
        {"a/b/", "a/b", "a/b/", "a/b/"},
        {"a\\b\\", "a\\b", "a\\b\\", "a\\b\\"},
        {"a//", "a/", "a//", "a//"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RemoveTrailingSlash(c.path), c.removed);
        EXPECT_EQ(AddTrailingSlash(c.path, false), c.addedSlash);
        EXPECT_EQ(AddTrailingSlash(c.path, true), c.addedBackslash);
    }
}

TEST(NormalizePath, ResolvesDotPartsAndJoinsWithBackslashes)
{
    struct Case { const char* path; const char* normalized; };
    // A path is rewritten only if "./" or ".\\" occurs somewhere in it. Then empty and "." parts
    // are dropped, and each ".." cancels the part before it. In "a/b/../../../x" two of them
    // cancel b and a, and the third has nothing left to cancel, so "..\\x" remains. Dropping empty
    // parts also loses a leading slash, as "/a/./b" shows.
    const Case cases[] = {
        {"data/./img/../a.png", "data\\a.png"},
        {"../../x", "..\\..\\x"},
        {"a/b/..", "a/b/.."},             // neither "./" nor ".\": untouched
        {"a/b/c.png", "a/b/c.png"},
        {"./a//b/", "a\\b"},
        {"/a/./b", "a\\b"},
        {"a/./../b", "b"},                // the part after a removed "." is looked at too
        {"a/b/../../../x", "..\\x"},
        {"C:\\game\\.\\x", "C:\\game\\x"},
        {"./.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // NormalizePath changes its argument in place, so it needs a string of its own.
        std::string path = c.path;
        NormalizePath(path);
        EXPECT_EQ(path, c.normalized);
    }
}

TEST(ResolveRelativePath, ResolvesLeadingDotPartsAgainstTheBase)
{
    struct Case { const char* path; const char* base; const char* resolved; };
    // The style of the base decides the output: a drive letter gives backslashes, and other bases
    // keep '/'. Each leading ".." removes one folder from the base. Against "fonts", "../../x"
    // uses up fonts with the first ".." and keeps the second, giving "../x". A base of ".." has no
    // name to remove, so the parts add up to "../../x". An absolute base stops at its root
    // instead.
    const Case cases[] = {
        // Drive-letter bases.
        {"../b.png", "C:\\game\\fonts\\", "C:\\game\\b.png"},
        {"D:\\x.png", "C:\\game", "D:\\x.png"},
        {"/x.png", "C:\\game", "C:\\x.png"},
        {"b.png", "C:\\game", "C:\\game\\b.png"},
        {"a/b.png", "C:\\game", "C:\\game\\a\\b.png"},
        {"./a/../b.png", "C:\\game", "C:\\game\\a\\..\\b.png"}, // only leading parts
        {"..\\x", "C:\\", "C:\\x"},                               // the root has no parent
        // POSIX bases.
        {"../b.png", "/home/u/game/fonts", "/home/u/game/b.png"},
        {"./../b.png", "/home/u/game/fonts/", "/home/u/game/b.png"},
        {"/abs/x.png", "/home/u", "/abs/x.png"},
        {"../../../../x", "/a", "/x"},
        {"img/x.png", "/a", "/a/img/x.png"},
        // Relative and empty bases.
        {"../x", "fonts", "x"},
        {"../../x", "fonts", "../x"},
        {"../x", "..", "../../x"},
        {"x.png", "", "x.png"},
        {"a\\b.png", "", "a\\b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " against " + c.base);
        EXPECT_EQ(ResolveRelativePath(c.path, c.base), c.resolved);
    }
}

TEST(GetRelativePath, WritesTargetRelativeToBase)
{
    struct Case { const char* base; const char* target; const char* relative; };
    // The common prefix is found ignoring case, and each folder left in the base adds one "..".
    // From "C:\\game\\fonts\\" to "C:\\game\\data\\x" only fonts is left, which gives
    // ".\\..\\data\\x". The target's own separators are kept, hence ".\\img/a.png". An empty
    // result means there is no relative form, as with different drives or an empty argument.
    const Case cases[] = {
        {"C:\\game", "C:\\game\\data\\x.psi", ".\\data\\x.psi"},
        {"C:\\game\\", "C:\\game\\data\\x.psi", ".\\data\\x.psi"},
        {"c:\\GAME", "C:\\game\\x", ".\\x"},
        {"C:\\game\\fonts\\", "C:\\game\\data\\x", ".\\..\\data\\x"},
        {"C:\\a\\\\b\\", "C:\\a\\x", ".\\..\\x"},   // a doubled separator counts once
        {"/home/u/game", "/home/u/game/img/a.png", ".\\img/a.png"},
        {"D:\\a", "C:\\a", ""},
        {"C:\\game", "C:\\game", ".\\game"},      // equal texts: no read past their ends
        {"abc", "abd", ".\\abd"},                 // no separator in the common prefix
        {"", "x", ""},
        {"x", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " from " + c.base);
        EXPECT_EQ(GetRelativePath(c.base, c.target), c.relative);
    }
}

// Runs a body inside a fresh folder whose absolute path is longer than any fixed buffer,
// and returns to the previous folder afterwards.
class DeepFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous folder is saved before anything can fail, because TearDown runs even when
        // an assertion here stops SetUp.
        mPrevious = GetWorkingFolder();
        ASSERT_FALSE(mPrevious.empty());
        ASSERT_FALSE(mRoot.Path().empty());
        mDeep = mRoot.Path();
        // mkdir creates only the last part of a path, so the levels are made one at a time. The
        // twelve names add 398 characters to the root's path.
        for (int i = 0; i < 12; ++i) {
            mDeep += "/folder_with_a_rather_long_name_" + std::to_string(i);
            ASSERT_EQ(mkdir(mDeep.c_str(), 0700), 0) << mDeep;
        }
        ASSERT_GT(mDeep.size(), 400u);
        ASSERT_EQ(chdir(mDeep.c_str()), 0);
    }

    // The process leaves the deep folder here, before the fixture's members, mRoot among them, are
    // destroyed. Later tests would otherwise start in the wrong working folder.
    void TearDown() override { ASSERT_EQ(chdir(mPrevious.c_str()), 0); }

    std::string mPrevious;
    BrioTest::TempFolder mRoot;
    std::string mDeep;
};

TEST_F(DeepFolder, WorkingFolderOfAnyLength)
{
    EXPECT_EQ(GetWorkingFolder(), mDeep);
    // The ".." takes away the deepest folder, which leaves what GetFileDir returns for mDeep,
    // separator included.
    EXPECT_EQ(ResolveAgainstCurrentDir("../x.png"), GetFileDir(mDeep, true) + "x.png");
}

TEST(GetExeFolder, IsTheFolderOfTheRunningProgram)
{
    const std::string folder = GetExeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_NE(folder.back(), '/');
    struct stat info {};
    // The folder is checked by finding the program's own file in it. program_invocation_short_name
    // is glibc's name for the program without its folder.
    ASSERT_EQ(stat((folder + "/" + program_invocation_short_name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

} // namespace
} // namespace Brio
