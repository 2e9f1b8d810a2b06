/*
 * Checks that the program handle is not null, stays the same between calls and equals what dlopen
 * returns for a null name.
 */
#include "platform/ProgramHandle.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(ProgramHandle, IsTheLoadersHandleOfTheRunningProgramOnEveryCall)
{
    const void* const handle = platform::ProgramHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(platform::ProgramHandle(), handle);
    void* const own = dlopen(nullptr, RTLD_LAZY);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(handle, own) << "the program itself, not a library it loaded";
    dlclose(own);
}
