/*
 * These tests pin down the exact text MemoryTracker writes, both in the leak report and in the
 * dump of usage per source line. Made-up addresses stand in for allocations, since a test only
 * records them and takes them away again. The report appears in mem_leaks.txt when a tracker is
 * destroyed, so trackers live in inner scopes and the file is read after the scope closes. The
 * dump goes to a FILE the caller opens, and here it is read back from a temporary one.
 */
#include "framework/core/MemoryTracker.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using Brio::MemoryTracker;

namespace {

const void* At(std::uintptr_t address)
{
    return reinterpret_cast<const void*>(address);
}

} // namespace

TEST(MemoryTracker, LeakReportListsWhatIsLeftInAddressOrder)
{
    BrioTest::TempFolder folder;
    const std::string report = folder.Path() + "/mem_leaks.txt";
    {
        MemoryTracker tracker(folder.Path());
        tracker.AddTrack(At(0x3000), 2048, "b.cpp", 20);
        tracker.AddTrack(At(0x1000), 1, "a.cpp", 10);
        tracker.AddTrack(At(0x2000), 5, "c.cpp", 30);
        tracker.AddTrack(At(0x2000), 7, "c.cpp", 31);
        // A null file name is accepted. The entry is removed below, so it never reaches the
        // report.
        tracker.AddTrack(At(0x4000), 9, nullptr, 40);
        EXPECT_TRUE(tracker.RemoveTrack(At(0x4000)));
        EXPECT_FALSE(tracker.RemoveTrack(At(0x4000)));
        EXPECT_FALSE(tracker.RemoveTrack(At(0x5000))) << "never added";
        EXPECT_FALSE(std::filesystem::exists(report)) << "written when the tracker goes";
    }
    const std::string text = BrioTest::ReadWhole(report);
    const std::string title = "Memory Leak Report for ";
    ASSERT_EQ(text.compare(0, title.size(), title), 0) << text;
    // The time in asctime's form: "Sun Sep 16 01:03:52 1973\n".
    const std::size_t body = text.find('\n') + 1;
    // asctime gives 24 characters and a newline, hence 25. Had there been no newline, npos + 1
    // would wrap to 0 and this check would fail.
    EXPECT_EQ(body, title.size() + 25) << text;
    // The total is 1 + 7 + 2048 = 2056 bytes, and 2056 / 1024 is cut down to 2KB. One byte takes
    // the singular "byte".
    EXPECT_EQ(text.substr(body),
              "a.cpp(10) : Leak 1 byte\n"
              "c.cpp(31) : Leak 7 bytes\n"
              "b.cpp(20) : Leak 2048 bytes\n"
              "-----------------------------------------------------------\n"
              "Total Unfreed: 2056 bytes (2KB)\n\n");
}

TEST(MemoryTracker, LeakReportOnlyWhenAnythingWasEverTracked)
{
    BrioTest::TempFolder folder;
    const std::string report = folder.Path() + "/mem_leaks.txt";
    { MemoryTracker untouched(folder.Path()); }
    EXPECT_FALSE(std::filesystem::exists(report));
    {
        MemoryTracker freed(folder.Path());
        freed.AddTrack(At(0x10), 4, "a.cpp", 1);
        freed.RemoveTrack(At(0x10));
    }
    // Everything was freed, yet the file exists with a total of 0, because one AddTrack is enough
    // to make the tracker write it.
    const std::string text = BrioTest::ReadWhole(report);
    EXPECT_NE(text.find("\n-----------------------------------------------------------\n"
                        "Total Unfreed: 0 bytes (0KB)\n\n"),
              std::string::npos)
        << text;

    MemoryTracker nowhere(folder.Path() + "/missing");
    nowhere.AddTrack(At(0x10), 4, "a.cpp", 1);
    nowhere.WriteLeakReport(); // the file cannot be created: nothing happens
}

TEST(MemoryTracker, DumpSumsEachSourceLineLargestFirst)
{
    static const char a[] = "a.cpp";
    static const char b[] = "b.cpp";
    static const char c[] = "c.cpp";
    MemoryTracker tracker("unused");
    tracker.AddTrack(At(0x10), 100, a, 1);
    tracker.AddTrack(At(0x20), 3000, b, 2);
    tracker.AddTrack(At(0x30), 100, a, 1);
    tracker.AddTrack(At(0x40), 200, c, 3);
    tracker.AddTrack(At(0x50), 50, a, 2);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    tracker.DumpMemoryInfo(file);
    std::rewind(file);
    std::string text;
    // ch is an int so that EOF stays distinct from every byte value.
    for (int ch; (ch = std::fgetc(file)) != EOF;)
        text += static_cast<char>(ch);
    std::fclose(file);
    // a.cpp line 1 and c.cpp line 3 are both 200: they keep the order they were met in.
    EXPECT_EQ(text,
              "Dump Memory Info:\n"
              "Total Program Memory usage: 3kb\n\n"
              "b.cpp : 2 = 3000b = 2kb\n"
              "a.cpp : 1 = 200b = 0kb\n"
              "c.cpp : 3 = 200b = 0kb\n"
              "a.cpp : 2 = 50b = 0kb\n");
    for (const std::uintptr_t address : {0x10, 0x20, 0x30, 0x40, 0x50})
        tracker.RemoveTrack(At(address));
}
