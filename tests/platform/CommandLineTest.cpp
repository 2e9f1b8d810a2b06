/*
 * Checks that the process's command line opens with the program in double quotes, ending in the
 * executable's own file name.
 */
#include "platform/CommandLine.h"

#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(ProcessCommandLine, StartsWithTheQuotedProgram)
{
    const std::string line = platform::ProcessCommandLine();
    ASSERT_GE(line.size(), 2u);
    ASSERT_EQ(line[0], '"');
    const std::size_t close = line.find('"', 1);
    ASSERT_NE(close, std::string::npos);
    const std::string program = line.substr(1, close - 1);
    const std::string exe = platform::ExecutablePath();
    const std::string name = exe.substr(exe.rfind('/') + 1);
    // Only the tail is compared, whatever path precedes it; the min keeps the start from wrapping
    // below zero.
    EXPECT_EQ(program.substr(program.size() - std::min(program.size(), name.size())), name) << line;
    // Each argument follows after one space.
    EXPECT_TRUE(close + 1 == line.size() || line[close + 1] == ' ') << line;
}
