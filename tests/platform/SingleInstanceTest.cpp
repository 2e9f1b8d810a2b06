/*
 * Claims instances by folder and product name, and checks which start is the first and whether a
 * later one can reach it. Acquire tells First from Running; a later start then sends a number with
 * NotifyRunning, which the first takes out with PollNote. The claim rests on a lock file in the
 * folder and on a socket, so several tests spoil the folder or the lock file and expect the socket
 * to keep the instance alone. Claims last as long as their objects, which is why scopes matter
 * here.
 */
#include "platform/SingleInstance.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

using Claim = platform::SingleInstance::Claim;

TEST(SingleInstance, ALaterStartFindsTheFirstAndReachesIt)
{
    const BrioTest::TempFolder tmp;
    const std::string folder = tmp.Path();
    ASSERT_FALSE(folder.empty());
    {
        platform::SingleInstance first(folder, "NotifyGame");
        ASSERT_EQ(first.Acquire(), Claim::First);
        EXPECT_EQ(first.Problems(), "");
        // Starts at 7 so that the note 0 received below is seen to be written, not just left over.
        std::uint32_t note = 7;
        EXPECT_FALSE(first.PollNote(note)) << "nobody has called yet";

        platform::SingleInstance second(folder, "NotifyGame");
        EXPECT_EQ(second.Acquire(), Claim::Running);
        EXPECT_TRUE(second.NotifyRunning(0));
        ASSERT_TRUE(first.PollNote(note));
        EXPECT_EQ(note, 0u);
        // A note is taken out by the poll that returns it, so one call is not reported twice.
        EXPECT_FALSE(first.PollNote(note));

        platform::SingleInstance other(folder, "NotifyOtherGame");
        EXPECT_EQ(other.Acquire(), Claim::First) << "another product name is another instance";
        platform::SingleInstance elsewhere(tmp.Path("elsewhere"), "NotifyGame");
        // The folder has to exist only by the time of Acquire, not when the object is built.
        std::filesystem::create_directory(tmp.Path("elsewhere"));
        EXPECT_EQ(elsewhere.Acquire(), Claim::First) << "another folder is another instance";
    }
    // The block above has destroyed the earlier instances, so the same folder and name are free to
    // claim.
    platform::SingleInstance again(folder, "NotifyGame");
    EXPECT_EQ(again.Acquire(), Claim::First) << "the lock goes with the instance that held it";
}

TEST(SingleInstance, NoRunningInstanceMeansNobodyToNotify)
{
    const BrioTest::TempFolder tmp;
    platform::SingleInstance lone(tmp.Path(), "NotifyGame");
    // Nothing has claimed this folder and name, not even this object, so there is no one to
    // receive the note.
    EXPECT_FALSE(lone.NotifyRunning(0));
}

TEST(SingleInstance, AnyFolderLengthAndAnyPathToTheFolderReachTheSameInstance)
{
    const BrioTest::TempFolder tmp;
    std::string folder = tmp.Path();
    // Each added part has 29 characters, so the whole path grows long while every single name
    // stays within the 255 bytes a Linux file system allows.
    while (folder.size() < 300)
        folder += "/a-folder-name-of-some-length";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory_symlink(folder, tmp.Path("short"));
    // 206 characters, and 211 with the ending of the lock file, still fit in one file name.
    const std::string name = "Notify" + std::string(200, 'n');

    platform::SingleInstance first(folder, name);
    ASSERT_EQ(first.Acquire(), Claim::First);
    EXPECT_EQ(first.Problems(), "");
    // The real path and a symbolic link with a trailing slash name the same folder, so both must
    // lead to the first instance.
    for (const std::string& path : {folder, tmp.Path("short") + "/"}) {
        SCOPED_TRACE(path);
        platform::SingleInstance second(path, name);
        EXPECT_EQ(second.Acquire(), Claim::Running);
        EXPECT_TRUE(second.NotifyRunning(3));
        std::uint32_t note = 0;
        ASSERT_TRUE(first.PollNote(note));
        EXPECT_EQ(note, 3u);
    }
}

TEST(SingleInstance, WithoutItsLockFileTheSocketKeepsTheInstanceAlone)
{
    const BrioTest::TempFolder tmp;
    const std::string folder = tmp.Path();
    // A folder standing where the lock file belongs makes opening it for writing fail with EISDIR.
    std::filesystem::create_directory(tmp.Path("NotifyGame.lock"));

    platform::SingleInstance first(folder, "NotifyGame");
    ASSERT_EQ(first.Acquire(), Claim::First);
    // The claim succeeds all the same; the failed lock is only told as text.
    EXPECT_EQ(first.Problems(), "cannot create the lock file " + folder +
                                    "/NotifyGame.lock: " + std::strerror(EISDIR));

    platform::SingleInstance second(folder, "NotifyGame");
    EXPECT_EQ(second.Acquire(), Claim::Running);
    EXPECT_TRUE(second.NotifyRunning(0));
    std::uint32_t note = 7;
    EXPECT_TRUE(first.PollNote(note));
}

// The first instance's folder deleted and made again: the later start locks a new lock file,
// yet the socket's name is still the first instance's, so it hands over.
TEST(SingleInstance, ALockFileMadeAnewDoesNotHideTheRunningInstance)
{
    const BrioTest::TempFolder tmp;
    const std::string folder = tmp.Path("user");
    std::filesystem::create_directories(folder);
    platform::SingleInstance first(folder, "NotifyGame");
    ASSERT_EQ(first.Acquire(), Claim::First);

    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    platform::SingleInstance second(folder, "NotifyGame");
    EXPECT_EQ(second.Acquire(), Claim::Running);
    // Empty because the second start could lock the new file; only the socket told it that the
    // first is running.
    EXPECT_EQ(second.Problems(), "");
    EXPECT_TRUE(second.NotifyRunning(0));
    std::uint32_t note = 7;
    EXPECT_TRUE(first.PollNote(note));
    EXPECT_EQ(note, 0u);
    // The lock it took is let go: once the first has gone, a start is the first again.
}

// Without its folder the instance is kept by the socket alone, and says nothing of the lock:
// the folder's problem is its maker's to tell.
TEST(SingleInstance, WithoutItsFolderTheSocketAloneKeepsTheInstance)
{
    const BrioTest::TempFolder tmp;
    const std::string file = tmp.Write("file", "");
    // Three folders that cannot be used: one whose parent does not exist, one below a plain file,
    // and one whose 300-character name is over the 255-byte limit.
    for (const std::string& folder : {tmp.Path("missing/user"), file + "/user", tmp.Path(std::string(300, 'n'))}) {
        SCOPED_TRACE(folder);
        platform::SingleInstance first(folder, "NotifyGame");
        ASSERT_EQ(first.Acquire(), Claim::First);
        EXPECT_EQ(first.Problems(), "");
        platform::SingleInstance second(folder, "NotifyGame");
        EXPECT_EQ(second.Acquire(), Claim::Running);
    }
}
