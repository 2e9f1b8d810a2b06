// The scratch folder and whole-file helpers every suite writes its fixtures with: a file that
// cannot be written or read stops the test instead of leaving it to compare empty text.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

using BrioTest::ReadWhole;
using BrioTest::TempFolder;
using BrioTest::WriteWhole;

TEST(TempFolder, WritesAndReadsWholeFilesWithTheirZeroBytes)
{
    TempFolder folder;
    const std::string bytes("a\0b\r\n\xFF", 6);
    const std::string path = folder.Write("deep/er/file.bin", bytes);
    EXPECT_EQ(path, folder.Path("deep/er/file.bin"));
    EXPECT_EQ(ReadWhole(path), bytes);
    WriteWhole(path, "short");
    EXPECT_EQ(ReadWhole(path), "short") << "replaced, not appended to";
}

TEST(TempFolder, AFileThatCannotBeWrittenOrReadThrows)
{
    TempFolder folder;
    const std::string missing = folder.Path("none/file.txt");
    EXPECT_THROW(WriteWhole(missing, "x"), std::runtime_error);
    EXPECT_THROW(ReadWhole(missing), std::runtime_error);
    EXPECT_THROW(WriteWhole(folder.Path(), "x"), std::runtime_error) << "a folder is no file";
    EXPECT_THROW(ReadWhole(folder.Path()), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(missing));
}
